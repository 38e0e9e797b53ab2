#!/usr/bin/env python3
"""Checks make_freedict_pair.py on a writer-made dictionary in the packages'
dictd layout (no packages needed):
  python3 tools/dict_data/make_freedict_pair_test.py
"""

import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "testing"))
import freedict_fixture  # noqa: E402
import make_freedict_pair as m  # noqa: E402


class FixtureTest(unittest.TestCase):
    def test_b64_pinned(self):
        # dictd's digits: A=0, Z=25, a=26, /=63; most significant first.
        self.assertEqual([freedict_fixture.b64(v) for v in (0, 25, 63, 64, 4095)],
                         ["A", "Z", "/", "BA", "//"])
        self.assertEqual(m._b64_number("BA"), 64)


class EntryTest(unittest.TestCase):
    def test_senses_examples_and_labels(self):
        e = m.Entry('abattis /abati/ <n, masc>\n1. debris, rubbish (old)\n2.  [cul] giblets\n'
                    '   Synonyms: {gravats}\n      "un abattis"  - a heap of debris\n'
                    ' see: {abattre}\n')
        self.assertEqual(e.headword, "abattis")
        self.assertEqual(e.pos, {"n", "masc"})
        self.assertEqual([[" ".join(i.tokens) for i in items] for items, _ in e.senses],
                         [["debris", "rubbish"], ["giblets"]])
        self.assertLess(e.senses[1][1], 1.0)          # a special label weighs it down
        self.assertEqual(e.examples, [("un abattis", "a heap of debris")])
        self.assertEqual(e.see, ["abattre"])

    def test_source_side_is_text(self):
        # The builder preprocesses the source side; an elided word stays whole.
        self.assertEqual(m.Entry("l' /l/ <pron>\nthe\n").source_words(), ["l'"])
        self.assertEqual(m.Entry("abat-jour /abaʒuʀ/ <n>\nlamp-shade\n").source_words(),
                         ["abat-jour"])


class BuildTest(unittest.TestCase):
    def test_writes_table_and_text(self):
        with tempfile.TemporaryDirectory() as tmp:
            freedict_fixture.write_dictd(tmp, "fra-eng", freedict_fixture.FRA_ENG)
            text = os.path.join(tmp, "english.txt")
            with open(text, "w", encoding="utf-8") as f:
                f.write("The water is good. The man drinks water.\nThe house is big.\n")
            out = os.path.join(tmp, "out")
            m.progress = lambda note: None
            m.build("fra-eng", tmp, None, [text], out)
            with open(os.path.join(out, "phrases.tsv"), encoding="utf-8") as f:
                table = [line.rstrip("\n").split("\t") for line in f]
            best = {}
            for src, tgt, p in table:
                if float(p) > best.get(src, ("", 0))[1]:
                    best[src] = (tgt, float(p))
            self.assertEqual({s: t for s, (t, _) in best.items()},
                             {"l'": "the", "le": "the", "la": "the", "eau": "water",
                              "chat": "cat", "homme": "man", "est": "is", "bonne": "good",
                              "boit": "drinks", "maison": "house", "grande": "big"})
            with open(os.path.join(out, "target_text.txt"), encoding="utf-8") as f:
                self.assertEqual(f.read(), "the water is good .\nthe man drinks water .\n"
                                           "the house is big .\n")


if __name__ == "__main__":
    unittest.main()
