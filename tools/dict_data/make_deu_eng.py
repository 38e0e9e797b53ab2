#!/usr/bin/python3
"""Builds the German->English input data of the dictionary builder.

Reads the German-English dictionary shipped by the Debian package
dict-freedict-deu-eng and the World English Bible shipped by sword-text-web
(through mod2imp from libsword-utils), together with the hand-written table
deu_eng_function_words.tsv beside this script, and writes into OUTPUT_DIR:

  phrases.tsv      "german phrase<TAB>english phrase<TAB>probability" lines,
                   probabilities normalised per German phrase, sorted;
  target_text.txt  tokenised English sentences for the language model;
  german_sentences.txt
                   1,000 German example sentences of the dictionary that are
                   too long to be phrases of the table (for measuring
                   translation speed), spread evenly over the sorted list.

Both files use the same tokens: punctuation split off, words lower-cased
unless the English text mostly writes them capitalised inside a sentence
(proper nouns, "I"). The output depends only on the input packages: no
sampling, sorted output.

  make_deu_eng.py OUTPUT_DIR            build the two files
  make_deu_eng.py --check OUTPUT_DIR    look up the demo sentences' words in
                                        an already built phrases.tsv

Python 3 standard library only.

Exit status: 0 written, 1 a missing package or a bad input file (one line
on standard error naming the file, and the line where one is to blame),
2 bad command line.
"""

import argparse
import collections
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_freedict_pair import (  # noqa: E402  (the generic FreeDict reading)
    TARGET_PLACEHOLDERS as _ENGLISH_PLACEHOLDERS, Candidates, Casing, Item, bible_sentences,
    check_dictionary, check_sword, clean_phrase, codable as _codable, dictionary_entries,
    package_version, parse_sense_line, progress, split_outside_parens, tokenize)
import text_files  # noqa: E402

SOURCES = [
    ("dict-freedict-deu-eng", "German-English dictionary (phrase table)",
     "GPL-3+ (dictionary data; the importer that made it is AGPL-3)"),
    ("sword-text-web", "World English Bible, module engWEB2015eb (English text)",
     "public domain"),
    ("libsword-utils", "mod2imp, reads the Bible module", "GPL-2"),
]
SWORD_MODULE = "engWEB2015eb"
HERE = os.path.dirname(os.path.abspath(__file__))
SUPPLEMENT = os.path.join(HERE, "deu_eng_function_words.tsv")

MAX_SOURCE_WORDS = 6
MAX_TARGET_WORDS = 8
MAX_CANDIDATES = 12
SPEED_SENTENCES = 1000
FAN_IN_EXPONENT = 0.5

# ---------------------------------------------------------------- dictionary

_GERMAN_PLACEHOLDERS = {"etw.", "jdn.", "jdm.", "jds.", "jd.", "etw", "jdn", "jdm"}
_ARTICLES = {"der", "die", "das", "den", "dem", "des", "ein", "eine", "einen", "einem",
             "einer", "eines"}


class Entry:
    """One sense: a German headword with its English translations."""

    def __init__(self, text):
        lines = text.split("\n")
        head = lines[0]
        m = re.search(r"<([^<>]*)>\s*$", head)
        self.pos = set(p.strip() for p in m.group(1).split(",")) if m else set()
        self.headword = head.split(" /")[0].strip()
        self.items = []      # Item of the translation line, in the listed order
        self.line_weight = 1.0
        self.examples = []   # (german, english) pairs
        self.see = []
        for line in lines[1:2]:
            self.items, self.line_weight = parse_sense_line(line)
        for line in lines[2:]:
            s = line.strip()
            if line.startswith('      "'):
                m = re.match(r'"(.*)"\s+-\s+(.*)$', s)
                if m:
                    self.examples.append((m.group(1), m.group(2)))
            elif s.startswith("see:"):
                self.see.extend(re.findall(r"\{([^}]*)\}", s))

    def source_tokens(self):
        return clean_phrase(self.headword, _GERMAN_PLACEHOLDERS)


def example_pairs(german, english):
    """Splits an example into (german tokens, [english tokens...])."""
    src = clean_phrase(german, _GERMAN_PLACEHOLDERS)
    if not src:
        return None, []
    if german.rstrip()[-1:] in ".!?":
        alternatives = [english]          # a sentence: commas are its own
    else:
        alternatives = split_outside_parens(english)
    targets = []
    for alt in alternatives:
        tokens = clean_phrase(alt, _ENGLISH_PLACEHOLDERS)
        if tokens:
            targets.append(tokens)
    return src, targets


