#!/usr/bin/python3
"""Builds the dictionary builder's input for any pair that Debian ships as a
FreeDict dictionary (package dict-freedict-XXX-YYY, dictd format in
/usr/share/dictd/freedict-XXX-YYY.{index,dict.dz}), plus target-language
text. Writes into OUTPUT_DIR:

  phrases.tsv      "source phrase<TAB>target phrase<TAB>probability" lines,
                   probabilities normalised per source phrase, sorted; the
                   source side is written as text (the builder preprocesses
                   it), the target side tokenised;
  target_text.txt  tokenised target-language sentences for the language
                   model: the given text and the dictionary's own examples;
  SOURCES.txt      the packages read, their versions and licences.

  make_freedict_pair.py --dict fra-eng --sword-module engWEB2015eb OUT
  make_freedict_pair.py --dict fra-eng --target-text english.txt OUT

Entries: a headword line ("word /pronunciation/ <grammar>"), then one line
of comma-separated translations or numbered senses ("1. a, b"), examples
('"source" - target'), "see:" references and notes. Remarks, labels and
placeholders (sth., sb.) are dropped. Weight of a candidate = sense weight
x 1/(position in its line) x label weight x (1 + count of the target
phrase in the text)^0.35 / (1 + number of headwords it translates)^0.5;
the 12 best per source phrase are kept. The output depends only on the
inputs: no sampling, sorted output.

make_deu_eng.py builds German-English with this script's pieces and rules
of its own (inflected forms, a table of function words).

Python 3 standard library only; the SWORD text needs mod2imp from
libsword-utils.

Exit status: 0 written, 1 a missing package or a bad input file (one line
on standard error naming the file, and the line where one is to blame),
2 bad command line.
"""

import argparse
import collections
import gzip
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import text_files  # noqa: E402

MAX_SOURCE_WORDS = 6
MAX_TARGET_WORDS = 8
MAX_CANDIDATES = 12
FAN_IN_EXPONENT = 0.5
TARGET_PLACEHOLDERS = {"sth.", "sb.", "sth", "sb", "sb.'s", "sth.'s", "sb's", "sth's"}


def progress(note):
    print(note, flush=True)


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


# ---------------------------------------------------------------- text

_NOTE_RE = re.compile(r"<note\b.*?</note>|<title\b.*?</title>", re.S)
_INLINE_TAG_RE = re.compile(r"</?(?:w|q|hi|seg|transChange|divineName|name|foreign)\b[^>]*>")
_TAG_RE = re.compile(r"<[^>]*>")
_SENTENCE_END_RE = re.compile(r'(?<=[.!?])["\')]*\s+(?=["(\']*[A-Z])')


def check_sword(module):
    """Ends the run with what to install when mod2imp or the module is
    missing."""
    if shutil.which("mod2imp") is None:
        raise SystemExit("mod2imp is missing: install the package libsword-utils")
    conf_dir = "/usr/share/sword/mods.d"
    if os.path.isdir(conf_dir) and not any(
            name.lower() == module.lower() + ".conf" for name in os.listdir(conf_dir)):
        raise SystemExit("the SWORD module %s is not installed (%s has no %s.conf; the "
                         "package sword-text-web holds engWEB2015eb)" % (module, conf_dir, module))


def bible_sentences(module):
    """Yields the verses of a SWORD Bible module as plain-text sentences."""
    try:
        out = subprocess.run(["mod2imp", module], check=True, stdout=subprocess.PIPE)
    except (OSError, subprocess.CalledProcessError) as e:
        raise SystemExit("cannot read the Bible module %s through mod2imp (packages "
                         "sword-text-web and libsword-utils): %s" % (module, e))
    try:
        verses = out.stdout.decode("utf-8")
    except UnicodeDecodeError as e:
        raise text_files.InputError(
            "the Bible module %s: mod2imp wrote bytes that are not UTF-8 (line %d)"
            % (module, out.stdout.count(b"\n", 0, e.start) + 1))
    for line in verses.split("\n"):
        if not line or line.startswith("$$$"):
            continue
        text = _NOTE_RE.sub(" ", line)
        text = _INLINE_TAG_RE.sub("", text)
        text = _TAG_RE.sub(" ", text)
        text = " ".join(text.split())
        for sentence in _SENTENCE_END_RE.split(text):
            if sentence:
                yield sentence


