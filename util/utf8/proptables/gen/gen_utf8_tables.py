#!/usr/bin/env python3
"""Writes the compiled UTF-8 state tables of util/utf8/proptables.

Command (from the top of the tree):
    python3 util/utf8/proptables/gen/gen_utf8_tables.py
        [--unicode-dir /usr/share/unicode] [--out util/utf8/proptables]
        [--version VERSION] [--check]

Source data: Debian package "unicode-data" (UnicodeData.txt, DerivedAge.txt,
PropList.txt under /usr/share/unicode). The package may ship a later Unicode
version; every character whose DerivedAge.txt age is above 12.1 is dropped, so
the tables describe Unicode 12.1. The package version is read with dpkg-query
(or given by --version) and written into every generated file.
Data licence: Unicode, Inc. License Agreement - Data Files and Software
(/usr/share/doc/unicode-data/copyright); the generated tables are derived
data under the same terms.

Outputs:
  utf8_scanners.cc      structurally-valid and interchange-valid scanners
  case_tables.cc        the four replacing tables (lower, lower with width
                        folding, lower with width folding and kana widening,
                        upper) and the ASCII lowercase byte table
  letter_tables.cc      Lu, Ll, Lt and White_Space property and span tables,
                        the Thai letter lookup table, and the full-width
                        forms of U+FF61..U+FF9F
  unicode_12_1_expected.inc  the plain source data the tables were made from,
                        for the exhaustive tests

--check compares freshly generated text with the files in --out and exits 1
on any difference (used by the regeneration test).

Table format (see util/utf8/internal/utf8statetable.h): entries[T + b] for
byte b in the row at byte offset T; 0..239 is the next state s (row at
s << row_shift), 240..253 exits. Tables made here with row_shift 6 keep the
64 continuation-byte entries of a non-initial row at T + 128 .. T + 191; the
engine treats any other byte in such a row as a malformed sequence.
"""

import argparse
import bisect
import os
import sys

# The generators' shared check (recorded package versions do not count) and
# the installed package's version.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "..", "..", "tools", "icu_norm_data"))
import gen_check  # noqa: E402
import ucd121  # noqa: E402

UNICODE_VERSION = (12, 1)
SCRIPT = "util/utf8/proptables/gen/gen_utf8_tables.py"

# Exit codes of the engine.
EXIT_NO_ROOM = 239
EXIT_BAD = 240
EXIT_DONE = 241
EXIT_REFUSED = 242
EXIT_LAST1 = 243
EXIT_LAST2 = 244
EXIT_LAST3 = 245
EXIT_SHRINK_2_1 = 246
EXIT_SHRINK_3_1 = 247
EXIT_SHRINK_3_2 = 248
EXIT_REMAP = 249
EXIT_REMAP_WIDE = 250
EXIT_LAST1_INITIAL = 251
EXIT_REMAP_KANA = 252
EXIT_DO_AGAIN = 253
MAX_STATE = 239

TRAIL = range(0x80, 0xC0)


# ---------------------------------------------------------------- source data

