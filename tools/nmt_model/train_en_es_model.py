#!/usr/bin/python3
"""Trains the small English-to-Spanish neural model and writes its artefacts.

The corpus is generated here: cardinal numbers, dates and short templated
phrases, rendered in both languages by the tables below (our own text, under
the project's licence; no outside data), written with or without a capital
first letter and a final ".", "?" or "!", and trained on in the form the
library feeds the model (lower case, the marks as words of their own). Word
pieces are learned on each side by byte-pair merges with the begin-of-word
mark; the source side is written as a serialised word-piece model. The
network is the library's: a backward and a forward LSTM layer 0 and a
forward layer 1 over the reversed source with "</s>" appended, a two-layer
decoder with input feeding into both layers and additive attention queried
by decoder layer 0; bias-free gates in the order candidate, input, forget,
output; c and m clipped to the embedding range [-1, 1]. The last epochs
train with fake quantisation.

The float weights go to the C++ exporter (built from
nlp/lexmora/vesk/nmt_decoder/testing/export_nmt_model.cc), which quantises
them with the library's quantisation helpers into a model image. The image
is read back and the held-out sentences are decoded greedily by a numpy
replica of the quantised network (integer products, the same gate
approximations, float32 throughout), recording the outputs and the smallest
top-two logit margin per sentence and the most attended source piece of
every output piece.

Usage (needs python3-torch and python3-numpy; fixed seeds, one thread):
  nice /usr/bin/python3 tools/nmt_model/train_en_es_model.py \
      --exporter build/asan/nlp/lexmora/vesk/nmt_decoder/export_nmt_model \
      --out nlp/lexmora/vesk/nmt_decoder/data/en_es_small
Training takes about 6 minutes on one core. With --from_weights F the
training is skipped and the float weights in F (as written to --weights)
are exported and decoded again; the outputs are byte for byte the same.
"""

import argparse
import math
import os
import random
import struct
import subprocess
import sys
import time

import numpy as np
import torch

SEED = 20261214
BOW = "\u2581"
UNK = "\u2585"
N = 64
R = 1.0  # embedding range = clip range of c and m

# ---------------------------------------------------------------- corpus ---

EN_ONES = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight",
           "nine", "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen",
           "sixteen", "seventeen", "eighteen", "nineteen"]
EN_TENS = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy",
           "eighty", "ninety"]
ES_ONES = ["cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho",
           "nueve", "diez", "once", "doce", "trece", "catorce", "quince",
           "dieciséis", "diecisiete", "dieciocho", "diecinueve", "veinte",
           "veintiuno", "veintidós", "veintitrés", "veinticuatro", "veinticinco",
           "veintiséis", "veintisiete", "veintiocho", "veintinueve"]
ES_TENS = ["", "", "veinte", "treinta", "cuarenta", "cincuenta", "sesenta",
           "setenta", "ochenta", "noventa"]
ES_HUNDREDS = ["", "ciento", "doscientos", "trescientos", "cuatrocientos",
               "quinientos", "seiscientos", "setecientos", "ochocientos",
               "novecientos"]


def en_number(n):
    if n < 20:
        return EN_ONES[n]
    if n < 100:
        t, o = divmod(n, 10)
        return EN_TENS[t] + ("" if o == 0 else " " + EN_ONES[o])
    h, rest = divmod(n, 100)
    return EN_ONES[h] + " hundred" + ("" if rest == 0 else " " + en_number(rest))


def es_number(n):
    if n < 30:
        return ES_ONES[n]
    if n < 100:
        t, o = divmod(n, 10)
        return ES_TENS[t] + ("" if o == 0 else " y " + ES_ONES[o])
    if n == 100:
        return "cien"
    h, rest = divmod(n, 100)
    return ES_HUNDREDS[h] + ("" if rest == 0 else " " + es_number(rest))


MONTHS = [("january", "enero"), ("february", "febrero"), ("march", "marzo"),
          ("april", "abril"), ("may", "mayo"), ("june", "junio"), ("july", "julio"),
          ("august", "agosto"), ("september", "septiembre"), ("october", "octubre"),
          ("november", "noviembre"), ("december", "diciembre")]
DAYS = [("monday", "lunes"), ("tuesday", "martes"), ("wednesday", "miércoles"),
        ("thursday", "jueves"), ("friday", "viernes"), ("saturday", "sábado"),
        ("sunday", "domingo")]