def text_sentences(path):
    """Yields the sentences of a plain UTF-8 text: its lines, split after
    sentence ends. Bytes that are not UTF-8 end the run with PATH:LINE."""
    for _, line in text_files.read_lines(path):
        line = " ".join(line.split())
        for sentence in _SENTENCE_END_RE.split(line):
            if sentence:
                yield sentence


# ---------------------------------------------------------------- dictionary

_B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


def _b64_number(text):
    value = 0
    for c in text:
        value = value * 64 + _B64.index(c)
    return value


def dictionary_paths(dict_dir, name):
    """The index and data files of freedict-<name>, e.g. name "fra-eng"."""
    base = os.path.join(dict_dir, "freedict-%s" % name)
    return base + ".index", base + ".dict.dz"


def check_dictionary(dict_dir, name):
    """Ends the run with what to install when the dictionary is missing."""
    for path in dictionary_paths(dict_dir, name):
        if not os.path.exists(path):
            raise SystemExit("%s is missing: install the package dict-freedict-%s "
                             "(apt-get install dict-freedict-%s)" % (path, name, name))


def dictionary_entries(dict_dir, name):
    """Yields the text of each entry of the dictionary, in file order."""
    check_dictionary(dict_dir, name)
    index, data_path = dictionary_paths(dict_dir, name)
    with gzip.open(data_path, "rb") as f:
        data = f.read()
    spans = set()
    for number, line in text_files.read_lines(index):
        fields = line.split("\t")
        if len(fields) == 3 and fields[0].strip() and not fields[0].startswith("00"):
            try:
                spans.add((_b64_number(fields[1]), _b64_number(fields[2])))
            except ValueError:
                raise text_files.InputError("%s:%d: offset or length is not in dictd's base64"
                                            % (index, number))
    for offset, length in sorted(spans):
        try:
            yield data[offset:offset + length].decode("utf-8")
        except UnicodeDecodeError as e:
            raise text_files.InputError(
                "%s: the entry at byte %d is not valid UTF-8 (byte 0x%02X at byte %d)"
                % (data_path, offset, e.object[e.start], offset + e.start))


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


def codable(word):
    """A built dictionary codes ASCII and at most 128 further characters in
    one byte each; the table keeps to ASCII and Latin letters and signs
    (U+00A0 to U+017F), which Western European languages need."""
    return all(ord(c) < 0x80 and c.isprintable() or
               0xA0 <= ord(c) <= 0x17F and c.isprintable() for c in word)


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


def clean_text(text, placeholders):
    """Drops remarks, labels and placeholder words; keeps the first of
    slash alternatives. Returns the words left (untokenised), or None when
    nothing usable is left."""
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
    return words or None


def clean_phrase(text, placeholders):
    """clean_text, tokenised, without enclosing quotes; None when no word
    with a letter is left."""
    words = clean_text(text, placeholders)
    if not words:
        return None
    tokens = tokenize(" ".join(words))
    while tokens and tokens[0] in _QUOTES:
        tokens.pop(0)
    while tokens and tokens[-1] in _QUOTES:
        tokens.pop()
    if not tokens or not any(t[0].isalpha() for t in tokens):
        return None
    return tokens


_QUOTES = {'"', "'"}


Item = collections.namedtuple("Item", "tokens weight")


def parse_sense_line(line, placeholders=TARGET_PLACEHOLDERS):
    """One line of translations: (items in the listed order, line weight).
    Labels in front of the first item hold for the whole line."""
    line_weight = 1.0
    prefix = re.match(r"(\s*\[[^\]]*\])*", line).group(0)
    labels = _LABEL_RE.findall(prefix)
    if [l for l in labels if l not in _COMMON_LABELS]:
        line_weight *= 0.6
    for l in labels:
        line_weight *= _ITEM_LABEL_WEIGHT.get(l, 1.0)
    items = []
    for raw in split_outside_parens(line[len(prefix):]):
        weight = 1.0
        for l in _LABEL_RE.findall(raw):
            weight *= _ITEM_LABEL_WEIGHT.get(l, 1.0)
        # What follows the grammar tag is an abbreviation and its
        # pronunciation: "street <n>St,  /ˌɛstˈeː/".
        m = re.match(r"([^<]*<[^>]*>)[^\[]*(.*)$", raw)
        if m:
            raw = m.group(1) + " " + m.group(2)
        tokens = clean_phrase(raw, placeholders)
        if tokens:
            items.append(Item(tokens, weight))
    return items, line_weight