# ---------------------------------------------------------------- inflection

def english_third_person(phrase):
    """'read a book' -> 'reads a book' (regular spelling rules)."""
    words = phrase.split(" ")
    w = words[0]
    irregular = {"be": "is", "have": "has", "do": "does", "go": "goes"}
    if w in irregular:
        w = irregular[w]
    elif re.search(r"(s|x|z|ch|sh|o)$", w):
        w += "es"
    elif re.search(r"[^aeiou]y$", w):
        w = w[:-1] + "ies"
    else:
        w += "s"
    return " ".join([w] + words[1:])


_GERMAN_WORD_RE = re.compile(r"^[a-zäöüß]+$")


def adjective_forms(word):
    """Attributive endings of a German adjective: klein -> kleine, kleinen ..."""
    if not _GERMAN_WORD_RE.match(word) or len(word) < 3:
        return []
    if word.endswith("e"):
        stem, endings = word, ["n", "r", "s", "m"]
    else:
        stem = word
        if word.endswith("el") or word.endswith("euer") or word.endswith("auer"):
            stem = word[:-2] + word[-1]
        elif word == "hoch":
            stem = "hoh"
        endings = ["e", "en", "er", "es", "em"]
    return [stem + e for e in endings]


def _verb_stem(infinitive):
    """lesen -> les, wandern -> wander; None for what is not a plain verb."""
    if not _GERMAN_WORD_RE.match(infinitive) or len(infinitive) < 4:
        return None
    if infinitive.endswith("ern") or infinitive.endswith("eln"):
        return infinitive[:-1]
    if infinitive.endswith("en"):
        return infinitive[:-2]
    return None


def _consonants(word):
    return re.sub("[aeiouäöüy]", "", word)


def named_verb_forms(infinitive, see_refs):
    """Present-tense forms the dictionary names in a verb's cross-references:
    "er/sie schläft" (third person) and "du schläfst" (second person, taken
    only beside a matching third person, which leaves out past forms such as
    "du kamst"; "du liest" equal to the third person is left to it, the far
    more common reading in text). Synonyms share one list of references, so a form must begin
    with the infinitive's consonants ("schläft" belongs to "schlafen", not
    "pennen")."""
    third, second = [], []
    for ref in see_refs:
        m = re.match(r"^([a-z/]+) (\w+)$", ref.strip())
        if not m:
            continue
        persons, form = set(m.group(1).split("/")), m.group(2).lower()
        if "ich" in persons or _consonants(form)[:2] != _consonants(infinitive)[:2]:
            continue                      # "ich/er/sie las": past tense
        if persons & {"er", "es"}:
            third.append(form)
        elif persons == {"du"}:
            second.append(form)
    forms = [(f, "third") for f in third]
    forms += [(f, "base") for f in second
              if f.endswith("st") and f not in third and f[:-2] + "t" in third]
    return sorted(set(forms))


def verb_forms(infinitive, named):
    """(German form, English person) pairs for a verb: the first person
    singular by rule, the forms the dictionary names, and a regular third
    person singular when the dictionary names none."""
    stem = _verb_stem(infinitive)
    if stem is None:
        return []
    forms = [(stem + "e", "base")]        # ich lese, ich wandere
    forms.extend(named)
    if not any(person == "third" for _, person in named):
        regular = stem + ("et" if stem[-1] in "td" else "t")
        forms.append((regular, "third"))  # er kauft, er arbeitet
    return sorted(set(forms))


# ---------------------------------------------------------------- table

def read_supplement(path):
    table = collections.defaultdict(dict)
    for number, line in text_files.read_lines(path):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != 3:
            raise text_files.InputError("%s:%d: want 3 tab-separated fields" % (path, number))
        try:
            table[fields[0]][fields[1]] = float(fields[2])
        except ValueError:
            raise text_files.InputError("%s:%d: the weight %r is not a number"
                                        % (path, number, fields[2]))
    return table


