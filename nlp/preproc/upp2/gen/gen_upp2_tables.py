#!/usr/bin/python3
"""Writes the compiled-in tables of the universal preprocessor.

  script_override_table.inc  Code points whose script the preprocessor keeps
                             from the earlier script tables (old script),
                             with the script that the Unicode data now give
                             (new script, informative only).
  public_suffix_list.inc     The Public Suffix List without comments, lower
                             case, one rule per line, starting and ending
                             with "\\n".

Inputs (Debian 12 packages, see scripts/install_deps.sh):
  /usr/share/unicode/Scripts.txt                      package unicode-data
  /usr/share/publicsuffix/public_suffix_list.dat      package publicsuffix
The Public Suffix List is published under the Mozilla Public License 2.0;
the generated file records the package version it was made from.

Usage: gen_upp2_tables.py <output folder>   (deterministic; no randomness)
"""
import os
import re
import subprocess
import sys

# Old script -> code points (single or inclusive ranges "a-b", hexadecimal).
OVERRIDE_ROWS = r"""
Common (110): 0250-02B8, 02E0-02E4, 02EA-02EB, 0300-036F, 0800-082D, 0830-083E, 0840-085B, 085E, 08A0-08B2, 08E4-08FF, 14E0-167F, 18B0-18F5, 1A20-1A5E, 1A60-1A7C, 1A7F-1A89, 1A90-1A99, 1AA0-1AAD, 1AB0-1ABE, 1B80-1BBF, 1BC0-1BF3, 1BFC-1BFF, 1C00-1C37, 1C3B-1C49, 1C4D-1C4F, 1C50-1C7F, 1CC0-1CC7, 1CD0-1CD2, 1CD4-1CE0, 1CE2-1CE8, 1CED, 1CF4, 1CF8-1CF9, 1D00-1D25, 1D26-1D2A, 1D2B, 1D2C-1D5C, 1D5D-1D61, 1D62-1D65, 1D66-1D6A, 1D6B-1D77, 1D78, 1D79-1DBE, 1DBF, 1DC0-1DF5, 1DFC-1DFF, 200C-200D, 2071, 207F, 2090-209C, 20D0-20F0, 2126, 212A-212B, 2132, 214E, 2160-2188, 2DE0-2DFF, 3005, 3007, 3021-3029, 302A-302D, 302E-302F, 3038-303B, 3200-321E, 3260-327E, 32D0-32FE, 3300-3357, 9FC0-9FCC, A4D0-A4FF, A500-A62B, A640-A69D, A69F, A6A0-A6F7, A880-A8C4, A8CE-A8D9, A8E0-A8FB, A900-A92D, A92F, A930-A953, A95F, A960-A97C, A980-A9CD, A9D0-A9D9, A9DE-A9DF, A9E0-A9FE, AA00-AA36, AA40-AA4D, AA50-AA59, AA5C-AA5F, AA60-AA7F, AA80-AAC2, AADB-AADF, AAE0-AAF6, AB01-AB06, AB09-AB0E, AB11-AB16, AB20-AB26, AB28-AB2E, AB30-AB5A, AB5C-AB5F, AB64, AB65, ABC0-ABED, ABF0-ABF9, D7B0-D7C6, D7CB-D7FB, FBC0-FBC1, FE00-FE0F, FE20-FE2D, FF21-FF3A, FF41-FF5A
Greek (26): 0374, 0378-0379, 037E, 0380-0383, 0385, 0387, 038B, 038D, 03A2, 03E2-03EF, 1F16-1F17, 1F1E-1F1F, 1F46-1F47, 1F4E-1F4F, 1F58, 1F5A, 1F5C, 1F5E, 1F7E-1F7F, 1FB5, 1FC5, 1FD4-1FD5, 1FDC, 1FF0-1FF1, 1FF5, 1FFF
Cyrillic (1): 0485-0486
Armenian (5): 0530, 0557-0558, 0560, 0588-0589, 058B-058C
Hebrew (13): 0590, 05C8-05CF, 05EB-05EF, 05F5-05FF, FB00-FB06, FB07-FB12, FB13-FB17, FB18-FB1C, FB37, FB3D, FB3F, FB42, FB45
Arabic (16): 0605, 060C, 061B-061D, 061F, 0640, 064B-0655, 0660-0669, 0670, 06DD, FBD0-FBD2, FD3E-FD3F, FD90-FD91, FDC8-FDCF, FDFE-FDFF, FE75, FEFD-FEFF
Syriac (2): 070E, 074B-074C
Thaana (1): 07B2-07BF
Nko (1): 07FB-07FF
Devanagari (2): 0951-0952, 0964-0965
Bengali (14): 0984, 098D-098E, 0991-0992, 09A9, 09B1, 09B3-09B5, 09BA-09BB, 09C5-09C6, 09C9-09CA, 09CF-09D6, 09D8-09DB, 09DE, 09E4-09E5, 09FC-09FF
Gurmukhi (17): 0A00, 0A04, 0A0B-0A0E, 0A11-0A12, 0A29, 0A31, 0A34, 0A37, 0A3A-0A3B, 0A3D, 0A43-0A46, 0A49-0A4A, 0A4E-0A50, 0A52-0A58, 0A5D, 0A5F-0A65, 0A76-0A7F
Gujarati (14): 0A80, 0A84, 0A8E, 0A92, 0AA9, 0AB1, 0AB4, 0ABA-0ABB, 0AC6, 0ACA, 0ACE-0ACF, 0AD1-0ADF, 0AE4-0AE5, 0AF2-0AFF
Oriya (15): 0B00, 0B04, 0B0D-0B0E, 0B11-0B12, 0B29, 0B31, 0B34, 0B3A-0B3B, 0B45-0B46, 0B49-0B4A, 0B4E-0B55, 0B58-0B5B, 0B5E, 0B64-0B65, 0B78-0B7F
Tamil (17): 0B80-0B81, 0B84, 0B8B-0B8D, 0B91, 0B96-0B98, 0B9B, 0B9D, 0BA0-0BA2, 0BA5-0BA7, 0BAB-0BAD, 0BBA-0BBD, 0BC3-0BC5, 0BC9, 0BCE-0BCF, 0BD1-0BD6, 0BD8-0BE5, 0BFB-0BFF
Telugu (12): 0C04, 0C0D, 0C11, 0C29, 0C3A-0C3C, 0C45, 0C49, 0C4E-0C54, 0C57, 0C5A-0C5F, 0C64-0C65, 0C70-0C77
Kannada (15): 0C80, 0C84, 0C8D, 0C91, 0CA9, 0CB4, 0CBA-0CBB, 0CC5, 0CC9, 0CCE-0CD4, 0CD7-0CDD, 0CDF, 0CE4-0CE5, 0CF0, 0CF3-0CFF
Malayalam (11): 0D00, 0D04, 0D0D, 0D11, 0D3B-0D3C, 0D45, 0D49, 0D4F-0D56, 0D58-0D5F, 0D64-0D65, 0D76-0D78
Sinhala (13): 0D80-0D81, 0D84, 0D97-0D99, 0DB2, 0DBC, 0DBE-0DBF, 0DC7-0DC9, 0DCB-0DCE, 0DD5, 0DD7, 0DE0-0DE5, 0DF0-0DF1, 0DF5-0DFF
Thai (3): 0E00, 0E3B-0E3F, 0E5C-0E7F
Lao (19): 0E80, 0E83, 0E85-0E86, 0E89, 0E8B-0E8C, 0E8E-0E93, 0E98, 0EA0, 0EA4, 0EA6, 0EA8-0EA9, 0EAC, 0EBA, 0EBE-0EBF, 0EC5, 0EC7, 0ECE-0ECF, 0EDA-0EDB, 0EE0-0EFF
Tibetan (7): 0F48, 0F6D-0F70, 0F98, 0FBD, 0FCD, 0FD5-0FD8, 0FDB-0FFF
Georgian (7): 10C6, 10C8-10CC, 10CE-10CF, 10FB, 2D26, 2D28-2D2C, 2D2E-2D2F
Ethiopic (27): 1249, 124E-124F, 1257, 1259, 125E-125F, 1289, 128E-128F, 12B1, 12B6-12B7, 12BF, 12C1, 12C6-12C7, 12D7, 1311, 1316-1317, 135B-135C, 137D-137F, 139A-139F, 2D97-2D9F, 2DA7, 2DAF, 2DB7, 2DBF, 2DC7, 2DCF, 2DD7, 2DDF
Cherokee (1): 13F5-13FF
Ogham (1): 169D-169F
Runic (2): 16EB-16ED, 16F9-16FF
Tagalog (2): 170D, 1715-171F
Hanunoo (1): 1735-173F
Buhid (1): 1754-175F
Tagbanwa (3): 176D, 1771, 1774-177F
Khmer (3): 17DE-17DF, 17EA-17EF, 17FA-17FF
Mongolian (6): 1802-1803, 1805, 180F, 181A-181F, 1878-187F, 18AB-18AF
Limbu (4): 191F, 192C-192F, 193C-193F, 1941-1943
Tai_Le (2): 196E-196F, 1975-197F
New_Tai_Lue (3): 19AC-19AF, 19CA-19CF, 19DB-19DD
Buginese (1): 1A1C-1A1D
Balinese (2): 1B4C-1B4F, 1B7D-1B7F
Glagolitic (2): 2C2F, 2C5F
Coptic (1): 2CF4-2CF8
Tifinagh (2): 2D68-2D6E, 2D71-2D7E
Han (8): 2E9A, 2EF4-2EFF, 2FD6-2FDF, 3190-319F, 31C0-31EF, 4DB6-4DBF, FA6E-FA6F, FADA-FAFF
Hiragana (4): 3040, 3097-3098, 3099-309A, 309B-309C
Katakana (15): 30A0, 30FB-30FC, FF60-FF65, FF70, FF9E-FF9F, FFA0-FFBE, FFBF-FFC1, FFC2-FFC7, FFC8-FFC9, FFCA-FFCF, FFD0-FFD1, FFD2-FFD7, FFD8-FFD9, FFDA-FFDC, FFDD-FFDF
Bopomofo (3): 3100-3104, 312E-312F, 31BB-31BF
Hangul (3): 3130, 318F, D7A4-D7AF
Yi (2): A48D-A48F, A4C7-A4CF
Syloti_Nagri (1): A82C-A82F
Phags_Pa (1): A878-A87F
"""