# English singular, plural; Spanish singular, plural, gender.
NOUNS = [("house", "houses", "casa", "casas", "f"), ("car", "cars", "coche", "coches", "m"),
         ("book", "books", "libro", "libros", "m"), ("table", "tables", "mesa", "mesas", "f"),
         ("door", "doors", "puerta", "puertas", "f"),
         ("window", "windows", "ventana", "ventanas", "f"),
         ("dog", "dogs", "perro", "perros", "m"), ("cat", "cats", "gato", "gatos", "m"),
         ("apple", "apples", "manzana", "manzanas", "f"),
         ("city", "cities", "ciudad", "ciudades", "f"),
         ("letter", "letters", "carta", "cartas", "f"), ("key", "keys", "llave", "llaves", "f"),
         ("phone", "phones", "teléfono", "teléfonos", "m"),
         ("chair", "chairs", "silla", "sillas", "f"), ("bed", "beds", "cama", "camas", "f"),
         ("horse", "horses", "caballo", "caballos", "m"),
         ("shirt", "shirts", "camisa", "camisas", "f"),
         ("glass", "glasses", "vaso", "vasos", "m")]
# English; Spanish masculine singular, feminine singular, masculine plural,
# feminine plural.
ADJS = [("red", "rojo", "roja", "rojos", "rojas"),
        ("white", "blanco", "blanca", "blancos", "blancas"),
        ("black", "negro", "negra", "negros", "negras"),
        ("big", "grande", "grande", "grandes", "grandes"),
        ("small", "pequeño", "pequeña", "pequeños", "pequeñas"),
        ("new", "nuevo", "nueva", "nuevos", "nuevas"),
        ("old", "viejo", "vieja", "viejos", "viejas"),
        ("green", "verde", "verde", "verdes", "verdes"),
        ("blue", "azul", "azul", "azules", "azules"),
        ("cheap", "barato", "barata", "baratos", "baratas")]
SUBJECTS = ["i", "you", "we", "they"]
# English verb; Spanish forms for i, you, we, they.
VERBS = [("see", ["veo", "ves", "vemos", "ven"]),
         ("want", ["quiero", "quieres", "queremos", "quieren"]),
         ("have", ["tengo", "tienes", "tenemos", "tienen"]),
         ("need", ["necesito", "necesitas", "necesitamos", "necesitan"]),
         ("buy", ["compro", "compras", "compramos", "compran"]),
         ("sell", ["vendo", "vendes", "vendemos", "venden"])]


def es_article(gender, plural, definite=True):
    if definite:
        return {("m", False): "el", ("f", False): "la", ("m", True): "los",
                ("f", True): "las"}[(gender, plural)]
    return {"m": "un", "f": "una"}[gender]


def es_adj(adj, gender, plural):
    return adj[1 + (1 if gender == "f" else 0) + (2 if plural else 0)]


def noun_phrase(rng):
    """(English, Spanish) of 'the [adj] noun(s)' or 'a [adj] noun'."""
    noun = rng.choice(NOUNS)
    plural = rng.random() < 0.4
    definite = plural or rng.random() < 0.6
    adj = rng.choice(ADJS) if rng.random() < 0.6 else None
    en_noun = noun[1] if plural else noun[0]
    es_noun = noun[3] if plural else noun[2]
    en = ("the " if definite else "a ") + (adj[0] + " " if adj else "") + en_noun
    es = es_article(noun[4], plural, definite) + " " + es_noun
    if adj:
        es += " " + es_adj(adj, noun[4], plural)
    return en, es


def sample_pair(rng):
    kind = rng.random()
    if kind < 0.2:
        n = rng.randrange(0, 1000) if rng.random() < 0.7 else rng.randrange(0, 100)
        return en_number(n), es_number(n)
    if kind < 0.35:
        month = rng.choice(MONTHS)
        day = rng.randrange(1, 32)
        en, es = month[0] + " " + str(day), str(day) + " de " + month[1]
        if rng.random() < 0.5:
            weekday = rng.choice(DAYS)
            en, es = "on " + weekday[0] + " " + en, "el " + weekday[1] + " " + es
        return en, es
    if kind < 0.6:
        s = rng.randrange(4)
        verb = rng.choice(VERBS)
        en_np, es_np = noun_phrase(rng)
        return SUBJECTS[s] + " " + verb[0] + " " + en_np, verb[1][s] + " " + es_np
    if kind < 0.8:
        s = rng.randrange(4)
        verb = rng.choice(VERBS[1:5])
        count = rng.randrange(2, 21)
        noun = rng.choice(NOUNS)
        en = SUBJECTS[s] + " " + verb[0] + " " + en_number(count) + " " + noun[1]
        es = verb[1][s] + " " + es_number(count) + " " + noun[3]
        if rng.random() < 0.4:
            adj = rng.choice(ADJS)
            en = SUBJECTS[s] + " " + verb[0] + " " + en_number(count) + " " + adj[0] + " " + noun[1]
            es += " " + es_adj(adj, noun[4], True)
        return en, es
    noun = rng.choice(NOUNS)
    plural = rng.random() < 0.4
    adj = rng.choice(ADJS)
    en = "the " + (noun[1] + " are " if plural else noun[0] + " is ") + adj[0]
    es = (es_article(noun[4], plural) + " " + (noun[3] if plural else noun[2]) +
          (" son " if plural else " es ") + es_adj(adj, noun[4], plural))
    return en, es


