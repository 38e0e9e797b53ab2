#!/usr/bin/env python3
"""Builds the "n4m" ICU normalisation data and the embedded ICU data package.

"n4m" is Unicode 12.1 NFKC_Casefold with the changes listed below. This script
1. writes the gennorm2 source i18n/icu/data/n4m.txt from Debian's Unicode
   Character Database (package unicode-data, /usr/share/unicode; code points
   restricted to Unicode 12.1 by DerivedAge.txt),
2. runs ICU 72's gennorm2 (package icu-devtools) on it to get
   i18n/icu/data/n4m.nrm,
3. packs n4m.nrm with ICU's icupkg into a common-data package whose items
   carry the prefix "icudt72l" (ICU 72, little-endian ASCII) and
4. writes the package as a byte array to i18n/icu/data/embedded_icu_data_package.cc.

Sources and licences:
- Unicode Character Database, Debian package unicode-data (version recorded
  in the outputs): Unicode, Inc. License Agreement - Data Files and Software.
- gennorm2 and icupkg, Debian package icu-devtools 72: ICU licence (Unicode
  licence). The generated data is derived from the Unicode data only.

Run from anywhere: python3 tools/icu_norm_data/gen_n4m_data.py [--check]
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ucd121  # noqa: E402

import gen_check  # noqa: E402

N4M_TXT = "i18n/icu/data/n4m.txt"
N4M_NRM = "i18n/icu/data/n4m.nrm"
PACKAGE_CC = "i18n/icu/data/embedded_icu_data_package.cc"
ICU_PREFIX = "icudt72l"


def span(lo, hi=None):
    return set(range(lo, (hi if hi is not None else lo) + 1))


def spans(*items):
    result = set()
    for item in items:
        result |= span(*item) if isinstance(item, tuple) else span(item)
    return result


def by_type(ucd, tag):
    return {c for c, (t, _) in ucd.decomposition.items() if t == tag}


def no_mapping_set(ucd):
    """Characters NFKC_Casefold maps that "n4m" leaves unchanged."""
    groups = {}
    for tag in ("super", "sub", "vertical", "small", "fraction", "noBreak"):
        groups[tag] = by_type(ucd, tag)
    groups["square"] = by_type(ucd, "square") - {0x32FF, 0x1F23B}
    groups["circle"] = spans(
        (0x2460, 0x2473), (0x24D0, 0x24EA), (0x3244, 0x3247),
        (0x3251, 0x327E), (0x3280, 0x32BF), (0x32D0, 0x32FE),
        (0x1F12B, 0x1F12E), (0x1F250, 0x1F251))
    groups["compat"] = spans(
        0x00A8, 0x00AF, 0x00B4, 0x00B8, (0x02D8, 0x02DD), 0x037A, 0x0384,
        0x0E33, 0x1FBD, (0x1FBF, 0x1FC0), 0x1FFE, (0x2002, 0x2006),
        (0x2008, 0x200A), 0x2017, (0x2024, 0x2026), (0x2033, 0x2034),
        (0x2036, 0x2037), 0x203C, 0x203E, (0x2047, 0x2049), 0x2057, 0x205F,
        0x20A8, (0x2100, 0x2101), 0x2103, (0x2105, 0x2106), 0x2109, 0x2116,
        0x2121, 0x213B, (0x2170, 0x217F), (0x222C, 0x222D),
        (0x222F, 0x2230), (0x2474, 0x24B5), 0x2A0C, (0x2A74, 0x2A76), 0x2E9F,
        0x2EF3, (0x2F00, 0x2FD5), 0x3036, (0x3131, 0x318E),
        (0x3200, 0x321E), (0x3220, 0x3243), (0x32C0, 0x32CB),
        (0x3358, 0x3370), (0x33E0, 0x33FE), (0xFE49, 0xFE4F),
        (0x1F100, 0x1F10A), (0x1F110, 0x1F12A), (0x1F240, 0x1F248))
    groups["font"] = spans(
        0x2140, 0xFB29, 0x1D6C1, 0x1D6DB, 0x1D6FB, 0x1D715, 0x1D735,
        0x1D74F, 0x1D76F, 0x1D789, 0x1D7A9, 0x1D7C3) | \
        {c for c in by_type(ucd, "font") if 0x1EE00 <= c <= 0x1EEBB}
    groups["narrow"] = spans((0xFF61, 0xFF65), (0xFFE8, 0xFFEE))
    groups["isolated"] = spans((0xFDFA, 0xFDFC))
    groups["ignorable"] = spans(
        0x00AD, 0x034F, 0x061C, (0x115F, 0x1160), (0x17B4, 0x17B5), 0x180E,
        0x200B, (0x2060, 0x2064), 0xFEFF, (0x1BCA0, 0x1BCA3),
        (0x1D173, 0x1D17A), 0xE0001, (0xE0020, 0xE007F))
    groups["other"] = {0x226E, 0x226F, 0x00DF}
    expected = {"super": 153, "sub": 38, "vertical": 35, "small": 26,
                "fraction": 20, "noBreak": 5, "square": 284, "circle": 214,
                "compat": 640, "font": 153, "narrow": 12, "isolated": 3,
                "ignorable": 124, "other": 3}
    result = set()
    for name, members in groups.items():
        members &= ucd.assigned
        if len(members) != expected[name]:
            sys.exit("group %s has %d characters, expected %d" %
                     (name, len(members), expected[name]))
        for c in members:
            if c not in ucd.nfkc_cf and c not in ucd.decomposition:
                sys.exit("U+%04X is not mapped by NFKC_Casefold" % c)
        result |= members
    if len(result) != 1710:
        sys.exit("%d characters without mapping, expected 1710" % len(result))
    return result


CANONICAL_ONLY = spans(0x0385, 0x1FC1, (0x1FCD, 0x1FCF), (0x1FDD, 0x1FDF),
                       0x1FED, 0x1FEE, 0x1FFD, 0x2000, 0x2001)

SQUARED_TEXT = {
    0x1F19B: "3d", 0x1F19C: "2nd scr", 0x1F19D: " 2k", 0x1F19E: "4k",
    0x1F19F: "8k", 0x1F1A0: " 5.1 ", 0x1F1A1: " 7.1 ", 0x1F1A2: " 22.2 ",
    0x1F1A3: " 60p ", 0x1F1A4: " 120p ", 0x1F1A5: "d", 0x1F1A6: " hc ",
    0x1F1A7: " hdr ", 0x1F1A8: " hi-res ", 0x1F1A9: " lossless ",
    0x1F1AA: " shv ", 0x1F1AB: " uhd ", 0x1F1AC: " vod ",
}


def explicit_mappings(ucd):
    """Mappings that replace NFKC_Casefold's: {cp: [cps]}."""
    m = {}
    # Case folding without the compatibility mapping (43): the 16 Roman
    # numerals and 26 circled letters (42), and capital sharp s to U+00DF
    # (which itself stays unmapped).
    for c in range(0x2160, 0x2170):
        m[c] = [c + 0x10]
    for c in range(0x24B6, 0x24D0):
        m[c] = [c + 0x1A]
    m[0x1E9E] = [0x00DF]
    # Deleted.
    m[0x0640] = []
    m[0xFE73] = []
    # Custom mappings.
    m[0x0130] = [0x0069]
    m[0x05F0] = [0x05D5, 0x05D5]
    m[0x05F1] = [0x05D5, 0x05D9]
    m[0x05F2] = [0x05D9, 0x05D9]
    m[0xFB1F] = [0x05D9, 0x05D9, 0x05B7]
    for c, base in zip(range(0x0D7A, 0x0D80),
                       (0x0D23, 0x0D28, 0x0D30, 0x0D32, 0x0D33, 0x0D15)):
        m[c] = [base, 0x0D4D]
    m[0x309B] = [0x3099]
    m[0x309C] = [0x309A]
    arabic = spans((0xFC5E, 0xFC63), (0xFCF2, 0xFCF4), (0xFE70, 0xFE72),
                   0xFE74, (0xFE76, 0xFE7F))
    for c in arabic:
        value = ucd.nfkc_cf[c]
        if value[0] not in (0x0020, 0x0640):
            sys.exit("U+%04X: unexpected NFKC_Casefold value" % c)
        m[c] = value[1:]
    for c in range(0xFFA0, 0xFFDD):
        if c in ucd.assigned:
            tag, parts = ucd.decomposition[c]
            if tag != "narrow" or len(parts) != 1 or \
                    not 0x3131 <= parts[0] <= 0x3164:
                sys.exit("U+%04X: unexpected decomposition" % c)
            m[c] = parts
    m[0xFFE3] = [0x00AF]
    for c, text in SQUARED_TEXT.items():
        m[c] = [ord(ch) for ch in text]
    if len(m) != 43 + 2 + 107:
        sys.exit("%d explicit mappings, expected %d" % (len(m), 43 + 2 + 107))
    return m


