#!/usr/bin/python3
"""Trains the built-in word-segmentation network on the sentences written by
make_segmenter_data.py and writes its float weights and vocabularies for
export_segmenter_model (which quantises and lays out the compiled-in model).

Usage: train_segmenter.py DATA_DIR EVAL_DIR OUT_DIR [--init MODEL_DIR]
With --init, training starts from the model in MODEL_DIR (the three files that
export-segmenter-model writes, embeddings dequantised) and keeps its
vocabularies; it then runs CONTINUE_EPOCHS epochs of CONTINUE_EPOCH_EXAMPLES
at CONTINUE_LEARNING_RATE instead of the full schedule.
Shapes are fixed by the segmenter: 15,000 bigrams (+ unknown, outside) x 16,
6,000 characters (+ space, unknown, outside) x 32, features bigrams at
i-2..i+1 and characters at i-3..i+3, hidden layers 288->256->256, two labels
(0 join, 1 split). Deterministic: fixed seed, fixed thread counts.
"""
import collections
import math
import os
import random
import struct
import sys
import time

import numpy as np
import torch

SEED = 20261214
NUM_CHARS, NUM_BIGRAMS = 6000, 15000
SPACE_C, UNK_C, OUT_C = 6000, 6001, 6002
UNK_B, OUT_B = 15000, 15001
# Torch's own threads; the matrix products run on OpenBLAS with
# OPENBLAS_NUM_THREADS=4 (see regenerate_model.sh), which is several times
# faster than Debian's reference BLAS that torch links by default.
THREADS = 1
EPOCHS = 8
BATCH = 8192
LEARNING_RATE = 3e-3
# Examples drawn (without replacement) per epoch.
EPOCH_EXAMPLES = 40000000
# Continued training (--init): a shorter run from a trained model.
CONTINUE_EPOCHS = 1
CONTINUE_EPOCH_EXAMPLES = 20000000
CONTINUE_LEARNING_RATE = 1e-3
# The last sentences of each training file are kept apart to follow
# progress; the held-out sets are only scored once, at the end.
VALIDATION_SENTENCES = 2000
LANGS = ("zh", "ja", "ko", "th")
# Training sources: generated sentences, one per language, Thai with common
# words at their running-text frequency, and real running text with silver
# boundaries (make_real_text_data.py).
SOURCES = LANGS + ("th-common", "zh-text", "ja-text", "th-text")
# How many times each source's sentences enter the pool (the real text is
# small beside the generated sentences; the generated Thai sentences twice, so
# that the compounds they keep whole hold against the real text's splits).
REPEATS = {"zh-text": 8, "ja-text": 8, "th-text": 8, "th": 2}
# Held-out sets scored at the end (EVAL_DIR/<name>.txt).
HELD_OUT = LANGS + ("th-text", "zh-text", "ja-text", "th-text2")


def read(path, limit=None):
    with open(path, encoding="utf-8") as f:
        sents = [line.split() for line in f if line.strip()]
    return sents[:limit] if limit else sents


def codepoints(text):
    return np.frombuffer(text.encode("utf-32-le"), dtype="<u4").astype(np.int64)


def pair_keys(cps):
    return cps[:-1] * 0x110000 + cps[1:]