def build(dict_dir, out_dir):
    # Every source first: reading the Bible takes a while.
    check_dictionary(dict_dir, "deu-eng")
    check_sword(SWORD_MODULE)
    if not os.path.exists(SUPPLEMENT):
        raise SystemExit("%s is missing" % SUPPLEMENT)
    text_files.check_output_dir(out_dir)
    casing = Casing()

    # English text: the Bible and the dictionary's own English examples.
    progress("reading the World English Bible (%s) through mod2imp ..." % SWORD_MODULE)
    sentences = [tokenize(s) for s in bible_sentences(SWORD_MODULE)]
    progress("reading the dictionary freedict-deu-eng ...")
    entries = [Entry(t) for t in dictionary_entries(dict_dir, "deu-eng")]
    for e in entries:
        for _, english in e.examples:
            sentences.append(tokenize(english))
    sentences = [s for s in sentences if s]
    progress("%d entries, %d English sentences; weighting the candidates ..."
             % (len(entries), len(sentences)))
    for s in sentences:
        casing.observe(s)
    casing.finish()
    sentences = [[casing.apply(t) for t in s] for s in sentences]
    # Candidate weights per German phrase.
    cands = Candidates(casing, MAX_SOURCE_WORDS)
    add = cands.add
    sense_number = collections.Counter()

    # The dictionary names a verb's forms in some of its senses only.
    named_forms = collections.defaultdict(set)
    for e in entries:
        src = e.source_tokens()
        if "v" in e.pos and src and len(src) == 1:
            word = src[0].lower()
            named_forms[word].update(named_verb_forms(word, e.see))
    for e in entries:
        src = e.source_tokens()
        # "das Haus" as a headword is a narrow sense ("the indoors"); the
        # article and the noun translate better one by one.
        if src and len(src) == 2 and src[0].lower() in _ARTICLES:
            src = None
        if src and e.items:
            key = " ".join(src).lower()
            k = sense_number[key]
            sense_number[key] += 1
            # Earlier senses and senses with many examples are the common ones.
            sense = e.line_weight * (1 + 0.4 * min(len(e.examples), 8)) / (1 + 0.1 * k)
            for j, item in enumerate(e.items):
                w = sense * item.weight / (1 + j)
                add(src, item.tokens, w)
                if len(src) != 1:
                    continue
                word = src[0].lower()
                if "adj" in e.pos:
                    for form in adjective_forms(word):
                        add([form], item.tokens, 0.5 * w)
                if "v" in e.pos:
                    own = set(named_verb_forms(word, e.see))
                    for form, person in verb_forms(word, named_forms[word]):
                        english = " ".join(item.tokens)
                        if person == "third":
                            english = english_third_person(english)
                        # Third person forms are the common ones in text; a
                        # form named by this very sense marks a main sense.
                        # The "du" form is rare in text, the "ich" form less so.
                        if person == "third":
                            share = 0.5
                        elif form == _verb_stem(word) + "e":
                            share = 0.15
                        else:
                            share = 0.03
                        if (form, person) in named_forms[word] and (form, person) not in own:
                            share *= 0.4
                        add([form], english.split(" "), share * w)
        for german, english in e.examples:
            s, targets = example_pairs(german, english)
            for j, t in enumerate(targets):
                if s:
                    add(s, t, 1.0 / (1 + j))

    # How many German headwords the dictionary translates with each English
    # phrase: a phrase that renders many ("great", "fair") says less about
    # any one of them than one that renders few ("big", "beautiful").
    headwords = collections.defaultdict(set)
    for e in entries:
        src = e.source_tokens()
        if src and len(src) == 1:
            for item in e.items:
                headwords[tuple(casing.apply(t) for t in item.tokens)].add(src[0].lower())

    lines = cands.table_lines(sentences, headwords, read_supplement(SUPPLEMENT))
    progress("writing %s ..." % out_dir)
    text_files.make_output_dir(out_dir)
    with open(os.path.join(out_dir, "phrases.tsv"), "w", encoding="utf-8") as f:
        f.writelines(lines)
    with open(os.path.join(out_dir, "target_text.txt"), "w", encoding="utf-8") as f:
        for s in sentences:
            f.write(" ".join(s) + "\n")
    long_examples = sorted(set(
        " ".join(german.split()) for e in entries for german, _ in e.examples
        if german.rstrip()[-1:] in ".!?" and len(german.split()) > MAX_SOURCE_WORDS))
    step = max(1, len(long_examples) // SPEED_SENTENCES)
    with open(os.path.join(out_dir, "german_sentences.txt"), "w", encoding="utf-8") as f:
        for sentence in long_examples[::step][:SPEED_SENTENCES]:
            f.write(sentence + "\n")
    return len(lines), len(sentences)


def package_versions(sources=SOURCES):
    return [(name, package_version(name), use, licence) for name, use, licence in sources]


# ---------------------------------------------------------------- check mode

# Sentences the demo can translate word by word, with what we want to see.
DEMO = [
    ("das Haus ist groß", "the house is big"),
    ("der Hund ist klein", "the dog is small"),
    ("ich habe ein Buch", "I have a book"),
    ("die Katze schläft", "the cat sleeps"),
    ("wir trinken Wasser", "we drink water"),
    ("das ist gut", "that is good"),
    ("er liest ein Buch", "he reads a book"),
    ("die Frau kauft Brot", "the woman buys bread"),
    ("der Mann isst einen Apfel", "the man eats an apple"),
    ("die Kinder spielen im Garten", "the children play in the garden"),
    ("wir gehen nach Hause", "we go home"),
    ("ich trinke Kaffee", "I drink coffee"),
    ("er hat einen Hund", "he has a dog"),
    ("das Wetter ist gut", "the weather is good"),
    ("ich sehe das Haus", "I see the house"),
]


def greedy_phrases(table, words):
    """Covers the sentence left to right with the longest known phrases,
    each shown with its best translation."""
    out, i = [], 0
    while i < len(words):
        for n in range(min(MAX_SOURCE_WORDS, len(words) - i), 0, -1):
            src = " ".join(words[i:i + n])
            if src in table or n == 1:
                best = max(table.get(src, [(1.0, src)]), key=lambda pt: (pt[0], pt[1]))
                out.append("%s = %s" % (src, best[1]))
                i += n
                break
    return out


def check(out_dir):
    table = collections.defaultdict(list)
    path = os.path.join(out_dir, "phrases.tsv")
    for number, line in text_files.read_lines(path):
        fields = line.split("\t")
        try:
            table[fields[0]].append((float(fields[2]), fields[1]))
        except (IndexError, ValueError):
            raise text_files.InputError("%s:%d: want source, target and probability, "
                                        "tab-separated" % (path, number))
    failures = 0
    for german, english in DEMO:
        want = english.split(" ")
        words = german.lower().split(" ")
        print("%s  ->  wanted: %s" % (german, english))
        best = []
        for i, w in enumerate(words):
            ranked = sorted(table.get(w, []), key=lambda pt: (-pt[0], pt[1]))
            shown = ", ".join("%s %.2f" % (t, p) for p, t in ranked[:4]) or "(no entry)"
            wanted = want[i] if len(want) == len(words) else None
            rank = next((r for r, (_, t) in enumerate(ranked) if t == wanted), None)
            verdict = "" if wanted is None else (
                "  [wanted '%s' missing]" % wanted if rank is None else
                "  ['%s' is #%d]" % (wanted, rank + 1))
            if wanted is not None and rank is None:
                failures += 1
            print("   %-10s %s%s" % (w, shown, verdict))
            best.append(ranked[0][1] if ranked else w)
        print("   best words: %s" % " ".join(best))
        print("   longest phrases first: %s\n" % " | ".join(greedy_phrases(table, words)))
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("output_dir", metavar="OUTPUT_DIR",
                        help="directory (made if missing) that phrases.tsv, "
                             "target_text.txt and german_sentences.txt are written into; "
                             "with --check, the directory whose phrases.tsv is read")
    parser.add_argument("--dict-dir", default="/usr/share/dictd",
                        help="where the dictd files of dict-freedict-deu-eng are "
                             "(default: %(default)s)")
    parser.add_argument("--check", action="store_true",
                        help="write nothing: look up the demo sentences' words in "
                             "OUTPUT_DIR/phrases.tsv and print the candidates (exit status 1 "
                             "when a wanted word is missing)")
    args = parser.parse_args()
    if args.check:
        failures = check(args.output_dir)
        print("%d wanted word(s) missing" % failures)
        return 1 if failures else 0
    print("Sources:")
    for name, version, use, licence in package_versions():
        print("  %s %s: %s; licence %s" % (name, version, use, licence))
    table_lines, text_lines = build(args.dict_dir, args.output_dir)
    print("wrote %s/phrases.tsv (%d lines) and %s/target_text.txt (%d lines)"
          % (args.output_dir, table_lines, args.output_dir, text_lines))
    return 0


if __name__ == "__main__":
    sys.exit(text_files.run(main))