# Sentences are written as a user types them: half start with a capital
# letter, and most end in ".", "?" or "!" (in Spanish a question or an
# exclamation also opens with "¿" or "¡"). The model learns them in the form
# the library feeds it and expects back (library_form): the dictionary's
# preprocessing ("upp_noseg:lc:wpm") lower-cases the sentence and makes the
# final mark a word of its own; the Spanish post-processing capitalises the
# translation of a capitalised sentence and attaches the marks.
MARKS = [("", 0.4), (".", 0.3), ("?", 0.15), ("!", 0.15)]
ES_OPENING = {"?": "\u00bf", "!": "\u00a1"}


def written_pair(rng, en, es):
    r = rng.random()
    mark = MARKS[-1][0]
    for m, p in MARKS:
        if r < p:
            mark = m
            break
        r -= p
    if rng.random() < 0.5:
        en, es = en[0].upper() + en[1:], es[0].upper() + es[1:]
    return en + mark, ES_OPENING.get(mark, "") + es + mark


def library_form(text):
    """Lower case; opening and final marks as words of their own."""
    text = text.lower()
    if text and text[-1] in ".?!":
        text = text[:-1] + " " + text[-1]
    if text and text[0] in "\u00bf\u00a1":
        text = text[0] + " " + text[1:]
    return text


def make_corpus(rng, train_size, heldout_size):
    """Pairs in library form; no held-out sentence is trained on in any
    written form."""
    seen = set()
    heldout = []
    while len(heldout) < heldout_size:
        en, es = sample_pair(rng)
        if en not in seen:
            seen.add(en)
            heldout.append(written_pair(rng, en, es))
    train = []
    while len(train) < train_size:
        en, es = sample_pair(rng)
        if en not in seen:
            train.append(written_pair(rng, en, es))
    return ([(library_form(en), library_form(es)) for en, es in train],
            [(library_form(en), library_form(es)) for en, es in heldout])


# ------------------------------------------------------------ word pieces ---

def learn_merges(words, count):
    """Byte-pair merges over marked words; returns [(left, right)] in order."""
    freq = {}
    for w in words:
        freq[w] = freq.get(w, 0) + 1
    seqs = {w: [BOW] + list(w) for w in freq}
    merges = []
    for _ in range(count):
        pairs = {}
        for w, seq in seqs.items():
            for a, b in zip(seq, seq[1:]):
                pairs[(a, b)] = pairs.get((a, b), 0) + freq[w]
        if not pairs:
            break
        best = max(sorted(pairs), key=lambda p: pairs[p])
        if pairs[best] < 2:
            break
        merges.append(best)
        for w, seq in seqs.items():
            out = []
            i = 0
            while i < len(seq):
                if i + 1 < len(seq) and (seq[i], seq[i + 1]) == best:
                    out.append(seq[i] + seq[i + 1])
                    i += 2
                else:
                    out.append(seq[i])
                    i += 1
            seqs[w] = out
    return merges


class PieceModel:
    """Units (characters) and merges with ids; the merged id ranks a rule."""

    def __init__(self, chars, merges):
        self.symbols = []  # id -> text
        self.units = {}
        for ch in [BOW, UNK] + sorted(set(chars) - {BOW, UNK}):
            self.units[ch] = len(self.symbols)
            self.symbols.append(ch)
        self.rules = {}
        self.text_to_id = dict(self.units)
        for a, b in merges:
            merged = a + b
            if merged in self.text_to_id:
                # Same text reached by another pair: give the pair its own rule
                # only when the text is new, as the learner never repeats it.
                continue
            mid = len(self.symbols)
            self.symbols.append(merged)
            self.text_to_id[merged] = mid
            self.rules[(self.text_to_id[a], self.text_to_id[b])] = mid

    def encode_word(self, word):
        """The library's encoding: mark, map unknown characters, merge."""
        marked = [BOW]
        unknown = []
        for ch in word:
            if ch in self.units and ch != UNK:
                marked.append(ch)
            else:
                marked.append(UNK)
                unknown.append(ch)
        ids = [self.units[ch] for ch in marked]
        while True:
            best = 2147483647
            best_pair = None
            for a, b in zip(ids, ids[1:]):
                m = self.rules.get((a, b))
                if m is not None and m < best:
                    best, best_pair = m, (a, b)
            if best_pair is None:
                break
            out = [ids[0]]
            for x in ids[1:]:
                if (out[-1], x) == best_pair:
                    out[-1] = self.rules[best_pair]
                else:
                    out.append(x)
            ids = out
        pieces = []
        for i in ids:
            text = self.symbols[i]
            if text == UNK:
                text = unknown.pop(0)
            pieces.append(text)
        return pieces

    def encode(self, sentence):
        pieces = []
        for word in sentence.split(" "):
            if word:
                pieces.extend(self.encode_word(word))
        return pieces

    def serialize(self):
        """nlp.WordPieceModelPB wire format, written by hand."""
        def varint(v):
            v &= (1 << 64) - 1
            out = bytearray()
            while True:
                b = v & 0x7F
                v >>= 7
                if v:
                    out.append(b | 0x80)
                else:
                    out.append(b)
                    return bytes(out)

        def field_varint(no, v):
            return varint(no << 3) + varint(v)

        def field_bytes(no, data):
            return varint((no << 3) | 2) + varint(len(data)) + data

        out = field_varint(1, 0)
        for text, uid in sorted(self.units.items(), key=lambda e: e[1]):
            out += field_bytes(2, field_bytes(1, text.encode()) + field_varint(2, uid))
        for sid, text in enumerate(self.symbols):
            pair = field_bytes(1, text.encode()) + field_varint(2, 0)
            out += field_bytes(3, field_varint(1, sid) + field_bytes(2, pair))
        for (a, b), m in sorted(self.rules.items(), key=lambda e: e[1]):
            out += field_bytes(4, field_bytes(1, field_varint(1, a) + field_varint(2, b)) +
                               field_varint(2, m))
        out += field_bytes(6, b"")
        return out