_SENSE_NUMBER_RE = re.compile(r"^\s*\d+\.\s+")
_EXAMPLE_RE = re.compile(r'"(.*)"\s+-\s+(.*)$')


class Entry:
    """One entry: a headword with its senses (lists of translation items),
    examples and references."""

    def __init__(self, text):
        lines = text.split("\n")
        head = lines[0]
        m = re.search(r"<([^<>]*)>\s*$", head)
        self.pos = set(p.strip() for p in m.group(1).split(",")) if m else set()
        self.headword = re.split(r" /| <", head)[0].strip()
        self.senses = []     # (items, line weight) per sense
        self.examples = []   # (source, target) pairs
        self.see = []
        for line in lines[1:]:
            s = line.strip()
            if not s:
                continue
            if s.startswith('"'):
                m = _EXAMPLE_RE.match(s)
                if m:
                    self.examples.append((m.group(1), m.group(2)))
            elif s.startswith("see:"):
                self.see.extend(re.findall(r"\{([^}]*)\}", s))
            elif re.match(r"^[A-Z][a-z]+:", s):
                continue          # "Synonyms: ...", "Note: ..."
            else:
                items, weight = parse_sense_line(_SENSE_NUMBER_RE.sub("", line))
                if items:
                    self.senses.append((items, weight))

    def source_words(self):
        """The headword as text: the builder preprocesses source phrases."""
        return clean_text(self.headword, ())


def example_pair(source, target):
    """(source words, [target tokens...]) of an example."""
    src = clean_text(source, ())
    if not src:
        return None, []
    alternatives = [target] if source.rstrip()[-1:] in ".!?" else split_outside_parens(target)
    return src, [t for t in (clean_phrase(a, TARGET_PLACEHOLDERS) for a in alternatives) if t]


# ---------------------------------------------------------------- table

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


class Candidates:
    """Weighted target phrases per source phrase, and the table made of
    them."""

    def __init__(self, casing, max_source_words=MAX_SOURCE_WORDS):
        self.casing = casing
        self.max_source_words = max_source_words
        self.weights = collections.defaultdict(collections.Counter)

    def add(self, src, tgt, weight):
        """src: source words, tgt: target tokens."""
        if len(src) > self.max_source_words or len(tgt) > MAX_TARGET_WORDS:
            return
        if not all(codable(w) for w in src) or not all(codable(w) for w in tgt):
            return
        tgt = tuple(self.casing.apply(t) for t in tgt)
        self.weights[" ".join(src).lower()][tgt] += weight

    def table_lines(self, sentences, headwords, fixed=None):
        """The table's lines. `headwords` maps a target phrase (tuple) to the
        source headwords it translates; `fixed` maps a source phrase to
        {target text: weight} that replaces its candidates."""
        fixed = fixed or {}
        counts = phrase_counts(sentences, self.weights, MAX_TARGET_WORDS)

        def prior(tgt):
            return (1 + counts[tgt]) ** 0.35 / (1 + len(headwords.get(tgt, ()))) ** FAN_IN_EXPONENT

        lines = []
        for src in sorted(set(self.weights) | set(fixed)):
            if src in fixed:
                ranked = [(tuple(self.casing.apply(t) for t in tgt.split(" ")), w)
                          for tgt, w in fixed[src].items()]
            else:
                ranked = [(tgt, w * prior(tgt)) for tgt, w in self.weights[src].items()]
            ranked = sorted(ranked, key=lambda kv: (-kv[1], kv[0]))[:MAX_CANDIDATES]
            total = sum(w for _, w in ranked)
            for tgt, w in ranked:
                p = max(w / total, 1e-6)
                lines.append("%s\t%s\t%.6g\n" % (src, " ".join(tgt), p))
        return lines


def write_lines(path, lines):
    with open(path, "w", encoding="utf-8") as f:
        f.writelines(lines)


def package_version(name):
    try:
        return subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], check=True,
                              stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL).stdout.decode()
    except (OSError, subprocess.CalledProcessError):
        return "not installed"


