#!/usr/bin/env python3
"""Checks the entry parsing, gloss cleaning and verb forms of
make_jpn_eng.py on hand-written lines in EDICT's layout, and the table it
writes from a writer-made dictionary with the hand-written function words
(no packages needed):
  python3 tools/dict_data/make_jpn_eng_test.py
"""

import collections
import contextlib
import io
import os
import sys
import tempfile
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

    def test_noun_that_takes_suru_keeps_its_glosses(self):
        # 勉強 (n,vs): "study" is a noun gloss, "to study" the verb's.
        self.assertEqual(m.clean_gloss("study", "n,vs"), ["study"])
        self.assertEqual(m.clean_gloss("to study", "n,vs,vt"), ["study"])
        self.assertIsNone(m.clean_gloss("studying", "vs-s,vt"))

    def test_polite_verb_forms(self):
        self.assertEqual(m.polite_forms("食べる", "v1,vt"), [
            ("食べます", ()), ("食べません", ("do", "not")), ("食べました", ("did",)),
            ("食べませんでした", ("did", "not")), ("食べましょう", ("let's",)),
            ("食べています", ()), ("食べてください", ("please",))])
        for word, pos, stem, te in [("飲む", "v5m,vt", "飲み", "飲んで"),
                                    ("行く", "v5k-s,vi", "行き", "行って"),
                                    ("書く", "v5k,vt", "書き", "書いて"),
                                    ("待つ", "v5t,vt,vi", "待ち", "待って"),
                                    ("来る", "vk,vi", "来", "来て"),
                                    ("くる", "vk,vi", "き", "きて"),
                                    ("愛する", "vs-s,vt", "愛し", "愛して"),
                                    ("勉強", "n,vs", "勉強し", "勉強して")]:
            self.assertEqual(m.verb_stems(word, pos), (stem, te), word)
        self.assertEqual(m.polite_forms("猫", "n"), [])


# A writer-made dictionary in EDICT's layout: a noun read ます, a verb, a
# noun that takes する and a greeting's parts.
FIXTURE_EDICT = "\n".join([
    "\u3000\uff1f\uff1f\uff1f /EDICT fixture/",
    "鱒 [ます] /(n) (uk) trout/sea trout/",
    "作る [つくる] /(v5r,vt) (1) to make/to produce/(P)/",
    "勉強 [べんきょう] /(n,vs) (1) study/(P)/",
    "有難う [ありがとう] /(int) (uk) thank you/thanks/(P)/",
    "御座います [ございます] /(exp) (pol) (uk) to be/to exist/(P)/",
    ""])


class TableTest(unittest.TestCase):
    """make_jpn_eng.build on the fixture with the hand-written table."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        edict = os.path.join(cls.tmp.name, "edict")
        with open(edict, "w", encoding="euc_jp") as f:
            f.write(FIXTURE_EDICT)
        english = os.path.join(cls.tmp.name, "english.txt")
        with open(english, "w", encoding="utf-8") as f:
            f.write("I make bread .\nthank you .\nwe study .\n")
        out = os.path.join(cls.tmp.name, "out")
        with contextlib.redirect_stdout(io.StringIO()):
            m.build(edict, english, out)
        cls.table = collections.defaultdict(dict)
        with open(os.path.join(out, "phrases.tsv"), encoding="utf-8") as f:
            for line in f:
                src, tgt, p = line.rstrip("\n").split("\t")
                cls.table[src][tgt] = float(p)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_endings_and_greetings_win_over_the_dictionary(self):
        self.assertEqual(self.table["ます"], {"do": 1.0})
        self.assertEqual(self.table["ました"], {"did": 1.0})
        self.assertEqual(self.table["ありがとうございます"], {"thank you": 1.0})
        # The kanji keeps its noun; no kana phrase reads as it.
        self.assertIn("trout", self.table["鱒"])
        self.assertEqual([src for src, targets in self.table.items() if "trout" in targets],
                         ["鱒"])

    def test_polite_forms_of_verbs_and_nouns_with_suru(self):
        self.assertIn("did make", self.table["作りました"])
        self.assertIn("did not make", self.table["作りませんでした"])
        self.assertIn("please make", self.table["作ってください"])
        self.assertEqual(self.table["勉強します"], {"study": 1.0})
        self.assertEqual(self.table["勉強"], {"study": 1.0})

    def test_every_line_is_a_builder_line(self):
        for src, targets in self.table.items():
            self.assertAlmostEqual(sum(targets.values()), 1.0, places=4, msg=src)
            for tgt, p in targets.items():
                self.assertTrue(tgt and "  " not in tgt and 0 < p <= 1, (src, tgt, p))


if __name__ == "__main__":
    unittest.main()