def join_pieces(pieces):
    tokens = []
    for i, p in enumerate(pieces):
        if p.startswith(BOW):
            tokens.append(p[1:])
        elif i == 0:
            tokens.append(p)
        else:
            tokens[-1] += p
    return " ".join(tokens)


# ---------------------------------------------------------------- network ---

BLOCKS = ["enc_emb", "enc_lstm_0_b_upper_trans", "enc_lstm_0_b_lower_trans",
          "enc_lstm_0_f_upper_trans", "enc_lstm_0_f_lower_trans", "enc_lstm_1_trans",
          "atten_u", "atten_w", "atten_v", "dec_emb", "dec_lstm_0_upper_trans",
          "dec_lstm_0_lower_trans", "dec_lstm_1_trans", "softmax_w_trans", "softmax_b"]
LSTM_BLOCKS = [1, 2, 3, 4, 5, 10, 11, 12]
ATT_BLOCKS = [6, 7, 8]


def block_shapes(s, v):
    return [(s, N), (4 * N, N), (4 * N, N), (4 * N, N), (4 * N, N), (4 * N, 3 * N),
            (N, N), (N, N), (N,), (v, N), (4 * N, N), (4 * N, 2 * N), (4 * N, 3 * N),
            (v, N), (v,)]


def fake_quant(x, lo, hi, restricted):
    """Straight-through quantisation of x to the grid of [lo, hi]."""
    lo = min(lo, 0.0)
    hi = max(hi, 0.0)
    levels = 254.0 if restricted else 255.0
    scale = (hi - lo) / levels
    qmin = 1.0 if restricted else 0.0
    zp = round(qmin - lo / scale)
    q = torch.clamp(torch.round(x / scale) + zp, qmin, 255.0)
    return x + ((q - zp) * scale - x).detach()