SCRIPTS_TXT = "/usr/share/unicode/Scripts.txt"
PSL_DAT = "/usr/share/publicsuffix/public_suffix_list.dat"
EXPECTED_ROWS = 442
EXPECTED_CODE_POINTS = 4484


def package_version(package):
  return subprocess.check_output(
      ["dpkg-query", "-W", "-f=${Version}", package], text=True).strip()


def load_scripts():
  scripts = {}
  for line in open(SCRIPTS_TXT, encoding="utf-8"):
    line = line.split("#", 1)[0].strip()
    if not line:
      continue
    cps, name = [f.strip() for f in line.split(";")]
    first, _, last = cps.partition("..")
    for cp in range(int(first, 16), int(last or first, 16) + 1):
      scripts[cp] = name
  return scripts


def override_rows():
  rows = []
  for line in OVERRIDE_ROWS.strip().splitlines():
    m = re.match(r"(\S+) \((\d+)\): (.*)", line.strip())
    name, count, items = m.group(1), int(m.group(2)), m.group(3).split(",")
    assert len(items) == count, name
    for item in items:
      first, _, last = item.strip().partition("-")
      rows.append((int(first, 16), int(last or first, 16), name))
  rows.sort()
  for a, b in zip(rows, rows[1:]):
    assert a[1] < b[0], "overlap at %04X" % b[0]
  assert len(rows) == EXPECTED_ROWS
  assert sum(last - first + 1 for first, last, _ in rows) == EXPECTED_CODE_POINTS
  return rows