def build_vocab(data):
    # Rank by frequency relative to the language's size so that every
    # language gets its share of both lists.
    cscore, bscore = collections.defaultdict(float), collections.defaultdict(float)
    for lang, sents in data.items():
        cps = [codepoints("".join(words)) for words in sents]
        allc = np.concatenate(cps)
        allb = np.concatenate([pair_keys(c) for c in cps if len(c) > 1])
        for values, score in ((allc, cscore), (allb, bscore)):
            keys, counts = np.unique(values, return_counts=True)
            total = float(counts.sum())
            for k, v in zip(keys.tolist(), counts.tolist()):
                if values is allc:
                    name = chr(k)
                else:
                    name = chr(k // 0x110000) + chr(k % 0x110000)
                score[name] = max(score[name], v / total)
    for c in "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.,!?-'\"()":
        cscore[c] += 1e-9
    chars = ["，"] + [c for c, _ in sorted(cscore.items(), key=lambda x: (-x[1], x[0])) if c != "，"]
    bigrams = ["中国"] + [b for b, _ in sorted(bscore.items(), key=lambda x: (-x[1], x[0])) if b != "中国"]
    chars, bigrams = chars[:NUM_CHARS], bigrams[:NUM_BIGRAMS]
    assert len(chars) == NUM_CHARS and len(bigrams) == NUM_BIGRAMS
    return chars, bigrams


class Lookup:
    """Vectorised character and pair ids."""

    def __init__(self, chars, bigrams):
        self.cid = np.full(0x110000, UNK_C, dtype=np.int64)
        for i, c in enumerate(chars):
            self.cid[ord(c)] = i
        keys = np.array([ord(b[0]) * 0x110000 + ord(b[1]) for b in bigrams], dtype=np.int64)
        self.order = np.argsort(keys)
        self.keys = keys[self.order]

    def pairs(self, keys):
        pos = np.searchsorted(self.keys, keys)
        pos = np.minimum(pos, len(self.keys) - 1)
        found = self.keys[pos] == keys
        return np.where(found, self.order[pos], UNK_B)


def examples(sents, lookup):
    """One row per character after the first of each sentence: bigram ids at
    i-2..i+1 and char ids at i-3..i+3 (outside ids past the ends); label 1
    when the character starts a word."""
    texts = ["".join(words) for words in sents]
    lengths = np.array([len(t) for t in texts], dtype=np.int64)
    cps = codepoints("".join(texts))
    n = len(cps)
    sent_start = np.repeat(np.cumsum(lengths) - lengths, lengths)
    sent_len = np.repeat(lengths, lengths)
    pos = np.arange(n, dtype=np.int64) - sent_start
    c = lookup.cid[cps]
    b = np.full(n, OUT_B, dtype=np.int64)
    if n > 1:
        b[:-1] = lookup.pairs(pair_keys(cps))
    label = np.zeros(n, dtype=np.int64)
    starts = []
    offset = 0
    for words in sents:
        for w in words:
            starts.append(offset)
            offset += len(w)
    label[np.array(starts, dtype=np.int64)] = 1
    rows = np.nonzero(pos >= 1)[0]
    cols = []
    for k in (-2, -1, 0, 1):
        p = pos[rows] + k
        ok = (p >= 0) & (p < sent_len[rows] - 1)
        cols.append(np.where(ok, b[np.clip(rows + k, 0, n - 1)], OUT_B))
    for k in range(-3, 4):
        p = pos[rows] + k
        ok = (p >= 0) & (p < sent_len[rows])
        cols.append(np.where(ok, c[np.clip(rows + k, 0, n - 1)], OUT_C))
    return np.stack(cols, 1).astype(np.int32), label[rows]


def load_model(model_dir, net):
    """Loads the vocabularies and weights of an exported model into `net`;
    returns (chars, bigrams)."""
    def vocabulary(name):
        with open(os.path.join(model_dir, name), "rb") as f:
            return [e.decode("utf-8") for e in f.read().split(b"\0") if e]

    chars, bigrams = vocabulary("segmenter_chars.bin"), vocabulary("segmenter_bigrams.bin")
    assert len(chars) == NUM_CHARS and len(bigrams) == NUM_BIGRAMS
    with open(os.path.join(model_dir, "segmenter_model.bin"), "rb") as f:
        data = f.read()
    pos = 0

    def take(dtype, n):
        nonlocal pos
        values = np.frombuffer(data, dtype=dtype, count=n, offset=pos)
        pos += values.nbytes
        return values

    rows, cols = take("<i4", 2), take("<i4", 2)
    embeddings = []
    for r, c in zip(rows.tolist(), cols.tolist()):
        scales = (take("<u2", r).astype(np.uint32) << 16).view(np.float32)
        weights = take(np.uint8, r * c).reshape(r, c).astype(np.float32) - 128
        embeddings.append(weights * scales[:, None])
    hidden_rows, hidden_cols = take("<i4", 2).tolist(), take("<i4", 2).tolist()
    hidden = [take("<f4", hidden_rows[i] * hidden_cols[i]).reshape(hidden_rows[i], hidden_cols[i])
              for i in range(2)]
    take("<i4", 2)
    biases = [take("<f4", hidden_cols[i]) for i in range(2)]
    softmax_rows, softmax_cols = take("<i4", 2).tolist()
    softmax = take("<f4", softmax_rows * softmax_cols).reshape(softmax_rows, softmax_cols)
    take("<i4", 1)
    softmax_bias = take("<f4", softmax_cols)
    with torch.no_grad():
        for param, value in ((net.eb.weight, embeddings[0]), (net.ec.weight, embeddings[1]),
                             (net.h0.weight, hidden[0].T), (net.h0.bias, biases[0]),
                             (net.h1.weight, hidden[1].T), (net.h1.bias, biases[1]),
                             (net.out.weight, softmax.T), (net.out.bias, softmax_bias)):
            assert tuple(param.shape) == value.shape, (param.shape, value.shape)
            param.copy_(torch.from_numpy(np.array(value, dtype=np.float32)))
    return chars, bigrams


def write_outputs(out_dir, chars, bigrams, net):
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, "chars.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(chars) + "\n")
    with open(os.path.join(out_dir, "bigrams.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(bigrams) + "\n")
    # Float32 little-endian, in this order: bigram embeddings, char
    # embeddings, hidden weights 0 (288 x 256, one row per input), bias 0,
    # hidden weights 1 (256 x 256), bias 1, output weights (256 x 2), bias.
    parts = [net.eb.weight, net.ec.weight, net.h0.weight.t(), net.h0.bias,
             net.h1.weight.t(), net.h1.bias, net.out.weight.t(), net.out.bias]
    with open(os.path.join(out_dir, "weights.f32"), "wb") as f:
        for p in parts:
            f.write(p.detach().contiguous().numpy().astype("<f4").tobytes())



class Net(torch.nn.Module):
    def __init__(self):
        super().__init__()
        self.eb = torch.nn.Embedding(NUM_BIGRAMS + 2, 16)
        self.ec = torch.nn.Embedding(NUM_CHARS + 3, 32)
        self.h0 = torch.nn.Linear(288, 256)
        self.h1 = torch.nn.Linear(256, 256)
        self.out = torch.nn.Linear(256, 2)

    def forward(self, x):
        b = self.eb(x[:, :4]).reshape(x.shape[0], 64)
        c = self.ec(x[:, 4:]).reshape(x.shape[0], 224)
        h = torch.relu(self.h0(torch.cat([b, c], 1)))
        h = torch.relu(self.h1(h))
        return self.out(h)


def f1(net, x, y):
    with torch.no_grad():
        pred = torch.cat([net(torch.from_numpy(x[i:i + 65536]).long()).argmax(1)
                          for i in range(0, len(x), 65536)]).numpy()
    tp = int(((pred == 1) & (y == 1)).sum())
    p = tp / max(1, int((pred == 1).sum()))
    r = tp / max(1, int((y == 1).sum()))
    return 2 * p * r / max(1e-9, p + r)


def main():
    if len(sys.argv) == 2 and sys.argv[1] in ("-h", "--help"):
        print(__doc__)
        sys.exit(0)
    if len(sys.argv) not in (4, 6) or (len(sys.argv) == 6 and sys.argv[4] != "--init"):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    data_dir, eval_dir, out_dir = sys.argv[1:4]
    init = sys.argv[5] if len(sys.argv) == 6 else None
    random.seed(SEED)
    np.random.seed(SEED)
    torch.manual_seed(SEED)
    torch.set_num_threads(THREADS)
    data, validation = {}, {}
    for l in SOURCES:
        sents = read(os.path.join(data_dir, "train.%s.txt" % l))
        data[l], validation[l] = sents[:-VALIDATION_SENTENCES], sents[-VALIDATION_SENTENCES:]
    net = Net()
    if init:
        chars, bigrams = load_model(init, net)
        epochs, epoch_examples, learning_rate = (CONTINUE_EPOCHS, CONTINUE_EPOCH_EXAMPLES,
                                                 CONTINUE_LEARNING_RATE)
    else:
        chars, bigrams = build_vocab(data)
        epochs, epoch_examples, learning_rate = EPOCHS, EPOCH_EXAMPLES, LEARNING_RATE
    lookup = Lookup(chars, bigrams)
    xs, ys = zip(*(examples(data[l] * REPEATS.get(l, 1), lookup) for l in SOURCES))
    for l, y in zip(SOURCES, ys):
        print("examples", l, len(y), file=sys.stderr, flush=True)
    x, y = np.concatenate(xs), np.concatenate(ys)
    del xs, ys, data
    checks = {l: examples(validation[l], lookup) for l in SOURCES}
    if init:
        print("start (float weights)", " ".join("%s=%.4f" % (l, f1(net, *checks[l]))
                                                for l in SOURCES), file=sys.stderr, flush=True)
    opt = torch.optim.Adam(net.parameters(), lr=learning_rate)
    per_epoch = min(epoch_examples, len(y))
    steps = epochs * ((per_epoch + BATCH - 1) // BATCH)
    # Cosine decay over the whole run, per step.
    sched = torch.optim.lr_scheduler.LambdaLR(
        opt, lambda step: 0.5 * (1 + math.cos(math.pi * min(step, steps) / steps)))
    loss_fn = torch.nn.CrossEntropyLoss()
    xt, yt = torch.from_numpy(x), torch.from_numpy(y)
    unk = torch.tensor([UNK_B] * 4 + [UNK_C] * 7)
    gen = torch.Generator().manual_seed(SEED)
    for epoch in range(epochs):
        perm = torch.randperm(len(yt), generator=gen)[:per_epoch]
        total = 0.0
        for s in range(0, len(perm), BATCH):
            idx = perm[s:s + BATCH]
            xb = xt[idx].long()
            # Teach the unknown ids: replace a few in-vocabulary ids.
            drop = (torch.rand(xb.shape, generator=gen) < 0.02) & (xb != OUT_B) & (xb != OUT_C)
            drop[:, :4] &= xb[:, :4] != UNK_B
            xb = torch.where(drop, unk.expand_as(xb), xb)
            opt.zero_grad()
            loss = loss_fn(net(xb), yt[idx])
            loss.backward()
            opt.step()
            sched.step()
            total += float(loss) * len(idx)
            if (s // BATCH) % 500 == 0:
                print("  step", s // BATCH, "loss %.4f" % float(loss), time.strftime("%H:%M:%S"),
                      file=sys.stderr, flush=True)
        print("epoch", epoch, "loss %.4f" % (total / len(perm)), "validation",
              " ".join("%s=%.4f" % (l, f1(net, *checks[l])) for l in SOURCES),
              file=sys.stderr, flush=True)
        # Written after every epoch, so a shortened run still leaves a model.
        write_outputs(out_dir, chars, bigrams, net)
    evals = {l: examples(read(os.path.join(eval_dir, "%s.txt" % l)), lookup) for l in HELD_OUT}
    print("held-out (float weights)",
          " ".join("%s=%.4f" % (l, f1(net, *evals[l])) for l in HELD_OUT), file=sys.stderr,
          flush=True)


if __name__ == "__main__":
    main()