class Net(torch.nn.Module):
    def __init__(self, s, v):
        super().__init__()
        self.params = torch.nn.ParameterList()
        for shape in block_shapes(s, v):
            fan_in = shape[1] if len(shape) == 2 else N
            bound = 1.0 / math.sqrt(fan_in)
            self.params.append(torch.nn.Parameter(torch.empty(*shape).uniform_(-bound, bound)))
        with torch.no_grad():
            self.params[14].zero_()
            self.params[0].uniform_(-0.5, 0.5)
            self.params[9].uniform_(-0.5, 0.5)
        self.quant = False

    def weights(self):
        w = list(self.params)
        if not self.quant:
            return w
        with torch.no_grad():
            lstm_lo = min(float(w[i].min()) for i in LSTM_BLOCKS)
            lstm_hi = max(float(w[i].max()) for i in LSTM_BLOCKS)
            att_lo = min(float(w[i].min()) for i in ATT_BLOCKS)
            att_hi = max(float(w[i].max()) for i in ATT_BLOCKS)
        out = list(w)
        for i in LSTM_BLOCKS:
            out[i] = fake_quant(w[i], lstm_lo, lstm_hi, True)
        for i in ATT_BLOCKS:
            out[i] = fake_quant(w[i], att_lo, att_hi, False)
        out[0] = fake_quant(w[0], -R, R, False)
        out[9] = fake_quant(w[9], -R, R, False)
        out[13] = fake_quant(w[13], float(w[13].min()), float(w[13].max()), True)
        return out

    def act(self, x):
        return fake_quant(x, -R, R, False) if self.quant else x

    def cell(self, gx, inputs, m, c, w_lower):
        x = self.act(torch.cat(inputs + [m], dim=1))
        g = x @ w_lower.t()
        if gx is not None:
            g = g + gx
        cand = torch.tanh(g[:, :N])
        i = torch.sigmoid(g[:, N:2 * N])
        f = torch.sigmoid(g[:, 2 * N:3 * N])
        o = torch.sigmoid(g[:, 3 * N:])
        c = torch.clamp(torch.clamp(cand * i, -R, R) + torch.clamp(c * f, -R, R), -R, R)
        m = torch.clamp(o * c, -R, R)
        return m, c

    def encode(self, w, src, pad):
        b, t = src.shape
        emb = w[0][src]
        gb = emb @ w[1].t()
        gf = emb @ w[3].t()
        zero = torch.zeros(b, N)
        m, c = zero, zero
        backward = [None] * t
        for i in range(t - 1, -1, -1):
            m2, c2 = self.cell(gb[:, i], [], m, c, w[2])
            keep = pad[:, i:i + 1]
            m = torch.where(keep, m, m2)
            c = torch.where(keep, c, c2)
            backward[i] = m
        m0, c0, m1, c1 = zero, zero, zero, zero
        outs = []
        for i in range(t):
            keep = pad[:, i:i + 1]
            m2, c2 = self.cell(gf[:, i], [], m0, c0, w[4])
            m0, c0 = torch.where(keep, m0, m2), torch.where(keep, c0, c2)
            m2, c2 = self.cell(None, [m0, backward[i]], m1, c1, w[5])
            m1, c1 = torch.where(keep, m1, m2), torch.where(keep, c1, c2)
            outs.append(m1)
        values = torch.stack(outs, dim=1)  # B x T x N
        keys = values @ w[6]
        return keys, values

    def attend(self, w, keys, values, pad, query):
        proj = query @ w[7]
        scores = torch.tanh(keys + proj[:, None, :]) @ w[8]
        scores = scores.masked_fill(pad, -1e30)
        probs = torch.softmax(scores, dim=1)
        return (probs[:, :, None] * values).sum(dim=1)

    def forward(self, src, pad, trg_in):
        w = self.weights()
        keys, values = self.encode(w, src, pad)
        b = src.shape[0]
        zero = torch.zeros(b, N)
        ctx = self.attend(w, keys, values, pad, zero)
        m0, c0, m1, c1 = zero, zero, zero, zero
        gy = w[9][trg_in] @ w[10].t()
        logits = []
        for i in range(trg_in.shape[1]):
            m0, c0 = self.cell(gy[:, i], [ctx], m0, c0, w[11])
            m1, c1 = self.cell(None, [m0, ctx], m1, c1, w[12])
            ctx = self.attend(w, keys, values, pad, m0)
            logits.append(self.act(m1) @ w[13].t() + w[14])
        return torch.stack(logits, dim=1)

    def clamp_(self):
        with torch.no_grad():
            self.params[0].clamp_(-R, R)
            self.params[9].clamp_(-R, R)


# ------------------------------------------- numpy replica of the decoder ---

F = np.float32


def c_roundf(x):
    x64 = np.asarray(x, dtype=np.float64)
    return np.copysign(np.floor(np.abs(x64) + 0.5), x64).astype(F)


def quant_params(lo, hi, restricted):
    lo, hi = F(lo), F(hi)
    if lo > 0:
        lo = F(0)
    if hi < 0:
        hi = F(0)
    levels = F(254.0) if restricted else F(255.0)
    scale = F((hi - lo) / levels)
    qmin = F(1.0) if restricted else F(0.0)
    z = F(qmin - F(lo / scale))
    if z < qmin:
        zp = int(qmin)
    elif z > 255:
        zp = 255
    else:
        zp = int(c_roundf(z))
    return zp, scale


def quantize(x, zp, scale, qmin):
    r = c_roundf(np.asarray(x, dtype=F) / scale) + F(zp)
    return np.clip(r, qmin, 255).astype(np.int64)


TANH_P = [F("-2.76076847742355e-16"), F("2.00018790482477e-13"), F("-8.60467152213735e-11"),
          F("5.12229709037114e-08"), F("1.48572235717979e-05"), F("6.37261928875436e-04"),
          F("4.89352455891786e-03")]
TANH_Q = [F("1.19825839466702e-06"), F("1.18534705686654e-04"), F("2.26843463243900e-03"),
          F("4.89352518554385e-03")]
LOG_P = [F("4.37031012579801e-11"), F("1.15627324459942e-07"), F("6.08574864600143e-05"),
         F("8.51377133304701e-03"), F("2.48287947061529e-01")]