def hexes(cps):
    return " ".join("%04X" % c for c in cps)


def build_source(ucd):
    no_mapping = no_mapping_set(ucd)
    explicit = explicit_mappings(ucd)
    for a, b in ((no_mapping, CANONICAL_ONLY), (no_mapping, set(explicit)),
                 (CANONICAL_ONLY, set(explicit))):
        if a & b:
            sys.exit("overlapping change groups: %s" % sorted(a & b))

    lines = []
    for c in sorted(ucd.ccc):
        lines.append("%04X:%d" % (c, ucd.ccc[c]))
    mapped = 0
    for c in sorted(ucd.assigned):
        if c in no_mapping:
            continue
        canonical = ucd.decomposition.get(c)
        if canonical and canonical[0] is not None:
            canonical = None
        if c in explicit:
            lines.append("%04X>%s" % (c, hexes(explicit[c])))
        elif c in ucd.nfkc_cf and c not in CANONICAL_ONLY:
            lines.append("%04X>%s" % (c, hexes(ucd.nfkc_cf[c])))
        elif canonical:
            op = ">" if c in ucd.full_composition_exclusion else "="
            lines.append("%04X%s%s" % (c, op, hexes(canonical[1])))
        else:
            continue
        mapped += 1
    return lines, mapped


def header(comment):
    return [comment + " " + line for line in (
        "Generated by tools/icu_norm_data/gen_n4m_data.py; do not edit.",
        "\"n4m\" normalisation: Unicode 12.1 NFKC_Casefold with local changes.",
        "Source: Unicode Character Database %s from Debian package "
        "unicode-data %s," % (ucd121.ucd_version(),
                              ucd121.debian_package_version("unicode-data")),
        "restricted to code points of Unicode 12.1 by DerivedAge.txt.",
        "Built with gennorm2/icupkg of Debian package icu-devtools %s." %
        ucd121.debian_package_version("icu-devtools"),
        "Licence of the source data: Unicode, Inc. License Agreement - Data "
        "Files and Software",
        "(https://www.unicode.org/license.txt).")]


