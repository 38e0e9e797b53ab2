#!/usr/bin/python3
"""Trains the built-in word-segmentation network on the sentences written by
make_segmenter_data.py and writes its float weights and vocabularies for
export_segmenter_model (which quantises and lays out the compiled-in model).

Usage: train_segmenter.py DATA_DIR EVAL_DIR OUT_DIR
Shapes are fixed by the segmenter: 15,000 bigrams (+ unknown, outside) x 16,
6,000 characters (+ space, unknown, outside) x 32, features bigrams at
i-2..i+1 and characters at i-3..i+3, hidden layers 288->256->256, two labels
(0 join, 1 split). Deterministic: fixed seed, fixed thread count.
"""
import collections
import os
import random
import struct
import sys

import numpy as np
import torch

SEED = 20261214
NUM_CHARS, NUM_BIGRAMS = 6000, 15000
SPACE_C, UNK_C, OUT_C = 6000, 6001, 6002
UNK_B, OUT_B = 15000, 15001
EPOCHS = 3
BATCH = 4096
# Examples drawn (without replacement) per epoch, and sentences read per
# language: enough for the lexicon, small enough to train on a few cores.
EPOCH_EXAMPLES = 2000000
MAX_SENTENCES = 45000
LANGS = ("zh", "ja", "ko", "th")


def read(path):
    with open(path, encoding="utf-8") as f:
        return [line.split() for line in f if line.strip()][:MAX_SENTENCES]


def build_vocab(data):
    # Rank by frequency relative to the language's size so that every
    # language gets its share of both lists.
    cscore, bscore = collections.defaultdict(float), collections.defaultdict(float)
    for lang, sents in data.items():
        cc, bc = collections.Counter(), collections.Counter()
        for words in sents:
            text = "".join(words)
            cc.update(text)
            bc.update(text[i:i + 2] for i in range(len(text) - 1))
        ct, bt = sum(cc.values()), sum(bc.values())
        for k, v in cc.items():
            cscore[k] = max(cscore[k], v / ct)
        for k, v in bc.items():
            bscore[k] = max(bscore[k], v / bt)
    for c in "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.,!?-'\"()":
        cscore[c] += 1e-9
    chars = ["，"] + [c for c, _ in sorted(cscore.items(), key=lambda x: (-x[1], x[0])) if c != "，"]
    bigrams = ["中国"] + [b for b, _ in sorted(bscore.items(), key=lambda x: (-x[1], x[0])) if b != "中国"]
    chars, bigrams = chars[:NUM_CHARS], bigrams[:NUM_BIGRAMS]
    assert len(chars) == NUM_CHARS and len(bigrams) == NUM_BIGRAMS
    return chars, bigrams


def examples(sents, cid, bid):
    feats, labels = [], []
    for words in sents:
        text = "".join(words)
        n = len(text)
        starts = set()
        pos = 0
        for w in words:
            starts.add(pos)
            pos += len(w)
        c = [cid.get(ch, UNK_C) for ch in text]
        b = [bid.get(text[j:j + 2], UNK_B) for j in range(n - 1)]
        for i in range(1, n):
            row = [b[j] if 0 <= j < n - 1 else OUT_B for j in (i - 2, i - 1, i, i + 1)]
            row += [c[j] if 0 <= j < n else OUT_C for j in range(i - 3, i + 4)]
            feats.append(row)
            labels.append(1 if i in starts else 0)
    return np.array(feats, dtype=np.int64), np.array(labels, dtype=np.int64)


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
        pred = net(torch.from_numpy(x)).argmax(1).numpy()
    tp = int(((pred == 1) & (y == 1)).sum())
    p = tp / max(1, int((pred == 1).sum()))
    r = tp / max(1, int((y == 1).sum()))
    return 2 * p * r / max(1e-9, p + r)


def main():
    data_dir, eval_dir, out_dir = sys.argv[1:4]
    random.seed(SEED)
    np.random.seed(SEED)
    torch.manual_seed(SEED)
    torch.set_num_threads(3)
    data = {l: read(os.path.join(data_dir, "train.%s.txt" % l)) for l in LANGS}
    chars, bigrams = build_vocab(data)
    cid = {c: i for i, c in enumerate(chars)}
    bid = {b: i for i, b in enumerate(bigrams)}
    xs, ys = zip(*(examples(data[l], cid, bid) for l in LANGS))
    x, y = np.concatenate(xs), np.concatenate(ys)
    evals = {l: examples(read(os.path.join(eval_dir, "%s.txt" % l)), cid, bid) for l in LANGS}
    print("examples", len(y), file=sys.stderr, flush=True)
    net = Net()
    opt = torch.optim.Adam(net.parameters(), lr=3e-3)
    sched = torch.optim.lr_scheduler.StepLR(opt, step_size=1, gamma=0.5)
    loss_fn = torch.nn.CrossEntropyLoss()
    xt, yt = torch.from_numpy(x), torch.from_numpy(y)
    unk = torch.tensor([UNK_B] * 4 + [UNK_C] * 7)
    gen = torch.Generator().manual_seed(SEED)
    for epoch in range(EPOCHS):
        perm = torch.randperm(len(yt), generator=gen)[:EPOCH_EXAMPLES]
        total = 0.0
        for s in range(0, len(perm), BATCH):
            idx = perm[s:s + BATCH]
            xb = xt[idx]
            # Teach the unknown ids: replace a few in-vocabulary ids.
            drop = (torch.rand(xb.shape, generator=gen) < 0.02) & (xb != OUT_B) & (xb != OUT_C)
            drop[:, :4] &= xb[:, :4] != UNK_B
            xb = torch.where(drop, unk.expand_as(xb), xb)
            opt.zero_grad()
            loss = loss_fn(net(xb), yt[idx])
            loss.backward()
            opt.step()
            total += float(loss) * len(idx)
            if (s // BATCH) % 200 == 0:
                print("  step", s // BATCH, "loss %.4f" % float(loss), file=sys.stderr, flush=True)
        sched.step()
        print("epoch", epoch, "loss %.4f" % (total / len(perm)),
              " ".join("%s=%.4f" % (l, f1(net, *evals[l])) for l in LANGS),
              file=sys.stderr, flush=True)
        # Written after every epoch, so a shortened run still leaves a model.
        write_outputs(out_dir, chars, bigrams, net)


if __name__ == "__main__":
    main()