def parse_ranges(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = [x.strip() for x in line.split(";")]
            r = fields[0]
            if ".." in r:
                lo, hi = r.split("..")
            else:
                lo = hi = r
            yield int(lo, 16), int(hi, 16), fields[1:]


class UnicodeData:
    def __init__(self, udir):
        self.in_version = bytearray(0x110000)
        for lo, hi, f in parse_ranges(os.path.join(udir, "DerivedAge.txt")):
            age = tuple(int(x) for x in f[0].split("."))
            if age <= UNICODE_VERSION:
                for cp in range(lo, hi + 1):
                    self.in_version[cp] = 1
        self.category = {}
        self.lower = {}
        self.upper = {}
        self.decomposition = {}
        first = None
        with open(os.path.join(udir, "UnicodeData.txt"), encoding="utf-8") as f:
            for line in f:
                fld = line.rstrip("\n").split(";")
                cp = int(fld[0], 16)
                if fld[1].endswith(", First>"):
                    first = cp
                    continue
                if fld[1].endswith(", Last>"):
                    for c in range(first, cp + 1):
                        if self.in_version[c]:
                            self.category[c] = fld[2]
                    continue
                if not self.in_version[cp]:
                    continue
                self.category[cp] = fld[2]
                if fld[5]:
                    self.decomposition[cp] = fld[5]
                if fld[12]:
                    self.upper[cp] = int(fld[12], 16)
                if fld[13]:
                    self.lower[cp] = int(fld[13], 16)
        for m in (self.lower, self.upper):
            for src, dst in m.items():
                if not self.in_version[dst]:
                    raise SystemExit("mapping target U+%04X is newer than 12.1" % dst)
        self.white_space = set()
        for lo, hi, f in parse_ranges(os.path.join(udir, "PropList.txt")):
            if f[0] == "White_Space":
                for cp in range(lo, hi + 1):
                    if self.in_version[cp]:
                        self.white_space.add(cp)

    def members(self, category):
        return sorted(cp for cp, c in self.category.items() if c == category)

    def thai_letters(self):
        """Letters and marks of the Thai block: the consonants, vowels, tone
        marks and signs (not the baht sign, digits or punctuation)."""
        letters = sorted(cp for cp in range(0x0E00, 0x0E80)
                         if self.category.get(cp, "Cn")[0] in "LM")
        expected = list(range(0x0E01, 0x0E3B)) + list(range(0x0E40, 0x0E4F))
        if letters != expected:
            raise SystemExit("Thai letters differ from U+0E01..U+0E3A, U+0E40..U+0E4E")
        return letters


def utf8(cp):
    return chr(cp).encode("utf-8")


def decode(bs):
    return ord(bs.decode("utf-8"))


def second_byte_range(lead):
    return {0xE0: (0xA0, 0xBF), 0xED: (0x80, 0x9F), 0xF0: (0x90, 0xBF),
            0xF4: (0x80, 0x8F)}.get(lead, (0x80, 0xBF))


def lead_length(lead):
    if 0xC2 <= lead <= 0xDF:
        return 2
    if 0xE0 <= lead <= 0xEF:
        return 3
    if 0xF0 <= lead <= 0xF4:
        return 4
    return 0


def block_range(prefix, length):
    """Code points whose UTF-8 form (of `length` bytes) starts with prefix."""
    lo = prefix + bytes([0x80] * (length - len(prefix)))
    hi = prefix + bytes([0xBF] * (length - len(prefix)))
    # Clamp to the valid second bytes when only the lead is known.
    if len(prefix) == 1 and length > 1:
        a, b = second_byte_range(prefix[0])
        lo = prefix + bytes([a]) + lo[2:]
        hi = prefix + bytes([b]) + hi[2:]
    return decode(lo), decode(hi)


# ------------------------------------------------------------ trie building

class RowSet:
    """Deduplicated 64-entry rows (continuation bytes 80..BF) of a trie.

    An action is ("row", row_id), ("val", value) or ("val", value, data) where
    data holds the bytes stored 1, 2, 3 rows after the row (entries at
    T + b + R, T + b + 2R, T + b + 3R)."""

    def __init__(self):
        self.rows = []
        self.index = {}

    def intern(self, actions):
        key = tuple(actions)
        if key not in self.index:
            self.index[key] = len(self.rows)
            self.rows.append(key)
        return self.index[key]

    def depth(self, row_id):
        return max((len(a[2]) for a in self.rows[row_id] if a[0] == "val" and len(a) > 2),
                   default=0)


def build_trie(rows, prefix, length, leaf, interesting, invalid, quiet):
    """Row for the byte after prefix of a `length`-byte character.

    leaf(cp, bytes) gives the action of a complete character; interesting is
    a sorted list of code points whose leaf is not `quiet`; blocks without
    any get shared quiet rows."""
    pos = len(prefix)
    if pos == 1:
        lo_b, hi_b = second_byte_range(prefix[0])
    else:
        lo_b, hi_b = 0x80, 0xBF
    actions = []
    for t in TRAIL:
        if not lo_b <= t <= hi_b:
            actions.append(("val", invalid))
            continue
        p = prefix + bytes([t])
        if pos + 1 == length:
            actions.append(leaf(decode(p), p))
        else:
            lo, hi = block_range(p, length)
            i = bisect.bisect_left(interesting, lo)
            if i == len(interesting) or interesting[i] > hi:
                actions.append(("row", quiet_row(rows, length - pos - 1, quiet, invalid)))
            else:
                actions.append(("row", build_trie(rows, p, length, leaf, interesting,
                                                  invalid, quiet)))
    return rows.intern(actions)


def quiet_row(rows, remaining, quiet, invalid):
    """A row reading `remaining` more continuation bytes, all giving quiet."""
    if remaining == 1:
        return rows.intern([quiet] * 64)
    return rows.intern([("row", quiet_row(rows, remaining - 1, quiet, invalid))] * 64)


def build_lead_actions(rows, leaf, interesting, invalid, quiet, empty_lead=None):
    """Actions of the initial row for the lead bytes C2..F4 (others invalid).

    empty_lead, when given, is the action of a lead byte whose whole block
    holds no interesting code point (a scanner may stop there at once)."""
    out = {}
    for lead in range(0x80, 0x100):
        n = lead_length(lead)
        if n == 0:
            out[lead] = ("val", invalid)
            continue
        lo, hi = block_range(bytes([lead]), n)
        i = bisect.bisect_left(interesting, lo)
        if empty_lead is not None and (i == len(interesting) or interesting[i] > hi):
            out[lead] = empty_lead
        else:
            # The lead's own row always restricts its second byte (no overlong
            # forms, surrogates or values above U+10FFFF); deeper blocks without
            # interesting code points share quiet rows.
            out[lead] = ("row", build_trie(rows, bytes([lead]), n, leaf, interesting,
                                           invalid, quiet))
    return out


class Layout:
    """Places rows of a row_shift 6 table: row of state s at s << 6, its
    continuation entries in the 64-byte block s + 2, data blocks after it."""

    def __init__(self, rows, first_state, fill):
        self.rows = rows
        self.state_of = {}
        s = first_state
        for rid in range(len(rows.rows)):
            self.state_of[rid] = s
            s += 1 + rows.depth(rid)
        self.end_block = s + 2  # first block past the last data block
        self.fill = fill

    def max_state(self):
        return max(self.state_of.values(), default=0)

    def encode(self, action):
        if action[0] == "row":
            return self.state_of[action[1]]
        return action[1]

    def write(self, entries):
        for rid, row in enumerate(self.rows.rows):
            base = (self.state_of[rid] + 2) * 64
            for i, a in enumerate(row):
                entries[base + i] = self.encode(a)
                if a[0] == "val" and len(a) > 2:
                    for k, d in enumerate(a[2]):
                        entries[base + 64 * (k + 1) + i] = d


# ------------------------------------------------------------ replacing tables

class ReplacingTable:
    def __init__(self, name, mapping, kana_combining, lowercase):
        self.name = name
        self.mapping = mapping
        self.remap_entries = bytearray()
        self.remap_bytes = bytearray()
        self.remap_index = {}
        self.max_growth = 0
        # Remap indices of the kana-combining characters come first so that
        # their one-byte index always fits.
        for cp in sorted(kana_combining):
            self.remap(utf8(cp), utf8(mapping[cp]))
        self.kana = set(kana_combining)
        self.counters = 4 if lowercase else 1
        self.lowercase = lowercase

    def remap(self, src, dst):
        key = (len(src), dst)
        if key not in self.remap_index:
            off = self.remap_bytes.find(dst)
            if off < 0:
                off = len(self.remap_bytes)
                self.remap_bytes += dst
            self.remap_index[key] = len(self.remap_entries) // 4
            self.remap_entries += bytes([len(src), len(dst), off & 0xFF, off >> 8])
        return self.remap_index[key]

    def leaf(self, cp, src):
        dst_cp = self.mapping.get(cp, cp)
        if dst_cp == cp:
            return ("val", 0)
        dst = utf8(dst_cp)
        n, a = len(src), len(dst)
        self.max_growth = max(self.max_growth, a - n)
        if cp in self.kana:
            return ("val", EXIT_REMAP_KANA, (self.remap(src, dst),))
        if n == a:
            same = 0
            while same < n and src[same] == dst[same]:
                same += 1
            k = n - same
            if k <= 3:
                code = {1: EXIT_LAST1, 2: EXIT_LAST2, 3: EXIT_LAST3}[k]
                return ("val", code, tuple(dst[-1 - j] for j in range(k)))
        elif n == 2 and a == 1:
            return ("val", EXIT_SHRINK_2_1, (dst[0],))
        elif n == 3 and a == 1:
            return ("val", EXIT_SHRINK_3_1, (dst[0],))
        elif n == 3 and a == 2:
            return ("val", EXIT_SHRINK_3_2, (dst[1], dst[0]))
        idx = self.remap(src, dst)
        if idx < 256:
            return ("val", EXIT_REMAP, (idx,))
        return ("val", EXIT_REMAP_WIDE, (idx & 0xFF, idx >> 8))

    def build(self):
        rows = RowSet()
        interesting = sorted(cp for cp, d in self.mapping.items() if d != cp and cp >= 0x80)
        leads = build_lead_actions(rows, self.leaf, interesting, EXIT_BAD, ("val", 0))
        initial_span = 512 * self.counters
        layout = Layout(rows, initial_span // 64, EXIT_BAD)
        if layout.max_state() > MAX_STATE:
            raise SystemExit("%s: %d states do not fit" % (self.name, layout.max_state()))
        entries = bytearray([EXIT_BAD]) * (layout.end_block * 64)
        for k in range(self.counters):
            base = 512 * k
            for b in range(0x80):
                if self.lowercase and 0x41 <= b <= 0x5A:
                    entries[base + b] = EXIT_LAST1_INITIAL
                    entries[base + 256 + b] = b | 0x20
                elif not self.lowercase and 0x61 <= b <= 0x7A:
                    entries[base + b] = EXIT_LAST1_INITIAL
                    entries[base + 256 + b] = b & ~0x20
                elif self.lowercase:
                    entries[base + b] = 8 * (k + 1) if k + 1 < self.counters else EXIT_DO_AGAIN
                else:
                    entries[base + b] = 0
            for b in range(0x80, 0x100):
                entries[base + b] = layout.encode(leads[b])
        layout.write(entries)
        self.entries = entries
        self.initial_span = initial_span
        if self.lowercase:
            self.fast_flags = bytes(1 if (0x41 <= b <= 0x5A or b >= 0x80) else 0
                                    for b in range(256))
            self.fast = (0x5B, 0x00)
        else:
            self.fast_flags = bytes(1 if (0x61 <= b <= 0x7A or b >= 0x80) else 0
                                    for b in range(256))
            self.fast = (0x20, 0x1F)
        return self


# ------------------------------------------------------------ property tables

def property_lookup_table(members):
    """Lookup trie: entries[b0], then entries[(e << 6) + b] per continuation
    byte; the last entry is 1 for a member."""
    mem = set(members)
    interesting = sorted(cp for cp in members if cp >= 0x80)
    rows = RowSet()

    def leaf(cp, _):
        return ("val", 1 if cp in mem else 0)

    leads = build_lead_actions(rows, leaf, interesting, 0, ("val", 0))
    layout = Layout(rows, 2, 0)
    if layout.max_state() > 255:
        raise SystemExit("property table too large")
    entries = bytearray(max(layout.end_block, 4) * 64)
    for b in range(0x80):
        entries[b] = 1 if b in mem else 0
    for b in range(0x80, 0x100):
        entries[b] = layout.encode(leads[b])
    layout.write(entries)
    return entries


def span_scanner(members, fast_low, fast_high):
    """Scanner accepting exactly the characters in members; 242 at the first
    other character, 240 at a malformed one."""
    mem = set(members)
    interesting = sorted(cp for cp in members if cp >= 0x80)
    rows = RowSet()

    def leaf(cp, _):
        return ("val", 0 if cp in mem else EXIT_REFUSED)

    leads = build_lead_actions(rows, leaf, interesting, EXIT_BAD, ("val", EXIT_REFUSED),
                               empty_lead=("val", EXIT_REFUSED))
    layout = Layout(rows, 4, EXIT_BAD)
    if layout.max_state() > MAX_STATE:
        raise SystemExit("span scanner too large")
    entries = bytearray([EXIT_BAD]) * (max(layout.end_block, 4) * 64)
    for b in range(0x80):
        entries[b] = 0 if b in mem else EXIT_REFUSED
    for b in range(0x80, 0x100):
        entries[b] = layout.encode(leads[b])
    layout.write(entries)
    flags = bytes(0 if (b < 0x80 and b in mem) else 1 for b in range(256))
    return dict(entries=entries, initial_span=256, fast=(fast_low, fast_high),
                fast_flags=flags)


def span_not_scanner(members, fast_low, fast_high):
    """Scanner accepting every well-formed character outside members."""
    mem = set(members)
    interesting = sorted(cp for cp in members if cp >= 0x80)
    rows = RowSet()

    def leaf(cp, _):
        return ("val", EXIT_REFUSED if cp in mem else 0)

    leads = build_lead_actions(rows, leaf, interesting, EXIT_BAD, ("val", 0))
    layout = Layout(rows, 4, EXIT_BAD)
    if layout.max_state() > MAX_STATE:
        raise SystemExit("span-not scanner too large")
    entries = bytearray([EXIT_BAD]) * (max(layout.end_block, 4) * 64)
    for b in range(0x80):
        entries[b] = EXIT_REFUSED if b in mem else 0
    for b in range(0x80, 0x100):
        entries[b] = layout.encode(leads[b])
    layout.write(entries)
    flags = bytes(0 if (b < 0x80 and b not in mem) else 1 for b in range(256))
    return dict(entries=entries, initial_span=256, fast=(fast_low, fast_high),
                fast_flags=flags)


# ------------------------------------------------------------ fixed scanners

def ranges_to_row(byte_ranges, default=EXIT_BAD):
    row = [default] * 256
    for (lo, hi), v in byte_ranges:
        for b in range(lo, hi + 1):
            row[b] = v
    return row


TR = (0x80, 0xBF)


def structurally_valid_scanner():
    rows = [
        [((0x00, 0x7F), 0), ((0xC2, 0xDF), 1), ((0xE0, 0xE0), 2), ((0xE1, 0xEC), 3),
         ((0xEE, 0xEF), 3), ((0xED, 0xED), 7), ((0xF0, 0xF0), 4), ((0xF1, 0xF3), 5),
         ((0xF4, 0xF4), 6)],
        [(TR, 0)],
        [((0xA0, 0xBF), 1)],
        [(TR, 1)],
        [((0x90, 0xBF), 3)],
        [(TR, 3)],
        [((0x80, 0x8F), 3)],
        [((0x80, 0x9F), 1), ((0xA0, 0xBF), 8)],
        [(TR, EXIT_REFUSED)],
    ]
    entries = bytearray()
    for r in rows:
        entries += bytes(ranges_to_row(r))
    flags = bytes(0 if b < 0x80 else 1 for b in range(256))
    return dict(entries=entries, initial_span=256, fast=(0x20, 0x00), fast_flags=flags)


def interchange_valid_scanner():
    ok_ascii = [(0x09, 0x0A), (0x0C, 0x0D), (0x20, 0x7E)]
    bad_ascii = [(0x00, 0x08), (0x0B, 0x0B), (0x0E, 0x1F), (0x7F, 0x7F)]
    leads = [((0xC2, 0xC2), 7), ((0xC3, 0xDF), 4), ((0xE0, 0xE0), 5), ((0xE1, 0xEC), 6),
             ((0xEE, 0xEE), 6), ((0xED, 0xED), 8), ((0xEF, 0xEF), 10), ((0xF0, 0xF0), 13),
             ((0xF1, 0xF3), 15), ((0xF4, 0xF4), 16)]
    rows = []
    for k in range(4):
        nxt = k + 1 if k < 3 else EXIT_DO_AGAIN
        rows.append([(r, nxt) for r in ok_ascii] + [(r, EXIT_REFUSED) for r in bad_ascii] +
                    leads)
    rows += [
        [(TR, 0)],                                                     # 4
        [((0xA0, 0xBF), 4)],                                           # 5
        [(TR, 4)],                                                     # 6
        [((0x80, 0x9F), EXIT_REFUSED), ((0xA0, 0xBF), 0)],             # 7
        [((0x80, 0x9F), 4), ((0xA0, 0xBF), 9)],                        # 8
        [(TR, EXIT_REFUSED)],                                          # 9
        [((0x80, 0xB6), 4), ((0xB8, 0xBE), 4), ((0xB7, 0xB7), 11),
         ((0xBF, 0xBF), 12)],                                          # 10
        [((0x80, 0x8F), 0), ((0xB0, 0xBF), 0), ((0x90, 0xAF), EXIT_REFUSED)],  # 11
        [((0x80, 0xBD), 0), ((0xBE, 0xBF), EXIT_REFUSED)],             # 12
        [((0x90, 0x9E), 6), ((0xA0, 0xAE), 6), ((0xB0, 0xBE), 6),
         ((0x9F, 0x9F), 14), ((0xAF, 0xAF), 14), ((0xBF, 0xBF), 14)],  # 13
        [((0x80, 0xBE), 4), ((0xBF, 0xBF), 12)],                       # 14
        [((0x80, 0x8E), 6), ((0x90, 0x9E), 6), ((0xA0, 0xAE), 6), ((0xB0, 0xBE), 6),
         ((0x8F, 0x8F), 14), ((0x9F, 0x9F), 14), ((0xAF, 0xAF), 14),
         ((0xBF, 0xBF), 14)],                                          # 15
        [((0x80, 0x8E), 6), ((0x8F, 0x8F), 14)],                       # 16
    ]
    entries = bytearray()
    for r in rows:
        entries += bytes(ranges_to_row(r))
    flags = bytes(1 if (b <= 0x08 or b == 0x0B or 0x0E <= b <= 0x1F or b >= 0x7F) else 0
                  for b in range(256))
    return dict(entries=entries, initial_span=1024, fast=(0x20, 0x01), fast_flags=flags)


# ------------------------------------------------------------ emission

def header(version, what):
    return ("// %s\n"
            "// Generated file, do not edit. Command (from the top of the tree):\n"
            "//   python3 %s\n"
            "// Source: Debian package unicode-data %s (UnicodeData.txt, DerivedAge.txt,\n"
            "// PropList.txt), restricted to Unicode 12.1 by DerivedAge.txt.\n"
            "// Data licence: Unicode, Inc. License Agreement - Data Files and Software.\n"
            % (what, SCRIPT, version))


def c_bytes(name, data):
    out = ["const uint8_t %s[%d] = {" % (name, len(data))]
    for i in range(0, len(data), 16):
        out.append("    " + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ",")
    out.append("};")
    return "\n".join(out) + "\n"


def rep4(b):
    return "0x%02X%02X%02X%02Xu" % (b, b, b, b)


def c_table(name, prefix, entries, initial_span, max_growth, row_shift, fast, fast_flags,
            remap_entries=None, remap_bytes=None):
    s = c_bytes(prefix + "Entries", entries)
    s += c_bytes(prefix + "FastFlags", fast_flags)
    remap_e = remap_b = "nullptr"
    if remap_entries is not None:
        s += c_bytes(prefix + "RemapEntries", remap_entries or b"\0")
        s += c_bytes(prefix + "RemapBytes", remap_bytes or b"\0")
        remap_e, remap_b = prefix + "RemapEntries", prefix + "RemapBytes"
    body = ("}  // namespace\n\n"
            "const UTF8StateTable %s = {\n"
            "    0, %d, %d, %d, %d, 1, %s, %s,\n"
            "    %sEntries, %s, %s, %sFastFlags};\n\nnamespace {\n"
            % (name, initial_span, len(entries), max_growth, row_shift, rep4(fast[0]),
               rep4(fast[1]), prefix, remap_e, remap_b, prefix))
    return s + body


def wrap_cc(version, what, body):
    return (header(version, what) + "\n#include <cstdint>\n\n"
            "#include \"util/utf8/proptables/utf8_tables.h\"\n\nnamespace {\n\n" + body +
            "}  // namespace\n")


def gen_scanners(version):
    body = ""
    t = structurally_valid_scanner()
    body += c_table("kUTF8StructurallyValidScanner", "kStructural", t["entries"],
                    t["initial_span"], 0, 8, t["fast"], t["fast_flags"])
    t = interchange_valid_scanner()
    body += c_table("kUTF8InterchangeValidScanner", "kInterchange", t["entries"],
                    t["initial_span"], 0, 8, t["fast"], t["fast_flags"])
    return wrap_cc(version, "UTF-8 validity scanners.", body)


def case_mappings(ud):
    lower = {cp: d for cp, d in ud.lower.items() if d != cp}
    upper = {cp: d for cp, d in ud.upper.items() if d != cp}
    fold = dict(lower)
    for cp in range(0xFF10, 0xFF1A):
        fold[cp] = cp - 0xFF10 + 0x30
    for cp in list(range(0xFF21, 0xFF3B)) + list(range(0xFF41, 0xFF5B)):
        fold[cp] = (cp & 0x1F) - 1 + 0x61
    kana = dict(fold)
    for cp in range(0xFF65, 0xFFA0):
        d = ud.decomposition[cp]
        if not d.startswith("<narrow> "):
            raise SystemExit("U+%04X has no narrow decomposition" % cp)
        kana[cp] = int(d.split()[1], 16)
    combining = [0xFF73] + list(range(0xFF76, 0xFF85)) + list(range(0xFF8A, 0xFF8F))
    return lower, upper, fold, kana, combining


def gen_case_tables(ud, version):
    lower, upper, fold, kana, combining = case_mappings(ud)
    body = ""
    for name, prefix, mapping, comb, is_lower in [
            ("kUTF8LowercaseTable", "kLower", lower, [], True),
            ("kUTF8LowercaseFoldTable", "kLowerFold", fold, [], True),
            ("kUTF8LowercaseFoldKanaTable", "kLowerFoldKana", kana, combining, True),
            ("kUTF8UppercaseTable", "kUpper", upper, [], False)]:
        t = ReplacingTable(name, mapping, comb, is_lower).build()
        body += c_table(name, prefix, t.entries, t.initial_span, t.max_growth, 6, t.fast,
                        t.fast_flags, t.remap_entries, t.remap_bytes)
    ascii_lower = bytes(b | 0x20 if 0x41 <= b <= 0x5A else b for b in range(128)) + \
        bytes(1 if 0x41 <= b <= 0x5A else 0 for b in range(128))
    body += "}  // namespace\n\n" + c_bytes("kAsciiLowercaseBytes", ascii_lower) + \
        "\nnamespace {\n"
    return wrap_cc(version, "UTF-8 case-mapping tables (Unicode 12.1 simple mappings).", body)


def gen_letter_tables(ud, version):
    body = ""
    props = [("Upper", ud.members("Lu"), (0x41, 0x25), None),
             ("Lower", ud.members("Ll"), (0x61, 0x05), None),
             ("Title", ud.members("Lt"), (0x00, 0x80), None),
             ("Whitespace", sorted(ud.white_space), (0x20, 0x5F), (0x21, 0x00))]
    for name, members, fast, fast_not in props:
        entries = property_lookup_table(members)
        body += c_table("k%sPropertyTable" % name, "k%sProperty" % name, entries, 256, 0, 6,
                        (0, 0x80), bytes([1] * 256))
        t = span_scanner(members, *fast)
        body += c_table("k%sSpanTable" % name, "k%sSpan" % name, t["entries"],
                        t["initial_span"], 0, 6, t["fast"], t["fast_flags"])
        if fast_not is not None:
            t = span_not_scanner(members, *fast_not)
            body += c_table("k%sSpanNotTable" % name, "k%sSpanNot" % name, t["entries"],
                            t["initial_span"], 0, 6, t["fast"], t["fast_flags"])
    # Thai letters: a lookup table only (the set is built from it).
    body += c_table("kThaiLetterPropertyTable", "kThaiLetterProperty",
                    property_lookup_table(ud.thai_letters()), 256, 0, 6, (0, 0x80),
                    bytes([1] * 256))
    # Full-width forms of U+FF61..U+FF9F: their <narrow> compatibility
    # decompositions.
    wide = []
    for cp in range(0xFF61, 0xFFA0):
        d = ud.decomposition[cp]
        if not d.startswith("<narrow> "):
            raise SystemExit("U+%04X has no narrow decomposition" % cp)
        wide.append(int(d.split()[1], 16))
    body += "}  // namespace\n\nconst uint16_t kHalfwidthKatakanaWide[63] = {\n"
    for i in range(0, 63, 8):
        body += "    " + ", ".join("0x%04X" % w for w in wide[i:i + 8]) + ",\n"
    body += "};\n\nnamespace {\n"
    return wrap_cc(version, "Letter-case, white-space and Thai letter property tables "
                   "(Unicode 12.1).",
                   body)


def c_pairs(name, pairs):
    out = ["const char32_t %s[][2] = {" % name]
    line = []
    for a, b in pairs:
        line.append("{0x%X, 0x%X}" % (a, b))
        if len(line) == 6:
            out.append("    " + ", ".join(line) + ",")
            line = []
    if line:
        out.append("    " + ", ".join(line) + ",")
    out.append("};")
    return "\n".join(out) + "\n"


def to_ranges(cps):
    out = []
    for cp in sorted(cps):
        if out and out[-1][1] + 1 == cp:
            out[-1][1] = cp
        else:
            out.append([cp, cp])
    return [tuple(r) for r in out]


def gen_expected(ud, version):
    lower, upper, fold, kana, combining = case_mappings(ud)
    s = header(version, "Source data of the generated tables, for their exhaustive tests.")
    s += "// Included by tests only. Pairs are {code point, mapping}; ranges {lo, hi}.\n\n"
    s += c_pairs("kExpectedLower", sorted(lower.items()))
    s += c_pairs("kExpectedUpper", sorted(upper.items()))
    s += c_pairs("kExpectedFold", sorted(fold.items()))
    s += c_pairs("kExpectedFoldKana", sorted(kana.items()))
    s += c_pairs("kExpectedLu", to_ranges(ud.members("Lu")))
    s += c_pairs("kExpectedLl", to_ranges(ud.members("Ll")))
    s += c_pairs("kExpectedLt", to_ranges(ud.members("Lt")))
    s += c_pairs("kExpectedWhiteSpace", to_ranges(ud.white_space))
    s += c_pairs("kExpectedThaiLetters", to_ranges(ud.thai_letters()))
    return s


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--unicode-dir", default="/usr/share/unicode")
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                  ".."))
    ap.add_argument("--version", default=None)
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    version = args.version or ucd121.debian_package_version("unicode-data")
    ud = UnicodeData(args.unicode_dir)
    outputs = {
        "utf8_scanners.cc": gen_scanners(version),
        "case_tables.cc": gen_case_tables(ud, version),
        "letter_tables.cc": gen_letter_tables(ud, version),
        "unicode_12_1_expected.inc": gen_expected(ud, version),
    }
    differ = []
    for fname, text in outputs.items():
        path = os.path.join(args.out, fname)
        if args.check:
            try:
                with open(path, "rb") as f:
                    if not gen_check.same_bytes(text.encode("utf-8"), f.read()):
                        differ.append(fname)
            except OSError:
                differ.append(fname)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if differ:
        print("out of date: " + ", ".join(differ), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
