#!/usr/bin/python3
"""Generates the compiled-in British-to-American spelling list.

Source: Debian's `scowl` package (Spell Checker Oriented Word Lists), the
word lists /usr/share/dict/scowl/british-words.N and american-words.N for the
size levels up to --level (default 50). british-words.N holds the words that
only British spelling uses at level N, american-words.N those that only
American spelling uses and english-words.N those all varieties share (the
latter serve as American targets too, e.g. programme -> program). A British word is paired with an American word when
one spelling rule below turns it into that American word (one rule applied
at one place, or two rules at two places, e.g. colourise -> colorize); the
pairs of a short hand-written table of irregular spellings are added when
both words are in the lists. Only lower-case ASCII words of 3 to 20 letters
are kept; a British word that pairs with several American words is left out.

Output: nlp/preproc/internal/british_to_american_spellings.cc, one
"british<TAB>american" line per pair in byte order after a comment block.
The output is deterministic (no randomness is involved).

    gen_british_to_american_spellings.py [--level N] [--check]

--check compares the generated text with the committed file instead of
writing it (exit status 1 on a difference).
"""

import argparse
import os
import re
import subprocess
import sys

SCOWL_DIR = "/usr/share/dict/scowl"
LEVELS = [10, 20, 35, 40, 50, 55, 60, 70, 80, 95]
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUTPUT = os.path.join(ROOT, "nlp/preproc/internal/british_to_american_spellings.cc")

# (name, British piece, American piece), tried at every place in the word.
RULES = [
    ("is>iz", "is", "iz"),
    ("our>or", "our", "or"),
    ("ll>l", "ll", "l"),
    ("ae>e", "ae", "e"),
    ("oe>e", "oe", "e"),
    ("re>er", "re", "er"),
    ("ys>yz", "ys", "yz"),
    ("ence>ense", "ence", "ense"),
    ("mme>m", "mme", "m"),
    ("ogue>og", "ogue", "og"),
]

# Irregular pairs, and pairs whose British form is also a word shared by all
# varieties (analyses, the plural of analysis); kept when both spellings are
# in the lists.
IRREGULAR = [
    ("acknowledgement", "acknowledgment"),
    ("acknowledgements", "acknowledgments"),
    ("adaptor", "adapter"),
    ("adaptors", "adapters"),
    ("aeroplane", "airplane"),
    ("aeroplanes", "airplanes"),
    ("ageing", "aging"),
    ("aluminium", "aluminum"),
    ("analyses", "analyzes"),
    ("cheque", "check"),
    ("cheques", "checks"),
    ("grey", "gray"),
    ("greyer", "grayer"),
    ("greyest", "grayest"),
    ("greyish", "grayish"),
    ("greyness", "grayness"),
    ("judgement", "judgment"),
    ("judgements", "judgments"),
    ("kerb", "curb"),
    ("kerbs", "curbs"),
    ("mould", "mold"),
    ("moulds", "molds"),
    ("mouldy", "moldy"),
    ("moult", "molt"),
    ("plough", "plow"),
    ("ploughs", "plows"),
    ("ploughed", "plowed"),
    ("ploughing", "plowing"),
    ("pyjamas", "pajamas"),
    ("sceptic", "skeptic"),
    ("sceptical", "skeptical"),
    ("scepticism", "skepticism"),
    ("sceptics", "skeptics"),
    ("smoulder", "smolder"),
    ("tyre", "tire"),
    ("tyres", "tires"),
    ("worshipped", "worshiped"),
    ("worshipper", "worshiper"),
    ("worshippers", "worshipers"),
    ("worshipping", "worshiping"),
]

WORD = re.compile(r"^[a-z]{3,20}$")


# Pairs that are always kept: the British form is listed only as a variant
# (kilogramme) or the American one only as a rarer variant (esthete).
ALWAYS = [
    ("aesthete", "esthete"),
    ("kilogramme", "kilogram"),
]


def read_words(kind, level):
    words = set()
    for n in LEVELS:
        if n > level:
            break
        with open(os.path.join(SCOWL_DIR, "%s-words.%d" % (kind, n)), "rb") as f:
            for raw in f:
                word = raw.decode("latin-1").strip()
                if WORD.match(word):
                    words.add(word)
    return words


