#!/usr/bin/python3
"""Builds the Japanese->English phrase table of the dictionary builder.

Reads the Japanese-English dictionary shipped by the Debian package edict
(/usr/share/edict/edict, EUC-JP, one headword and reading per line) and the
hand-written table jpn_eng_function_words.tsv beside this script, and writes
OUTPUT_DIR/phrases.tsv: "japanese phrase<TAB>english phrase<TAB>probability"
lines, probabilities normalised per Japanese phrase, sorted.

The English language model is the German pair's English text
(make_deu_eng.py writes it as target_text.txt); this script reads it to
spell English words as that text does and to rank common English words
first, so both directions' targets use the same tokens.

  make_jpn_eng.py --english-text TARGET_TEXT OUTPUT_DIR

The output depends only on the input files: no sampling, sorted output.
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
from make_deu_eng import package_versions, read_supplement  # noqa: E402
from make_freedict_pair import Casing, phrase_counts, tokenize  # noqa: E402
import text_files  # noqa: E402

SOURCES = [
    ("edict", "Japanese-English dictionary EDICT, JMdict-derived (phrase table)",
     "EDRDG General Dictionary Licence, Creative Commons Attribution-ShareAlike 3.0"),
]
EDICT = "/usr/share/edict/edict"
HERE = os.path.dirname(os.path.abspath(__file__))
SUPPLEMENT = os.path.join(HERE, "jpn_eng_function_words.tsv")

MAX_SOURCE_CHARS = 9
MAX_TARGET_WORDS = 4
MAX_CANDIDATES = 8
FAN_IN_EXPONENT = 0.5

# ---------------------------------------------------------------- entries

_LINE_RE = re.compile(r"^(\S+)(?: \[(\S+)\])? /(.*)/$")
# Leading "(...)" groups of a gloss: part of speech, sense number, labels.
_TAGS_RE = re.compile(r"^\s*\(([^()]*)\)\s*")
_PARENS_RE = re.compile(r"\([^()]*\)|\{[^{}]*\}")
# Japanese words only: kana, the prolonged sound mark, kanji and the
# iteration mark.
_JAPANESE_RE = re.compile(r"^[\u3041-\u3096\u30a1-\u30fa\u30fc\u4e00-\u9fff\u3005]+$")
# Labels that mark rare, old or coarse senses.
_RARE_LABELS = {"arch", "obs", "obsc", "rare", "derog", "vulg", "sl", "X", "poet", "male-sl",
                "joc", "ksb:", "ktb:", "kyb:", "osb:", "hob:", "thb:", "tsb:", "kyu:", "rkb:",
                "nab:", "tsug:", "chn", "Buddh", "Shinto", "MA", "sumo", "shogi", "baseb",
                "mahj", "comp", "ling", "math", "med", "physics", "chem", "law", "biol",
                "bot", "zool", "geol", "astron", "anat", "archit", "econ", "finc", "engr",
                "gram", "music", "food", "sports", "mil", "geom", "mahj", "abbr"}
_SENSE_RE = re.compile(r"^\d+$")
_NOUN_RE = re.compile(r"(^|,)(n|pn|n-t)(,|$)")
_CASE_PARTICLES = ("は", "が", "を")


class Entry:
    """One headword with its reading and senses. A gloss field starts a new
    sense when it carries a sense number "(2)" (or is the first field); the
    "(...)" groups before the number are the part of speech, those after it
    labels of the sense."""

    def __init__(self, line):
        m = _LINE_RE.match(line)
        self.headword = None
        if not m:
            return
        self.headword, self.reading = m.group(1), m.group(2)
        self.common = False
        self.usually_kana = False
        self.senses = []  # [(pos, rare, [gloss, ...])]
        pos = ""
        for field in m.group(3).split("/"):
            if field == "(P)":
                self.common = True
                continue
            if field.startswith("EntL"):
                continue
            tags = []
            while True:
                t = _TAGS_RE.match(field)
                if not t:
                    break
                tags.extend(x.strip() for x in t.group(1).split(","))
                field = field[t.end():]
            numbered = any(_SENSE_RE.match(x) for x in tags)
            if numbered or not self.senses:
                before = tags[:next((i for i, x in enumerate(tags) if _SENSE_RE.match(x)),
                                    len(tags))]
                tag_pos = ",".join(x for x in before if x not in _RARE_LABELS and
                                   x not in ("uk", "P"))
                pos = tag_pos or pos
                rare = any(x in _RARE_LABELS for x in tags)
                if "uk" in tags and not self.senses:
                    self.usually_kana = True
                self.senses.append((pos, rare, []))
            self.senses[-1][2].append(field.strip())


def edict_entries(path):
    if not os.access(path, os.R_OK):
        raise text_files.InputError("cannot read %s (package edict)" % path)
    for number, line in text_files.read_lines(path, encoding="euc_jp"):
        if number == 1:  # the header
            continue
        if number % 50000 == 0:
            print("  %d dictionary lines" % number, flush=True)
        e = Entry(line)
        if e.headword:
            yield e


def clean_gloss(gloss, pos):
    """The English tokens of a gloss, or None when it is no translation."""
    text = gloss
    while True:  # nested groups: "dog (Canis (lupus) familiaris)"
        stripped = _PARENS_RE.sub(" ", text)
        if stripped == text:
            break
        text = stripped
    text = text.strip()
    if not text or any(c in text for c in ";\"[]") or "..." in text or "e.g." in text:
        return None
    low = text.lower()
    if low.startswith(("indicates ", "used ", "expresses ", "counter for", "marker",
                       "particle", "suffix", "prefix", "honorific", "see ", "abbr")):
        return None
    classes = pos.split(",")
    # A noun that takes する (勉強, "n,vs": study, to study) has noun glosses;
    # "to" marks its verb ones.
    suru_noun = "vs" in classes and any(c in ("n", "pn") or c.startswith("n-")
                                        for c in classes)
    if suru_noun:
        if low.startswith("to "):
            text = text[3:]
    elif pos.startswith("v") or ",v" in pos:
        if low.startswith("to "):
            text = text[3:]
        elif not low.startswith("be "):
            return None
    tokens = tokenize(text)
    if not tokens or len(tokens) > MAX_TARGET_WORDS:
        return None
    if not all(re.match(r"^[A-Za-z][A-Za-z'\-]*$|^[0-9]+$", t) for t in tokens):
        return None
    return tokens


# ---------------------------------------------------------------- verb forms

# Polite forms of a dictionary verb by its conjugation class. The stem that
# -ます attaches to and the -て form, from the last kana.
_GODAN_I = {"v5k": "き", "v5k-s": "き", "v5g": "ぎ", "v5s": "し", "v5t": "ち", "v5n": "に",
            "v5b": "び", "v5m": "み", "v5r": "り", "v5u": "い"}
_GODAN_TE = {"v5k": "いて", "v5k-s": "って", "v5g": "いで", "v5s": "して", "v5t": "って",
             "v5n": "んで", "v5b": "んで", "v5m": "んで", "v5r": "って", "v5u": "って"}
# The polite endings after the stem, with the English words put before the
# verb's gloss. The politeness itself has no English word: 食べます is "eat".
POLITE_ENDINGS = (
    ("ます", ()),
    ("ません", ("do", "not")),
    ("ました", ("did",)),
    ("ませんでした", ("did", "not")),
    ("ましょう", ("let's",)),
)


def verb_stems(word, pos):
    """(-masu stem, -te form) of a verb, or None: ichidan (v1), godan (v5),
    来る (vk), する and its compounds (vs-i, vs-s), and a noun that takes
    する (vs: 勉強 -> 勉強し, 勉強して)."""
    classes = pos.split(",")
    if "v1" in classes and word.endswith("る") and len(word) > 1:
        return word[:-1], word[:-1] + "て"
    for c in classes:
        if c in _GODAN_I and len(word) > 1:
            return word[:-1] + _GODAN_I[c], word[:-1] + _GODAN_TE[c]
    if "vk" in classes and word.endswith(("来る", "くる")):
        stem = word[:-2] + ("来" if word.endswith("来る") else "き")
        return stem, stem + "て"
    if ("vs-i" in classes or "vs-s" in classes) and word.endswith("する"):
        return word[:-2] + "し", word[:-2] + "して"
    if "vs" in classes and not word.endswith("る"):
        return word + "し", word + "して"
    return None


def polite_forms(word, pos):
    """(form, English words before the gloss) pairs: the polite present,
    negative, past, past negative and "let's" forms, the ongoing -ています
    (read as the present) and the request -てください ("please")."""
    stems = verb_stems(word, pos)
    if stems is None:
        return []
    stem, te = stems
    return ([(stem + ending, english) for ending, english in POLITE_ENDINGS] +
            [(te + "います", ()), (te + "ください", ("please",))])


# ---------------------------------------------------------------- table

def read_english(path):
    if not os.access(path, os.R_OK):
        raise text_files.InputError("cannot read the English text %s (make it with "
                                    "tools/dict_data/make_deu_eng.py)" % path)
    return [line.split() for _, line in text_files.read_lines(path) if line.strip()]


def build(edict_path, english_path, out_dir):
    text_files.check_output_dir(out_dir)
    print("reading the English text %s ..." % english_path, flush=True)
    sentences = read_english(english_path)
    casing = Casing()
    for s in sentences:
        casing.observe(s)
    casing.finish()

    print("reading %s ..." % edict_path, flush=True)
    cands = collections.defaultdict(collections.Counter)
    headwords = collections.defaultdict(set)

    def add(src, tgt, weight):
        if not _JAPANESE_RE.match(src) or len(src) > MAX_SOURCE_CHARS:
            return
        # Words the English text knows are spelled as it writes them; others
        # keep the dictionary's spelling (mostly proper nouns: Tokyo).
        tgt = tuple(casing.apply(t) if t.lower() in casing.forms else t for t in tgt)
        cands[src][tgt] += weight
        headwords[tgt].add(src)

    for e in edict_entries(edict_path):
        # Common words weigh more; a kana-only headword stands for itself,
        # and a word usually written in kana also for its reading.
        entry_weight = 2.0 if e.common else 1.0
        forms = [e.headword]
        if e.reading and e.usually_kana:
            forms.append(e.reading)
        for k, (pos, rare, glosses) in enumerate(e.senses):
            # Prefix, suffix and counter senses (本 as "this", 家 as "-ist")
            # are no translation of the word standing alone.
            affix = pos and all(p in ("pref", "suf", "ctr", "n-pref", "n-suf")
                                for p in pos.split(","))
            sense = (entry_weight * (0.1 if rare else 1.0) * (0.05 if affix else 1.0) /
                     (1 + 0.5 * k))
            for j, gloss in enumerate(glosses):
                tokens = clean_gloss(gloss, pos)
                if tokens is None:
                    continue
                w = sense / (1 + j)
                for form in forms:
                    add(form, tokens, w)
                    # The case particles は, が and を have no English word
                    # of their own: a common noun or pronoun with one of
                    # them translates as the word alone.
                    if e.common and k == 0 and _NOUN_RE.search(pos):
                        for particle in _CASE_PARTICLES:
                            add(form + particle, tokens, 0.5 * w)
                    # Verbs, and the common nouns that take する (勉強します).
                    if e.common or not _NOUN_RE.search(pos):
                        for verb_form, before in polite_forms(form, pos):
                            add(verb_form, list(before) + tokens, 0.5 * w)

    print("ranking %d Japanese phrases ..." % len(cands), flush=True)
    counts = phrase_counts(sentences, cands, MAX_TARGET_WORDS)

    supplement = read_supplement(SUPPLEMENT)
    lines = []
    for src in sorted(set(cands) | set(supplement)):
        if src in supplement:
            scored = {tuple(t.split(" ")): w for t, w in supplement[src].items()}
        else:
            scored = {}
            for tgt, w in cands[src].items():
                prior = (1 + counts[tgt]) ** 0.35
                fan_in = (1 + len(headwords[tgt])) ** FAN_IN_EXPONENT
                scored[tgt] = w * prior / fan_in
        best = sorted(scored.items(), key=lambda kv: (-kv[1], kv[0]))[:MAX_CANDIDATES]
        total = sum(w for _, w in best)
        for tgt, w in best:
            lines.append("%s\t%s\t%.6g" % (src, " ".join(tgt), w / total))
    text_files.make_output_dir(out_dir)
    with open(os.path.join(out_dir, "phrases.tsv"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return len(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--english-text", required=True,
                        help="the English text of the language model (target_text.txt "
                             "written by make_deu_eng.py)")
    parser.add_argument("--edict", default=EDICT,
                        help="the EDICT file, EUC-JP (default %(default)s)")
    parser.add_argument("output_dir", metavar="OUTPUT_DIR",
                        help="directory (made if missing) that phrases.tsv is written into")
    args = parser.parse_args()
    print("Sources:")
    for name, version, use, licence in package_versions(SOURCES):
        print("  %s %s: %s; licence %s" % (name, version, use, licence))
    table_lines = build(args.edict, args.english_text, args.output_dir)
    print("wrote %s/phrases.tsv (%d lines)" % (args.output_dir, table_lines))
    return 0


if __name__ == "__main__":
    sys.exit(text_files.run(main))