LOG_Q = [F("6.10247389755681e-13"), F("5.76102136993427e-09"), F("6.29106785017040e-06"),
         F("1.70198817374094e-03"), F("1.16817656904453e-01"), F("9.93151921023180e-01")]


def poly(x2, coeffs):
    p = F(x2 * coeffs[0]) + coeffs[1]
    for k in coeffs[2:]:
        p = F(x2 * p) + k
    return p.astype(F)


def tanh_approx(x):
    x = np.clip(x.astype(F), F(-9), F(9))
    x2 = F(x * x)
    return (F(x * poly(x2, TANH_P)) / poly(x2, TANH_Q)).astype(F)


def logistic_approx(x):
    x = np.clip(x.astype(F), F(-18), F(18))
    x2 = F(x * x)
    r = (F(x * poly(x2, LOG_P)) / poly(x2, LOG_Q)).astype(F) + F(0.5)
    return np.clip(r.astype(F), F(0), F(1))


def read_image(data, s, v):
    blocks = []
    pos = 0
    for shape in block_shapes(s, v):
        lo, hi, size = struct.unpack_from("<ffi", data, pos)
        values = np.frombuffer(data, dtype=np.uint8, count=size, offset=pos + 16).astype(np.int64)
        blocks.append((F(lo), F(hi), values.reshape(shape)))
        pos += 16 + size + (-(16 + size)) % 16
    assert pos == len(data)
    return blocks


class Replica:
    """The quantised network, step for step as the library computes it."""

    def __init__(self, image, s, v):
        b = read_image(image, s, v)
        self.v = v
        self.lo, self.hi = b[0][0], b[0][1]
        ezp, _ = quant_params(self.lo, self.hi, False)
        self.lzp, self.lscale = quant_params(b[1][0], b[1][1], True)
        self.gb = (b[0][2] - ezp) @ (b[1][2] - self.lzp).T
        self.gf = (b[0][2] - ezp) @ (b[3][2] - self.lzp).T
        self.gd = (b[9][2] - ezp) @ (b[10][2] - self.lzp).T
        self.w = {k: b[k][2] - self.lzp for k in (2, 4, 5, 11, 12)}
        azp, ascale = quant_params(b[6][0], b[6][1], False)
        self.u = (F(1) * (b[6][2] - azp).astype(F) * ascale).astype(F)
        self.aw = ((b[7][2] - azp).astype(F) * ascale).astype(F)
        self.av = ((b[8][2] - azp).astype(F) * ascale).astype(F)
        self.swzp, self.swscale = quant_params(b[13][0], b[13][1], True)
        self.sw = b[13][2] - self.swzp
        self.actzp, self.actscale = quant_params(self.lo, self.hi, False)
        bzp, bscale = quant_params(b[14][0], b[14][1], False)
        self.unit = F(self.swscale * self.actscale)
        bias = ((b[14][2] - bzp).astype(F) * bscale).astype(F)
        self.bias = c_roundf(F(bias / self.unit)).astype(np.int64)

    def clip(self, x):
        return np.maximum(self.lo, np.minimum(self.hi, x)).astype(F)

    def cell(self, gx, inputs, m, c, w):
        x = np.concatenate(inputs + [m], axis=1).astype(F)
        q = quantize(x, self.actzp, self.actscale, 0) - self.actzp
        acc = q @ w.T
        if gx is not None:
            acc = acc + gx
        g = (acc.astype(F) * F(self.actscale * self.lscale)).astype(F)
        n = m.shape[1]
        cand = tanh_approx(g[:, :n])
        i = logistic_approx(g[:, n:2 * n])
        f = logistic_approx(g[:, 2 * n:3 * n])
        o = logistic_approx(g[:, 3 * n:])
        c2 = self.clip(self.clip(F(cand * i)) + self.clip(F(c * f)))
        m2 = self.clip(F(o * c2))
        return m2, c2

    def attend(self, keys, values, query):
        proj = (query @ self.aw).astype(F)
        hidden = tanh_approx((keys + proj).astype(F))
        scores = (hidden @ self.av).astype(F)
        e = np.exp((scores - scores.max()).astype(F)).astype(F)
        probs = (e * F(F(1) / e.sum(dtype=F))).astype(F)
        return (probs @ values).astype(F), probs

    def greedy(self, src_ids, bos, eos, max_steps):
        """Output ids, attention argmaxes and the smallest top-two margin."""
        t = len(src_ids)
        zero = np.zeros((1, N), dtype=F)
        m, c = zero, zero
        backward = [None] * t
        for i in range(t - 1, -1, -1):
            m, c = self.cell(self.gb[[src_ids[i]]], [], m, c, self.w[2])
            backward[i] = m
        m0, c0, m1, c1 = zero, zero, zero, zero
        outs = []
        for i in range(t):
            m0, c0 = self.cell(self.gf[[src_ids[i]]], [], m0, c0, self.w[4])
            m1, c1 = self.cell(None, [m0, backward[i]], m1, c1, self.w[5])
            outs.append(m1[0])
        values = np.stack(outs).astype(F)
        keys = (values @ self.u).astype(F)
        ctx, _ = self.attend(keys, values, zero[0])
        ctx = ctx[None, :]
        m0, c0, m1, c1 = zero, zero, zero, zero
        last = bos
        ids, atts = [], []
        margin = float("inf")
        for _ in range(1, max_steps):
            m0, c0 = self.cell(self.gd[[last]], [ctx], m0, c0, self.w[11])
            m1, c1 = self.cell(None, [m0, ctx], m1, c1, self.w[12])
            ctx, probs = self.attend(keys, values, m0[0])
            ctx = ctx[None, :]
            q = quantize(m1[0], self.actzp, self.actscale, 0) - self.actzp
            logits = self.sw @ q + self.bias
            best = int(np.argmax(logits))
            top2 = np.sort(logits)[-2:]
            margin = min(margin, float(top2[1] - top2[0]) * float(self.unit))
            if best == eos:
                break
            ids.append(best)
            atts.append(int(np.argmax(probs)))
            last = best
        return ids, atts, margin


