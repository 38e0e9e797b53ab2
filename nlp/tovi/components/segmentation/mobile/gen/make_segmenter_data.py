#!/usr/bin/python3
"""Builds training and held-out evaluation sentences for the word segmenter.

Sources are word lists that Debian packages install (see SOURCES below; the
package versions are read from dpkg and written to PROVENANCE). Sentences are
synthesised by sampling words by frequency (or by a cost-derived weight), so
every boundary is exact. Evaluation sentences come from a generator seeded
apart from the training one, and any evaluation sentence is removed from the
training set.

Usage: make_segmenter_data.py OUT_DIR EVAL_DIR
Reads OUT_DIR/train.th-text.txt (make_real_text_data.py). Writes
OUT_DIR/train.<lang>.txt, OUT_DIR/train.th-common.txt (Thai with common words
at their frequency in that real text) and EVAL_DIR/<lang>.txt: one sentence
per line, words separated by one ASCII space.
"""
import collections
import glob
import math
import os
import random
import subprocess
import sys
import unicodedata

TRAIN_SEED = 20261214
EVAL_SEED = 9127
TRAIN_SENTENCES = {"zh": 300000, "ja": 200000, "ko": 200000, "th": 400000}
# Thai sentences in which common words come at their frequency in running
# text (train.th-common.txt, training only).
TH_COMMON_SENTENCES = 150000
TH_COMMON_SHARE = 0.5
EVAL_SENTENCES = 400

SOURCES = {
    "zh": ("python3-jieba", "Expat", "/usr/lib/python3/dist-packages/jieba/dict.txt"),
    "ja": ("mecab-ipadic", "BSD-3-Clause-with-ICOT-term (see the package copyright file)",
           "/usr/share/mecab/dic/ipadic/*.csv"),
    "ko": ("hunspell-ko", "MPL-1.1 or GPL-2+ or LGPL-2.1+; word data CC-BY-SA-4.0 and GPL-3+ (see the package copyright file)",
           "/usr/share/hunspell/ko_KR.dic"),
    "th": ("hunspell-th", "LGPL (th_TH files; see the package copyright file)", "/usr/share/hunspell/th_TH.dic"),
}


def package_version(pkg):
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", pkg],
                         capture_output=True, text=True)
    return out.stdout.strip() or "unknown"


def load_zh():
    words, weights = [], []
    with open(SOURCES["zh"][2], encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) < 2 or not parts[1].isdigit():
                continue
            w = parts[0]
            if any(c.isascii() for c in w):
                continue
            words.append(w)
            weights.append(float(parts[1]))
    return words, weights


def load_ja():
    best = {}
    for path in sorted(glob.glob(SOURCES["ja"][2])):
        with open(path, encoding="euc-jp", errors="ignore") as f:
            for line in f:
                parts = line.rstrip("\n").split(",")
                if len(parts) < 5:
                    continue
                w = parts[0]
                if not w or any(c.isascii() for c in w):
                    continue
                try:
                    cost = int(parts[3])
                except ValueError:
                    continue
                if parts[4] == "記号":
                    continue
                best[w] = min(cost, best.get(w, 1 << 30))
    words = sorted(best)
    # Lower cost means more frequent; the scale keeps function words common
    # without letting them swamp the lexicon.
    weights = [math.exp(-max(best[w], 0) / 1000.0) for w in words]
    return words, weights


def hangul_only(w):
    return all(0xAC00 <= ord(c) <= 0xD7A3 for c in w)


def load_ko():
    words, weights, nouns = [], [], []
    with open(SOURCES["ko"][2], encoding="utf-8") as f:
        next(f)
        for line in f:
            w, _, flags = line.strip().partition("/")
            # The list stores syllables as conjoining jamo.
            w = unicodedata.normalize("NFC", w)
            if not w or not hangul_only(w):
                continue
            words.append(w)
            weights.append(1.0 / len(w))
            nouns.append(flags == "10")
    return words, weights, nouns


def load_th():
    words, weights = [], []
    with open(SOURCES["th"][2], encoding="utf-8", errors="ignore") as f:
        next(f)
        for line in f:
            w = line.strip().split("/")[0]
            if not w or not all(0x0E00 <= ord(c) <= 0x0E7F for c in w):
                continue
            words.append(w)
            weights.append(1.0 / (len(w) ** 1.5))
    return words, weights


# The common-word Thai stream weights hunspell-th words by their counts in
# the real Thai training text (OUT_DIR/train.th-text.txt, written first by
# make_real_text_data.py from packages that are neither reserved nor held out).
TH_TEXT = "train.th-text.txt"


def thai_text_counts(lexicon, out_dir):
    counts = collections.Counter()
    with open(os.path.join(out_dir, TH_TEXT), encoding="utf-8") as f:
        for line in f:
            counts.update(w for w in line.split() if w in lexicon)
    return counts