def c_lines(text):
  out = []
  for line in text.split("\n")[:-1]:
    out.append('    "%s\\n"' % line.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t"))
  return "\n".join(out)


def write_overrides(folder):
  scripts = load_scripts()
  text = ["# Code points whose script is mapped back to the value of the earlier",
          "# script tables: old script is what the lookup returns, new script is",
          "# what the current Unicode data say (for reference only).",
          "# code points\told script\tnew script"]
  for first, last, name in override_rows():
    cps = "%04X" % first if first == last else "%04X..%04X" % (first, last)
    text.append("%s\t%s\t%s" % (cps, name, scripts.get(first, "Unknown")))
  body = "\n".join(text) + "\n"
  with open(os.path.join(folder, "script_override_table.inc"), "w") as f:
    f.write("// Generated by gen/gen_upp2_tables.py from unicode-data %s; do not edit.\n"
            % package_version("unicode-data"))
    f.write("// Body of a string literal: the script override table text.\n")
    f.write(c_lines(body) + "\n")


def write_psl(folder):
  rules = []
  for line in open(PSL_DAT, encoding="utf-8"):
    line = line.strip()
    if not line or line.startswith("//"):
      continue
    rules.append(line.split()[0].lower())
  body = "\n" + "\n".join(rules) + "\n"
  with open(os.path.join(folder, "public_suffix_list.inc"), "w") as f:
    f.write("// Generated by gen/gen_upp2_tables.py; do not edit.\n")
    f.write("// Source: %s, Debian package publicsuffix %s.\n"
            % (PSL_DAT, package_version("publicsuffix")))
    f.write("// Licence: Mozilla Public License 2.0 (https://mozilla.org/MPL/2.0/).\n")
    f.write("// %d rules, %d bytes. Body of a string literal.\n"
            % (len(rules), len(body.encode("utf-8"))))
    f.write(c_lines(body) + "\n")


def main():
  folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(
      os.path.abspath(__file__)))
  write_overrides(folder)
  write_psl(folder)


if __name__ == "__main__":
  main()