# ------------------------------------------------------------------ main ---

def batches(pairs, size, rng):
    order = sorted(range(len(pairs)), key=lambda i: (len(pairs[i][0]), rng.random()))
    chunks = [order[i:i + size] for i in range(0, len(order), size)]
    rng.shuffle(chunks)
    return chunks


def write_lines(path, lines):
    with open(path, "w", encoding="utf-8") as f:
        for line in lines:
            f.write(line + "\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--exporter", required=True,
                    help="the built export_nmt_model program (quantises the weights)")
    ap.add_argument("--out", required=True,
                    help="directory the model image, vocabularies and word-piece model go to")
    ap.add_argument("--epochs", type=int, default=12,
                    help="training epochs in all (default: %(default)s)")
    ap.add_argument("--quant_epochs", type=int, default=3,
                    help="last epochs trained with fake quantisation (default: %(default)s)")
    ap.add_argument("--train_size", type=int, default=24000,
                    help="generated training sentence pairs (default: %(default)s)")
    ap.add_argument("--heldout_size", type=int, default=200,
                    help="generated held-out pairs decoded after export (default: %(default)s)")
    ap.add_argument("--weights", default="/tmp/nmt_en_es_weights.f32",
                    help="where the float weights for the exporter go (not committed)")
    ap.add_argument("--from_weights", help="skip training; export these float weights")
    args = ap.parse_args()

    random.seed(SEED)
    np.random.seed(SEED)
    torch.manual_seed(SEED)
    torch.set_num_threads(1)
    torch.use_deterministic_algorithms(True)
    rng = random.Random(SEED)
    os.makedirs(args.out, exist_ok=True)

    train, heldout = make_corpus(rng, args.train_size, args.heldout_size)
    src_words = [w for en, _ in train for w in en.split()]
    trg_words = [w for _, es in train for w in es.split()]
    src_model = PieceModel(set("".join(src_words)), learn_merges(src_words, 220))
    trg_model = PieceModel(set("".join(trg_words)), learn_merges(trg_words, 220))
    specials = ["<s>", "</s>", "<unk>"]
    src_vocab = specials + [p for p in src_model.symbols if p != UNK]
    trg_vocab = specials + [p for p in trg_model.symbols if p != UNK]
    s_ids = {w: i for i, w in enumerate(src_vocab)}
    t_ids = {w: i for i, w in enumerate(trg_vocab)}
    S, V = len(src_vocab), len(trg_vocab)
    print("pairs %d held-out %d S %d V %d" % (len(train), len(heldout), S, V), flush=True)

    def src_ids_of(en):
        pieces = src_model.encode(en)
        return [s_ids.get(p, 2) for p in reversed(pieces)] + [1], pieces

    data = []
    for en, es in train:
        ids, _ = src_ids_of(en)
        trg = [t_ids.get(p, 2) for p in trg_model.encode(es)]
        data.append((ids, trg))

    net = Net(S, V)
    if args.from_weights:
        args.epochs = 0
        with open(args.from_weights, "rb") as f:
            f.read(12)
            for p in net.params:
                f.read(12)
                values = np.frombuffer(f.read(4 * p.numel()), dtype="<f4")
                p.data = torch.from_numpy(values.copy()).reshape(p.shape)
    opt = torch.optim.Adam(net.parameters(), lr=5e-3)
    loss_fn = torch.nn.CrossEntropyLoss(ignore_index=-1)
    for epoch in range(args.epochs):
        net.quant = epoch >= args.epochs - args.quant_epochs
        if epoch == args.epochs - args.quant_epochs:
            for group in opt.param_groups:
                group["lr"] = 1e-3
        start = time.time()
        total, count = 0.0, 0
        for chunk in batches(data, 128, rng):
            t = max(len(data[i][0]) for i in chunk)
            l = max(len(data[i][1]) for i in chunk) + 1
            src = torch.zeros(len(chunk), t, dtype=torch.long)
            pad = torch.ones(len(chunk), t, dtype=torch.bool)
            trg_in = torch.zeros(len(chunk), l, dtype=torch.long)
            trg_out = torch.full((len(chunk), l), -1, dtype=torch.long)
            for r, i in enumerate(chunk):
                ids, trg = data[i]
                src[r, :len(ids)] = torch.tensor(ids)
                pad[r, :len(ids)] = False
                trg_in[r, :len(trg) + 1] = torch.tensor([0] + trg)
                trg_out[r, :len(trg) + 1] = torch.tensor(trg + [1])
            logits = net(src, pad, trg_in)
            loss = loss_fn(logits.reshape(-1, V), trg_out.reshape(-1))
            opt.zero_grad()
            loss.backward()
            torch.nn.utils.clip_grad_norm_(net.parameters(), 1.0)
            opt.step()
            net.clamp_()
            total += float(loss) * len(chunk)
            count += len(chunk)
        print("epoch %d quant %d loss %.4f (%.0f s)" % (epoch, net.quant, total / count,
                                                        time.time() - start), flush=True)

    # Float weights and ranges for the exporter.
    w = [p.detach().numpy().astype(F) for p in net.params]
    ranges = [None] * 15
    ranges[0] = ranges[9] = (-R, R)
    lstm = (min(float(w[i].min()) for i in LSTM_BLOCKS), max(float(w[i].max()) for i in LSTM_BLOCKS))
    att = (min(float(w[i].min()) for i in ATT_BLOCKS), max(float(w[i].max()) for i in ATT_BLOCKS))
    for i in LSTM_BLOCKS:
        ranges[i] = lstm
    for i in ATT_BLOCKS:
        ranges[i] = att
    ranges[13] = (float(w[13].min()), float(w[13].max()))
    ranges[14] = (float(w[14].min()), float(w[14].max()))
    float_path = args.weights if not args.from_weights else args.weights + ".again"
    with open(float_path, "wb") as f:
        f.write(struct.pack("<iii", N, S, V))
        for i in range(15):
            f.write(struct.pack("<ffi", ranges[i][0], ranges[i][1], w[i].size))
            f.write(w[i].astype("<f4").tobytes())
    image_path = os.path.join(args.out, "model.img")
    subprocess.run([args.exporter, float_path, image_path], check=True)
    with open(image_path, "rb") as f:
        image = f.read()

    write_lines(os.path.join(args.out, "src_vocab.txt"), src_vocab)
    write_lines(os.path.join(args.out, "trg_vocab.txt"), trg_vocab)
    with open(os.path.join(args.out, "src_wordpiece_model.pb"), "wb") as f:
        f.write(src_model.serialize())
    max_length_factor = 2.0
    write_lines(os.path.join(args.out, "options.txt"), [
        "num_lstms: 2", "num_nodes: %d" % N, "src_vocab_size: %d" % S,
        "trg_vocab_size: %d" % V, "max_length_factor: %.1f" % max_length_factor,
        "num_buckets: 4", "min_length: 4", "log_length_factor: 0.7", "batch_size: 16"])

    replica = Replica(image, S, V)
    lines = []
    exact = 0
    for en, es in heldout:
        ids, pieces = src_ids_of(en)
        max_steps = int(F(F(len(ids)) * F(max_length_factor)))
        if max_steps <= 9:
            max_steps = 10
        out, atts, margin = replica.greedy(ids, 0, 1, max_steps)
        src_words = [p for p in reversed(pieces)] + ["</s>"]
        out_pieces = [src_words[a] if o == 2 else trg_vocab[o] for o, a in zip(out, atts)]
        hyp = join_pieces(out_pieces)
        exact += hyp == es
        # The most attended source row of each output piece, rows in input
        # order with "</s>" last (encoder position p is row R - 2 - p).
        rows = len(src_words)
        att_rows = [rows - 1 if a == rows - 1 else rows - 2 - a for a in atts]
        lines.append("\t".join([en, " ".join(pieces), es, " ".join(out_pieces),
                                "%.4f" % margin, " ".join(map(str, att_rows))]))
    write_lines(os.path.join(args.out, "heldout.tsv"), lines)
    print("held-out exact match %d / %d" % (exact, len(heldout)), flush=True)


if __name__ == "__main__":
    main()