class MixedSampler:
    """Draws from `common` with probability `share`, else from `rest`."""

    def __init__(self, common, rest, share, rng):
        self.common, self.rest, self.share, self.rng = common, rest, share, rng

    def draw(self, k):
        return [(self.common if self.rng.random() < self.share else self.rest).draw(1)[0]
                for _ in range(k)]


JA_PARTICLES = ["は", "が", "を", "に", "で", "と", "の", "も", "へ", "から", "まで", "より",
                "です", "ます", "した", "する", "て", "た"]
KO_PARTICLES = ["은", "는", "이", "가", "을", "를", "에", "의", "로", "으로", "에서",
                "와", "과", "도", "만", "에게", "까지", "부터", "하고", "이다"]


class Sampler:
    def __init__(self, words, weights, rng):
        self.words = words
        total = 0.0
        self.cum = []
        for x in weights:
            total += x
            self.cum.append(total)
        self.rng = rng

    def draw(self, k):
        return self.rng.choices(self.words, cum_weights=self.cum, k=k)


def number(rng):
    return str(rng.randint(0, 2030))


def sentence(lang, sampler, rng, nouns_set):
    n = rng.randint(4, 18)
    words = sampler.draw(n)
    out = []
    for w in words:
        if lang == "ko" and w in nouns_set and rng.random() < 0.6:
            w = w + rng.choice(KO_PARTICLES)
        out.append(w)
        if lang == "ja" and rng.random() < 0.45:
            out.append(rng.choice(JA_PARTICLES))
        r = rng.random()
        if lang in ("zh", "ja"):
            if r < 0.08:
                out.append("，" if lang == "zh" else "、")
            elif r < 0.10:
                out.append(number(rng))
    if lang in ("zh", "ja"):
        out.append("。")
    return out


def main():
    out_dir, eval_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    os.makedirs(eval_dir, exist_ok=True)
    prov = ["# Segmenter data sources (synthetic sentences sampled from word lists)",
            "# language\tpackage\tversion\tlicence\tfile"]
    for lang in ("zh", "ja", "ko", "th"):
        pkg, lic, path = SOURCES[lang]
        prov.append("\t".join([lang, pkg, package_version(pkg), lic, path]))
        nouns_set = set()
        if lang == "zh":
            words, weights = load_zh()
        elif lang == "ja":
            words, weights = load_ja()
        elif lang == "ko":
            words, weights, nouns = load_ko()
            nouns_set = {w for w, n in zip(words, nouns) if n}
        else:
            words, weights = load_th()
        eval_rng = random.Random(EVAL_SEED + hash_lang(lang))
        eval_sampler = Sampler(words, weights, eval_rng)
        held = []
        seen = set()
        while len(held) < EVAL_SENTENCES:
            s = " ".join(sentence(lang, eval_sampler, eval_rng, nouns_set))
            if s not in seen:
                seen.add(s)
                held.append(s)
        train_rng = random.Random(TRAIN_SEED + hash_lang(lang))
        train_sampler = Sampler(words, weights, train_rng)
        with open(os.path.join(out_dir, "train.%s.txt" % lang), "w", encoding="utf-8") as f:
            count = 0
            while count < TRAIN_SENTENCES[lang]:
                s = " ".join(sentence(lang, train_sampler, train_rng, nouns_set))
                if s in seen:
                    continue
                f.write(s + "\n")
                count += 1
        with open(os.path.join(eval_dir, "%s.txt" % lang), "w", encoding="utf-8") as f:
            f.write("\n".join(held) + "\n")
        print(lang, len(words), "words", file=sys.stderr)
        if lang == "th":
            counts = thai_text_counts(set(words), out_dir)
            common_rng = random.Random(TRAIN_SEED + 4)
            common = sorted(counts)
            sampler = MixedSampler(Sampler(common, [counts[w] for w in common], common_rng),
                                   Sampler(words, weights, common_rng), TH_COMMON_SHARE,
                                   common_rng)
            with open(os.path.join(out_dir, "train.th-common.txt"), "w", encoding="utf-8") as f:
                count = 0
                while count < TH_COMMON_SENTENCES:
                    s = " ".join(sentence(lang, sampler, common_rng, nouns_set))
                    if s in seen:
                        continue
                    f.write(s + "\n")
                    count += 1
            prov.append("# th-common (training only): hunspell-th words weighted by their counts "
                        "in the real Thai training text (train.th-text, see PROVENANCE.text)")
            print("th-common", len(common), "words,", sum(counts.values()), "tokens",
                  file=sys.stderr)
    with open(os.path.join(eval_dir, "PROVENANCE"), "w", encoding="utf-8") as f:
        f.write("\n".join(prov) + "\n")
        f.write("# Held-out sets: %d sentences per language, generator seed %d + "
                "language index, removed from training (training seed %d).\n"
                % (EVAL_SENTENCES, EVAL_SEED, TRAIN_SEED))
        f.write("# Produced by nlp/tovi/components/segmentation/mobile/gen/"
                "make_segmenter_data.py\n")


def hash_lang(lang):
    return {"zh": 0, "ja": 1, "ko": 2, "th": 3}[lang]


if __name__ == "__main__":
    main()