def build(dict_name, dict_dir, sword_module, text_paths, out_dir):
    """Writes phrases.tsv, target_text.txt and SOURCES.txt; returns the
    numbers of table lines and sentences."""
    check_dictionary(dict_dir, dict_name)
    for path in text_paths:
        text_files.check_regular_file(path)
        if not os.access(path, os.R_OK):
            raise SystemExit("cannot read the target text %s" % path)
    text_files.check_output_dir(out_dir)
    sentences = []
    if sword_module:
        check_sword(sword_module)
        progress("reading the SWORD module %s ..." % sword_module)
        sentences.extend(tokenize(s) for s in bible_sentences(sword_module))
    for path in text_paths:
        progress("reading %s ..." % path)
        sentences.extend(tokenize(s) for s in text_sentences(path))
    progress("reading the dictionary freedict-%s ..." % dict_name)
    entries = [Entry(t) for t in dictionary_entries(dict_dir, dict_name)]
    for e in entries:
        sentences.extend(tokenize(target) for _, target in e.examples)
    sentences = [s for s in sentences if s]
    progress("%d entries, %d target sentences; weighting the candidates ..."
             % (len(entries), len(sentences)))
    casing = Casing()
    for s in sentences:
        casing.observe(s)
    casing.finish()
    sentences = [[casing.apply(t) for t in s] for s in sentences]

    cands = Candidates(casing)
    sense_number = collections.Counter()
    headwords = collections.defaultdict(set)
    for e in entries:
        src = e.source_words()
        if src:
            key = " ".join(src).lower()
            for k, (items, line_weight) in enumerate(e.senses):
                sense = line_weight / (1 + 0.3 * (sense_number[key] + k))
                for j, item in enumerate(items):
                    cands.add(src, item.tokens, sense * item.weight / (1 + j))
                    if len(src) == 1:
                        headwords[tuple(casing.apply(t) for t in item.tokens)].add(key)
            sense_number[key] += len(e.senses)
        for source, target in e.examples:
            s, targets = example_pair(source, target)
            for j, t in enumerate(targets):
                cands.add(s, t, 1.0 / (1 + j))
    lines = cands.table_lines(sentences, headwords)
    progress("writing %s ..." % out_dir)
    text_files.make_output_dir(out_dir)
    write_lines(os.path.join(out_dir, "phrases.tsv"), lines)
    write_lines(os.path.join(out_dir, "target_text.txt"), [" ".join(s) + "\n" for s in sentences])
    package = "dict-freedict-" + dict_name
    sources = ["%s %s: dictionary (phrase table); licence in /usr/share/doc/%s/copyright\n"
               % (package, package_version(package), package)]
    if sword_module:
        sources.append("SWORD module %s (sword-text-* package) through mod2imp "
                       "(libsword-utils %s): target text\n"
                       % (sword_module, package_version("libsword-utils")))
    sources.extend("%s: target text\n" % p for p in text_paths)
    write_lines(os.path.join(out_dir, "SOURCES.txt"), sources)
    return len(lines), len(sentences)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("output_dir", metavar="OUTPUT_DIR",
                        help="directory that phrases.tsv, target_text.txt and SOURCES.txt are "
                             "written into (made if missing; files in it are replaced)")
    parser.add_argument("--dict", required=True, metavar="XXX-YYY",
                        help="the FreeDict pair, e.g. fra-eng (package dict-freedict-fra-eng)")
    parser.add_argument("--dict-dir", default="/usr/share/dictd",
                        help="where the dictd files are (default: %(default)s)")
    parser.add_argument("--target-text", action="append", default=[], metavar="FILE",
                        help="plain UTF-8 target-language text, one or more sentences a "
                             "line (repeatable; a byte-order mark is skipped, other bytes "
                             "that are not UTF-8 end the run with FILE:LINE)")
    parser.add_argument("--sword-module", metavar="NAME",
                        help="a SWORD Bible module read through mod2imp, e.g. engWEB2015eb "
                             "(packages sword-text-web and libsword-utils)")
    args = parser.parse_args()
    if not args.target_text and not args.sword_module:
        parser.error("give target-language text: --target-text FILE or --sword-module NAME")
    table_lines, text_lines = build(args.dict, args.dict_dir, args.sword_module,
                                    args.target_text, args.output_dir)
    print("wrote %s/phrases.tsv (%d lines) and %s/target_text.txt (%d lines)"
          % (args.output_dir, table_lines, args.output_dir, text_lines))
    return 0


if __name__ == "__main__":
    sys.exit(text_files.run(main))