def find_tool(name):
    for directory in ("/usr/sbin", "/usr/bin"):
        path = os.path.join(directory, name)
        if os.access(path, os.X_OK):
            return path
    path = shutil.which(name)
    if not path:
        sys.exit("%s not found (Debian package icu-devtools)" % name)
    return path


def write_package_source(package_bytes, path):
    out = []
    out.extend(header("//"))
    out.append("//")
    out.append("// ICU common-data package (items prefixed \"%s/\") holding "
               "n4m.nrm." % ICU_PREFIX)
    out.append("")
    out.append('#include "i18n/icu/data/embedded_icu_data.h"')
    out.append("")
    out.append("#include <cstddef>")
    out.append("")
    out.append("namespace {")
    out.append("")
    out.append("alignas(16) const unsigned char kEmbeddedICUData[%d] = {" %
               len(package_bytes))
    for i in range(0, len(package_bytes), 16):
        chunk = package_bytes[i:i + 16]
        out.append("    " + ", ".join("0x%02x" % b for b in chunk) + ",")
    out.append("};")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("const void* GetEmbeddedICUData() { return kEmbeddedICUData; }")
    out.append("")
    out.append("size_t GetEmbeddedICUDataSize() { return sizeof(kEmbeddedICUData); }")
    out.append("")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


def generate(path_of):
    ucd = ucd121.Ucd121()
    lines, mapped = build_source(ucd)
    source_path = path_of(N4M_TXT)
    with open(source_path, "w", encoding="utf-8") as f:
        f.write("\n".join(header("#")) + "\n")
        f.write("* Unicode 12.1.0\n")
        f.write("\n".join(lines) + "\n")
    print("%s: %d mappings" % (N4M_TXT, mapped))

    nrm_path = path_of(N4M_NRM)
    subprocess.run([find_tool("gennorm2"), "-u", "12.1.0", "-o", nrm_path,
                    source_path], check=True, stdout=subprocess.DEVNULL)

    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy(nrm_path, os.path.join(tmp, "n4m.nrm"))
        package = os.path.join(tmp, ICU_PREFIX + ".dat")
        subprocess.run([find_tool("icupkg"), "-tl", "--toc_prefix", ICU_PREFIX,
                        "-s", tmp, "-a", "n4m.nrm", "new", package],
                       check=True, stdout=subprocess.DEVNULL)
        with open(package, "rb") as f:
            package_bytes = f.read()
    write_package_source(package_bytes, path_of(PACKAGE_CC))
    print("%s: %d bytes of package" % (PACKAGE_CC, len(package_bytes)))


if __name__ == "__main__":
    gen_check.main(__doc__.split("\n")[0], generate,
                   [N4M_TXT, N4M_NRM, PACKAGE_CC])