def apply_once(word, rule):
    _, british, american = rule
    out = []
    start = word.find(british)
    while start >= 0:
        tail = word[start + len(british):]
        # A final -ae/-oe, -oes, -oed is a Latin plural or an inflection
        # (patinae, mantoes, snowshoed), never the ae/oe digraph.
        if british not in ("ae", "oe") or tail not in ("", "s", "d"):
            out.append(word[:start] + american + tail)
        start = word.find(british, start + 1)
    return out


def candidates(word):
    """(american form, rule name) for one or two rule applications."""
    found = []
    for rule in RULES:
        for once in apply_once(word, rule):
            found.append((once, rule[0]))
            for second in RULES:
                for twice in apply_once(once, second):
                    found.append((twice, rule[0] + "+" + second[0]))
    return found


def package_version():
    try:
        return subprocess.run(["dpkg-query", "-W", "-f=${Version}", "scowl"],
                              capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def build_pairs(level):
    british = read_words("british", level)
    shared = read_words("english", level)
    american = read_words("american", level)
    # Targets may also be spellings that every variety shares (programme ->
    # program); the British word itself must be British-only.
    american |= shared
    pairs = {}
    counts = {}
    for word in sorted(british):
        matches = sorted({form for form, _ in candidates(word) if form in american})
        if len(matches) == 1:
            pairs[word] = matches[0]
            name = next(n for f, n in candidates(word) if f == matches[0]).split("+")[0]
            counts[name] = counts.get(name, 0) + 1
    for b, a in IRREGULAR:
        if (b in british or b in shared) and a in american and b not in pairs:
            pairs[b] = a
            counts["irregular"] = counts.get("irregular", 0) + 1
    for b, a in ALWAYS:
        if b not in pairs:
            pairs[b] = a
            counts["irregular"] = counts.get("irregular", 0) + 1
    return pairs, counts


def render(level, pairs, counts):
    lines = [
        "",
        "# Generated by tools/b2a_spellings/gen_british_to_american_spellings.py; do not edit.",
        "# List of British to American spelling variants.",
        "# Source: Debian package scowl %s (SCOWL word lists british-words and" % package_version(),
        "# american-words, size levels up to %d)." % level,
        "# Licence: SCOWL's permissive licence (copyright Kevin Atkinson and others:",
        "# use, copy, modify, distribute and sell with the copyright and permission",
        "# notice kept; see /usr/share/doc/scowl/copyright).",
        "# Pairs by rule: " + ", ".join("%s %d" % (k, counts[k]) for k in sorted(counts)) + ".",
        "# Format: british<TAB>american, one pair per line.",
    ]
    lines += ["%s\t%s" % (b, pairs[b]) for b in sorted(pairs)]
    text = "\n".join(lines) + "\n"
    chunks = []
    # Raw string pieces stay well below compilers' string-literal limits.
    body = text.split("\n")
    for i in range(0, len(body), 400):
        piece = "\n".join(body[i:i + 400])
        if i + 400 < len(body):
            piece += "\n"
        chunks.append('R"B2A(%s)B2A"' % piece)
    return (
        "// Generated by tools/b2a_spellings/gen_british_to_american_spellings.py\n"
        "// from Debian's scowl word lists; do not edit.\n"
        '#include "nlp/preproc/internal/british_to_american_spellings.h"\n\n'
        "namespace nlp {\n\n"
        "const char kBritishToAmericanSpellings[] =\n    "
        + "\n    ".join(chunks)
        + ";\n\n}  // namespace nlp\n"
    )


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--level", type=int, default=50, choices=LEVELS)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    pairs, counts = build_pairs(args.level)
    out = render(args.level, pairs, counts)
    if args.check:
        with open(OUTPUT, encoding="utf-8") as f:
            if f.read() != out:
                print("%s is stale; regenerate it" % OUTPUT, file=sys.stderr)
                return 1
        return 0
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write(out)
    print("%d pairs: %s" % (len(pairs), counts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
