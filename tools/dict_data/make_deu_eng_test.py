#!/usr/bin/env python3
"""Checks the entry parsing and word-form rules of make_deu_eng.py on
hand-written entries in the dictionary's layout (no packages needed):
  python3 tools/dict_data/make_deu_eng_test.py
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_deu_eng as m  # noqa: E402


def items(text):
    return [(" ".join(i.tokens), round(i.weight, 3)) for i in m.Entry(text).items]


class EntryTest(unittest.TestCase):
    def test_translation_items(self):
        cases = [
            # labels weigh the item, tags and remarks go, order is kept
            ("Katze /x/ <fem, n, sg>\n [zool.] cat <n>, feline <n> [formal]\n",
             [("cat", 1.0), ("feline", 0.5)]),
            # an abbreviation and its pronunciation after the grammar tag
            ("Straße /x/ <fem, n, sg>\nstreet <n>St,  /ˌɛstˈeː/\n", [("street", 1.0)]),
            ("Straße /x/ <fem, n, sg>\navenue <n>Ave,  /ˈɑːvɛ/ , alley <n>\n",
             [("avenue", 1.0), ("alley", 1.0)]),
            # placeholders, first of word alternatives, phrase alternatives
            ("lesen /x/ <v>\nharvest sth. <v>, he/she has/had read\n",
             [("harvest", 1.0), ("he has read", 1.0)]),
            ("spielen /x/ <v>\nplay at sth./being sth./doing sth. <v>\n", [("play at", 1.0)]),
            # commas inside remarks do not split; prefixes are no words
            ("Haus… /x/\nstay in (alone, quiet), hydro…\n", [("stay in", 1.0)]),
        ]
        for text, want in cases:
            with self.subTest(text=text):
                self.assertEqual(items(text), want)

    def test_examples_and_references(self):
        e = m.Entry('Haus /x/ <neut, n, sg>\nhouse <n>\n'
                    '      "ein Haus bauen"  - build a house\n'
                    '      "Das geht aufs Haus."  - It\'s on the house, really.\n'
                    ' see: {Häuser}, {frei Haus}\n')
        self.assertEqual(e.headword, "Haus")
        self.assertEqual(e.pos, {"neut", "n", "sg"})
        self.assertEqual(e.see, ["Häuser", "frei Haus"])
        self.assertEqual(m.example_pairs(*e.examples[0]),
                         (["ein", "Haus", "bauen"], [["build", "a", "house"]]))
        # a sentence keeps its commas: one translation, not two
        self.assertEqual(m.example_pairs(*e.examples[1]),
                         (["Das", "geht", "aufs", "Haus", "."],
                          [["It's", "on", "the", "house", ",", "really", "."]]))

    def test_german_placeholders(self):
        self.assertEqual(m.clean_phrase("etw. kaufen", m._GERMAN_PLACEHOLDERS), ["kaufen"])


class FormsTest(unittest.TestCase):
    def test_named_verb_forms(self):
        refs = ["lesend", "du liest", "er/sie liest", "ich/er/sie las", "du kamst",
                "er/sie schläft", "Lest den Text"]
        # past tenses, other verbs' forms (shared synonym lists) and
        # sentences are not present-tense forms of "lesen"
        self.assertEqual(m.named_verb_forms("lesen", refs), [("liest", "third")])
        self.assertEqual(m.named_verb_forms("essen", ["er/sie isst"]), [("isst", "third")])
        self.assertEqual(m.named_verb_forms("schlafen", ["du schläfst", "er/sie schläft"]),
                         [("schläfst", "base"), ("schläft", "third")])

    def test_verb_forms(self):
        self.assertEqual(m.verb_forms("kaufen", []), [("kaufe", "base"), ("kauft", "third")])
        self.assertEqual(m.verb_forms("arbeiten", []),
                         [("arbeite", "base"), ("arbeitet", "third")])
        self.assertEqual(m.verb_forms("wandern", []),
                         [("wandere", "base"), ("wandert", "third")])
        # a named third person replaces the regular one
        self.assertEqual(m.verb_forms("lesen", [("liest", "third")]),
                         [("lese", "base"), ("liest", "third")])
        self.assertEqual(m.verb_forms("Haus", []), [])

    def test_english_third_person(self):
        for base, third in [("read a book", "reads a book"), ("go", "goes"), ("watch", "watches"),
                            ("carry", "carries"), ("play", "plays"), ("be tested", "is tested"),
                            ("have fun", "has fun")]:
            self.assertEqual(m.english_third_person(base), third)

    def test_adjective_forms(self):
        self.assertEqual(m.adjective_forms("klein"), ["kleine", "kleinen", "kleiner", "kleines",
                                                      "kleinem"])
        self.assertEqual(m.adjective_forms("leise"), ["leisen", "leiser", "leises", "leisem"])
        self.assertEqual(m.adjective_forms("dunkel")[:2], ["dunkle", "dunklen"])
        self.assertEqual(m.adjective_forms("teuer")[0], "teure")
        self.assertEqual(m.adjective_forms("hoch")[0], "hohe")


class TokensTest(unittest.TestCase):
    def test_tokenize(self):
        self.assertEqual(m.tokenize("“Don’t go—out-of-home,” he said..."),
                         ['"', "Don't", "go", "-", "out-of-home", ",", '"', "he", "said", "..."])

    def test_casing(self):
        c = m.Casing()
        for s in [["The", "God", "of", "Israel"], ["so", "I", "saw", "God"],
                  ["and", "the", "House", "of", "God"], ["in", "the", "house"],
                  ["the", "house", "."]]:
            c.observe(s)
        c.finish()
        self.assertEqual([c.apply(t) for t in ["The", "GOD", "House", "i", "USA", "Eel"]],
                         ["the", "God", "house", "I", "USA", "eel"])

    def test_codable(self):
        self.assertTrue(m._codable("größer"))
        self.assertTrue(m._codable("café"))
        self.assertFalse(m._codable("λόγος"))
        self.assertFalse(m._codable("a\x96b"))


if __name__ == "__main__":
    unittest.main()
