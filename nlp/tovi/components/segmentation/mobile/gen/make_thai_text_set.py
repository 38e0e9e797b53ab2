#!/usr/bin/python3
"""Builds a second Thai held-out set from real text: Thai runs of the Thai
message catalogues that Debian packages install, segmented by libthai's
dictionary word breaker (silver labels from a segmenter other than ICU and
other than the word list the model is trained on). None of this text is used
for training.

Usage: make_thai_text_set.py EVAL_DIR
Writes EVAL_DIR/th-text.txt (one run per line, words separated by one ASCII
space) and EVAL_DIR/PROVENANCE.th-text.
"""
import ctypes
import gettext
import os
import random
import re
import subprocess
import sys

SEED = 4417
SENTENCES = 400
MIN_CHARS = 8
# Catalogue, package, licence.
CATALOGUES = [
    ("/usr/share/locale/th/LC_MESSAGES/dpkg.mo", "dpkg", "GPL-2+ (see the package copyright file)"),
    ("/usr/share/locale/th/LC_MESSAGES/glib20.mo", "libglib2.0-data", "LGPL-2.1+ (see the package copyright file)"),
    ("/usr/share/locale/th/LC_MESSAGES/apt.mo", "apt", "GPL-2+ (see the package copyright file)"),
]
LABELLER = ("libthai0", "LGPL-2.1+", "libthai-data", "LGPL-2.1+")
# Thai letters, vowels, tone marks (no digits, no currency or other signs).
THAI_RUN = re.compile("[\u0e01-\u0e3a\u0e40-\u0e4e]+")


def package_version(pkg):
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", pkg],
                         capture_output=True, text=True)
    return out.stdout.strip() or "unknown"


class LibThai:
    def __init__(self):
        self.lib = ctypes.CDLL("libthai.so.0")
        self.lib.th_brk_new.restype = ctypes.c_void_p
        self.lib.th_brk_new.argtypes = [ctypes.c_char_p]
        self.lib.th_brk_find_breaks.restype = ctypes.c_int
        self.lib.th_brk_find_breaks.argtypes = [
            ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_int), ctypes.c_size_t]
        self.brk = self.lib.th_brk_new(None)
        if not self.brk:
            raise RuntimeError("libthai: no dictionary")

    def words(self, text):
        # TIS-620 has one byte per Thai character, so break positions are
        # character offsets.
        raw = text.encode("tis-620")
        pos = (ctypes.c_int * (len(raw) + 1))()
        n = self.lib.th_brk_find_breaks(self.brk, raw, pos, len(raw) + 1)
        cuts = [0] + [p for p in pos[:max(n, 0)] if 0 < p < len(text)] + [len(text)]
        return [text[a:b] for a, b in zip(cuts, cuts[1:]) if b > a]


def main():
    eval_dir = sys.argv[1]
    runs = set()
    for path, _, _ in CATALOGUES:
        with open(path, "rb") as f:
            catalogue = gettext.GNUTranslations(f)._catalog
        for msgid, text in catalogue.items():
            if not msgid:
                continue
            runs.update(r for r in THAI_RUN.findall(text) if len(r) >= MIN_CHARS)
    chosen = random.Random(SEED).sample(sorted(runs), SENTENCES)
    breaker = LibThai()
    with open(os.path.join(eval_dir, "th-text.txt"), "w", encoding="utf-8") as f:
        for run in chosen:
            f.write(" ".join(breaker.words(run)) + "\n")
    lines = ["# Second Thai held-out set: real text, silver word boundaries",
             "# %d distinct Thai runs (at least %d characters, sampled with seed %d from %d)"
             % (SENTENCES, MIN_CHARS, SEED, len(runs)),
             "# of these message catalogues, segmented by libthai (th_brk_find_breaks,",
             "# default dictionary). Not used for training.",
             "# package\tversion\tlicence\tfile"]
    for path, pkg, lic in CATALOGUES:
        lines.append("\t".join([pkg, package_version(pkg), lic, path]))
    lines.append("\t".join([LABELLER[0], package_version(LABELLER[0]), LABELLER[1],
                            "labeller (libthai.so.0)"]))
    lines.append("\t".join([LABELLER[2], package_version(LABELLER[2]), LABELLER[3],
                            "/usr/share/libthai/thbrk.tri"]))
    lines.append("# Produced by nlp/tovi/components/segmentation/mobile/gen/make_thai_text_set.py")
    with open(os.path.join(eval_dir, "PROVENANCE.th-text"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
