#!/usr/bin/env python3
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
"""

import argparse
import collections
import gzip
import os
import re
import subprocess
import sys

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

# ---------------------------------------------------------------- tokens

# Curly quotes and dashes become their plain forms so that both sides agree.
_CHAR_MAP = str.maketrans({
    "\u2019": "'", "\u2018": "'", "\u201c": '"', "\u201d": '"', "\u201e": '"',
    "\u2014": " - ", "\u2013": " - ", "\u00a0": " ", "\u2026": " ... ",
})
# A word: letters/digits, with inner apostrophes, hyphens or dots between
# letters ("don't", "out-of-home", "U.S"); anything else is one token a char.
_TOKEN_RE = re.compile(r"\w+(?:['\-]\w+)*|\.\.\.|[^\w\s]")


def tokenize(text):
    return _TOKEN_RE.findall(text.translate(_CHAR_MAP))


class Casing:
    """Chooses one spelling per word: the form the English text uses most
    often where the case carries meaning (not at the start of a sentence)."""

    def __init__(self):
        self.forms = collections.defaultdict(collections.Counter)

    def observe(self, tokens):
        for i, t in enumerate(tokens):
            if i == 0 or tokens[i - 1] in ('.', '!', '?', '"', ':', '(', '-'):
                continue
            if t[0].isalpha():
                self.forms[t.lower()][t] += 1

    def finish(self):
        self.best = {}
        for low, forms in self.forms.items():
            form, _ = min(forms.items(), key=lambda kv: (-kv[1], kv[0]))
            if form != low:
                self.best[low] = form

    def apply(self, token):
        low = token.lower()
        if low in self.best:
            return self.best[low]
        # Unseen words keep acronyms ("USA") and otherwise go lower-case.
        if len(token) > 1 and token.isupper():
            return token
        return low


# ---------------------------------------------------------------- English text

_NOTE_RE = re.compile(r"<note\b.*?</note>|<title\b.*?</title>", re.S)
_INLINE_TAG_RE = re.compile(r"</?(?:w|q|hi|seg|transChange|divineName|name|foreign)\b[^>]*>")
_TAG_RE = re.compile(r"<[^>]*>")
_SENTENCE_END_RE = re.compile(r'(?<=[.!?])["\')]*\s+(?=["(\']*[A-Z])')


def bible_sentences():
    """Yields the verses of the Bible module as plain-text sentences."""
    try:
        out = subprocess.run(["mod2imp", SWORD_MODULE], check=True, stdout=subprocess.PIPE)
    except (OSError, subprocess.CalledProcessError) as e:
        raise SystemExit("cannot read the Bible module %s through mod2imp (packages "
                         "sword-text-web and libsword-utils): %s" % (SWORD_MODULE, e))
    for line in out.stdout.decode("utf-8").split("\n"):
        if not line or line.startswith("$$$"):
            continue
        text = _NOTE_RE.sub(" ", line)
        text = _INLINE_TAG_RE.sub("", text)
        text = _TAG_RE.sub(" ", text)
        text = " ".join(text.split())
        for sentence in _SENTENCE_END_RE.split(text):
            if sentence:
                yield sentence


# ---------------------------------------------------------------- dictionary

_B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


def _b64_number(text):
    value = 0
    for c in text:
        value = value * 64 + _B64.index(c)
    return value


def dictionary_entries(dict_dir):
    """Yields the text of each entry of the dictionary, in file order."""
    index = os.path.join(dict_dir, "freedict-deu-eng.index")
    if not os.path.exists(index):
        raise SystemExit("%s is missing: install the package dict-freedict-deu-eng" % index)
    with gzip.open(os.path.join(dict_dir, "freedict-deu-eng.dict.dz"), "rb") as f:
        data = f.read()
    spans = set()
    with open(index, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 3 and fields[0].strip() and not fields[0].startswith("00"):
                spans.add((_b64_number(fields[1]), _b64_number(fields[2])))
    for offset, length in sorted(spans):
        yield data[offset:offset + length].decode("utf-8", "replace")


# Labels that make a translation unlikely in ordinary text, and their weight.
_ITEM_LABEL_WEIGHT = {
    "[obs.]": 0.05, "[archaic]": 0.05, "[alt]": 0.05, "[old]": 0.1, "[dated]": 0.2,
    "[rare]": 0.2, "[poet.]": 0.2, "[slang]": 0.3, "[vulg.]": 0.2, "[pej.]": 0.3,
    "[formal]": 0.5, "[coll.]": 0.6, "[humor.]": 0.3, "[lit.]": 0.5,
}
_COMMON_LABELS = {"[Br.]", "[Am.]", "[coll.]", "[ugs.]", "[fig.]", "[übtr.]", "[formal]",
                  "[geh.]", "[Dt.]", "[Ös.]", "[Schw.]"}
_LABEL_RE = re.compile(r"\[[^\]]*\]")
_DROP_RE = re.compile(r"<[^>]*>|\[[^\]]*\]|\([^)]*\)|\{[^}]*\}")
_GERMAN_PLACEHOLDERS = {"etw.", "jdn.", "jdm.", "jds.", "jd.", "etw", "jdn", "jdm"}
_ENGLISH_PLACEHOLDERS = {"sth.", "sb.", "sth", "sb", "sb.'s", "sth.'s", "sb's", "sth's"}


_QUOTES = {'"', "'"}


def _codable(word):
    """A built dictionary codes ASCII and at most 128 further characters in
    one byte each; the table keeps to ASCII and Latin letters and signs
    (U+00A0 to U+017F), which the German and English words need."""
    return all(ord(c) < 0x80 and c.isprintable() or
               0xA0 <= ord(c) <= 0x17F and c.isprintable() for c in word)
_ARTICLES = {"der", "die", "das", "den", "dem", "des", "ein", "eine", "einen", "einem",
             "einer", "eines"}


def split_outside_parens(text, sep=","):
    parts, depth, cur = [], 0, []
    for c in text:
        if c in "([{<":
            depth += 1
        elif c in ")]}>" and depth:
            depth -= 1
        if c == sep and depth == 0:
            parts.append("".join(cur))
            cur = []
        else:
            cur.append(c)
    parts.append("".join(cur))
    return parts


def clean_phrase(text, placeholders):
    """Drops remarks, labels and placeholder words; keeps the first of
    slash alternatives. Returns tokens, or None when nothing usable is left."""
    if "…" in text or "..." in text or "=" in text:
        return None
    if re.search(r"\./", text):
        text = text.split("/")[0]         # "play at sth./being sth./doing sth."
    text = _DROP_RE.sub(" ", text)
    if any(c in text for c in "()[]{}<>;|"):
        return None
    words = []
    for w in text.split():
        if w.lower() in placeholders:
            continue
        if "/" in w:
            w = w.split("/")[0]
            if not w:
                return None
        words.append(w)
    tokens = tokenize(" ".join(words))
    while tokens and tokens[0] in _QUOTES:
        tokens.pop(0)
    while tokens and tokens[-1] in _QUOTES:
        tokens.pop()
    if not tokens or not any(t[0].isalpha() for t in tokens):
        return None
    return tokens


Item = collections.namedtuple("Item", "tokens weight")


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
            # Labels in front of the first item hold for the whole sense.
            prefix = re.match(r"(\s*\[[^\]]*\])*", line).group(0)
            labels = _LABEL_RE.findall(prefix)
            special = [l for l in labels if l not in _COMMON_LABELS]
            if special:
                self.line_weight *= 0.6
            for l in labels:
                self.line_weight *= _ITEM_LABEL_WEIGHT.get(l, 1.0)
            body = line[len(prefix):]
            for raw in split_outside_parens(body):
                weight = 1.0
                for l in _LABEL_RE.findall(raw):
                    weight *= _ITEM_LABEL_WEIGHT.get(l, 1.0)
                # What follows the grammar tag is an abbreviation and its
                # pronunciation: "street <n>St,  /ˌɛstˈeː/".
                m = re.match(r"([^<]*<[^>]*>)[^\[]*(.*)$", raw)
                if m:
                    raw = m.group(1) + " " + m.group(2)
                tokens = clean_phrase(raw, _ENGLISH_PLACEHOLDERS)
                if tokens:
                    self.items.append(Item(tokens, weight))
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
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 3:
                raise SystemExit("%s:%d: want 3 tab-separated fields" % (path, number))
            table[fields[0]][fields[1]] = float(fields[2])
    return table


def phrase_counts(sentences, cands, max_words):
    """How often each candidate target phrase (a tuple of tokens) of `cands`
    (source -> Counter of targets) occurs in the tokenised sentences."""
    wanted = set(t for c in cands.values() for t in c)
    counts = collections.Counter()
    for s in sentences:
        for i in range(len(s)):
            for n in range(1, min(max_words, len(s) - i) + 1):
                g = tuple(s[i:i + n])
                if g in wanted:
                    counts[g] += 1
    return counts


def build(dict_dir, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    casing = Casing()

    # English text: the Bible and the dictionary's own English examples.
    sentences = [tokenize(s) for s in bible_sentences()]
    entries = [Entry(t) for t in dictionary_entries(dict_dir)]
    for e in entries:
        for _, english in e.examples:
            sentences.append(tokenize(english))
    sentences = [s for s in sentences if s]
    for s in sentences:
        casing.observe(s)
    casing.finish()
    sentences = [[casing.apply(t) for t in s] for s in sentences]
    # Candidate weights per German phrase.
    cands = collections.defaultdict(collections.Counter)
    sense_number = collections.Counter()

    def add(src, tgt, weight):
        if len(src) > MAX_SOURCE_WORDS or len(tgt) > MAX_TARGET_WORDS:
            return
        if not all(_codable(w) for w in src) or not all(_codable(w) for w in tgt):
            return
        tgt = tuple(casing.apply(t) for t in tgt)
        cands[" ".join(src).lower()][tgt] += weight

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

    # How common each English phrase is in the English text.
    counts = phrase_counts(sentences, cands, MAX_TARGET_WORDS)

    # How many German headwords the dictionary translates with each English
    # phrase: a phrase that renders many ("great", "fair") says less about
    # any one of them than one that renders few ("big", "beautiful").
    headwords = collections.defaultdict(set)
    for e in entries:
        src = e.source_tokens()
        if src and len(src) == 1:
            for item in e.items:
                headwords[tuple(casing.apply(t) for t in item.tokens)].add(src[0].lower())

    def prior(tgt):
        return (1 + counts[tgt]) ** 0.35 / (1 + len(headwords.get(tgt, ()))) ** FAN_IN_EXPONENT

    supplement = read_supplement(SUPPLEMENT)
    lines = []
    for src in sorted(set(cands) | set(supplement)):
        if src in supplement:
            ranked = [(tuple(casing.apply(t) for t in tgt.split(" ")), w)
                      for tgt, w in supplement[src].items()]
        else:
            ranked = [(tgt, w * prior(tgt)) for tgt, w in cands[src].items()]
        ranked = sorted(ranked, key=lambda kv: (-kv[1], kv[0]))[:MAX_CANDIDATES]
        total = sum(w for _, w in ranked)
        for tgt, w in ranked:
            p = max(w / total, 1e-6)
            lines.append("%s\t%s\t%.6g\n" % (src, " ".join(tgt), p))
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
    rows = []
    for name, use, licence in sources:
        try:
            version = subprocess.run(
                ["dpkg-query", "-W", "-f=${Version}", name], check=True,
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()
        except (OSError, subprocess.CalledProcessError):
            version = "not installed"
        rows.append((name, version, use, licence))
    return rows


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
    with open(os.path.join(out_dir, "phrases.tsv"), encoding="utf-8") as f:
        for line in f:
            src, tgt, p = line.rstrip("\n").split("\t")
            table[src].append((float(p), tgt))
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
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("output_dir")
    parser.add_argument("--dict-dir", default="/usr/share/dictd")
    parser.add_argument("--check", action="store_true",
                        help="look up the demo sentences in OUTPUT_DIR/phrases.tsv")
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
    sys.exit(main())
