#!/usr/bin/env python3
"""Writes dictionaries in the dictd layout of Debian's FreeDict packages
(freedict-XXX-YYY.index and .dict.dz) for tests of make_freedict_pair.py.

  freedict_fixture.py DIR    writes DIR/freedict-fra-eng.{index,dict.dz}:
                             a small French-English dictionary

The index has one "headword<TAB>offset<TAB>length" line per entry, offset
and length in the base-64 digits of dictd; the data file is gzip (a plain
gzip stream reads like dictzip's). Python 3 standard library only.
"""

import gzip
import os
import sys

_B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"

# Entries in the packages' layout: a headword line, translations (one line
# or numbered senses), examples.
FRA_ENG = [
    "00-database-info\nA small French-English test dictionary.\n",
    "l' /l/ <pron>\n1. the\n2. him\n",
    "le /lə/ <art>\n1. the\n2. him\n",
    "la /la/ <art>\n1. the\n2. her\n",
    "eau /o/ <n, fem>\nwater\n",
    "chat /ʃa/ <n, masc>\ncat\n",
    "homme /ɔm/ <n, masc>\n1. man\n2. human being\n",
    "est /ɛ/ <v>\n1. is\n2. east\n",
    "bonne /bɔn/ <adj>\n1. good\n2. maid [dated]\n",
    "boit /bwa/ <v>\ndrinks\n",
    "maison /mɛzɔ̃/ <n, fem>\nhouse, home\n",
    "grande /ɡʀɑ̃d/ <adj>\nbig, tall\n",
]


def b64(value):
    digits = ""
    while True:
        digits = _B64[value % 64] + digits
        value //= 64
        if value == 0:
            return digits


def write_dictd(directory, name, entries):
    """Writes freedict-<name>.index and .dict.dz into directory."""
    data = b""
    index = []
    for text in entries:
        raw = text.encode("utf-8")
        headword = text.split("\n", 1)[0].split(" /")[0].strip()
        index.append("%s\t%s\t%s\n" % (headword, b64(len(data)), b64(len(raw))))
        data += raw
    os.makedirs(directory, exist_ok=True)
    base = os.path.join(directory, "freedict-%s" % name)
    with gzip.GzipFile(base + ".dict.dz", "wb", mtime=0) as f:
        f.write(data)
    with open(base + ".index", "w", encoding="utf-8") as f:
        f.writelines(sorted(index))


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: freedict_fixture.py DIR")
    write_dictd(sys.argv[1], "fra-eng", FRA_ENG)
    return 0


if __name__ == "__main__":
    sys.exit(main())
