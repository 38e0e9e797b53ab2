#!/usr/bin/env python3
"""Checks the entry parsing, gloss cleaning and verb forms of
make_jpn_eng.py on hand-written lines in EDICT's layout (no packages needed):
  python3 tools/dict_data/make_jpn_eng_test.py
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_jpn_eng as m  # noqa: E402


def glosses(line):
    e = m.Entry(line)
    return [[m.clean_gloss(g, pos) for g in gs] for pos, _, gs in e.senses]


class EntryTest(unittest.TestCase):
    def test_senses_labels_and_common_mark(self):
        e = m.Entry("犬 [いぬ] /(n) (1) dog (Canis (lupus) familiaris)/(n) (2) (derog) "
                    "squealer/rat/(P)/")
        self.assertEqual((e.headword, e.reading, e.common), ("犬", "いぬ", True))
        self.assertEqual([(pos, rare) for pos, rare, _ in e.senses],
                         [("n", False), ("n", True)])
        self.assertEqual(glosses("犬 [いぬ] /(n) (1) dog (Canis (lupus) familiaris)/"
                                 "(n) (2) (derog) squealer/rat/(P)/"),
                         [[["dog"]], [["squealer"], ["rat"]]])

    def test_usually_kana_and_kana_headwords(self):
        e = m.Entry("此れ [これ] /(pn) (1) (uk) this/(P)/")
        self.assertTrue(e.usually_kana)
        self.assertEqual(m.Entry("です /(exp) (pol) be/is/(P)/").reading, None)
        self.assertIsNone(m.Entry("not an entry").headword)

    def test_glosses_that_are_no_translation(self):
        for gloss, pos in [("indicates possessive", "prt"), ("to try ...", "v1"),
                           ("counter for books", "ctr"), ("sth; sb", "n"),
                           ("a very long English gloss here", "n")]:
            self.assertIsNone(m.clean_gloss(gloss, pos), gloss)
        self.assertEqual(m.clean_gloss("to eat", "v1,vt"), ["eat"])
        self.assertIsNone(m.clean_gloss("eating", "v1,vt"))
        self.assertEqual(m.clean_gloss("railway station", "n"), ["railway", "station"])

    def test_polite_verb_forms(self):
        self.assertEqual(m.masu_forms("食べる", "v1,vt"),
                         [("食べます", "present"), ("食べません", "negative")])
        self.assertEqual(m.masu_forms("飲む", "v5m,vt")[0], ("飲みます", "present"))
        self.assertEqual(m.masu_forms("行く", "v5k-s,vi")[0], ("行きます", "present"))
        self.assertEqual(m.masu_forms("猫", "n"), [])


if __name__ == "__main__":
    unittest.main()
