#!/usr/bin/python3
"""Writes korean_endings_data.inc: the Korean particles and endings that the
Korean post-processor attaches to the token before them.

Source: hand-written from standard Korean grammar. The lists below are the
case and auxiliary particles, the copula and the common verb and adjective
endings; longer entries are composed from them by the rules in Compose()
(particle stacking, honorific and tense infixes before sentence endings,
derivational suffixes before connective endings). The affix rules of
Debian's hunspell-ko were considered and not used: its affix file is
distributed under GPL-3+ (Debian lists MPL-1.1 / GPL-2+ / LGPL-2.1+), which
this library cannot take in. The selection is deterministic (fixed seed).

Output format: one entry per line, a newline first and last, Hangul
syllables only (U+AC00..U+D7A3), 1 to 5 syllables; entries in code-point
order except that "예요" stands before "여".

Usage: gen_korean_endings.py [--check] (writes or compares the .inc beside
this folder).
"""
import random
import sys
from pathlib import Path

SEED = 20240517
OUTPUT = Path(__file__).resolve().parent.parent / "korean_endings_data.inc"

# Exactly the one-syllable entries.
ONE_SYLLABLE = ["가", "과", "는", "도", "들", "로", "를", "면", "뿐", "시", "에", "여",
                "와", "은", "을", "의", "이"]

# Entries that must be present.
REQUIRED = ["에서", "으로", "까지는", "께서는", "습니다", "입니다", "했습니다", "겠습니까",
            "화되고", "예요", "이다"]

# Target number of entries per length (2..5 syllables).
QUOTA = {2: 313, 3: 248, 4: 92, 5: 20}

# Case and auxiliary particles of two or more syllables ("보다" and "보고"
# are left out: as verb forms they are written apart).
PARTICLES = [
    "에서", "으로", "에게", "한테", "께서", "까지", "부터", "처럼", "마다", "조차",
    "마저", "밖에", "이나", "이랑", "하고", "에는", "로서", "로써", "이며", "이고", "만큼",
    "대로", "더러", "께서는", "에게서", "한테서", "으로서", "으로써", "에서부터",
    "같이", "이든", "이든지", "이나마", "이야", "이란", "라도", "이라도", "이라고", "라고",
    "하며", "이면", "이자", "에다", "에다가", "으로부터", "로부터", "에게로", "한테로",
    "에로", "에의", "과의", "와의", "만은", "만을", "만이", "만의", "만도", "들이", "들은",
    "들을", "들의", "들도", "들과", "들에", "들로", "들만", "이요", "요", "께", "만",
]
# Particles that may take a second particle after them.
STACKABLE = ["에서", "에게", "한테", "까지", "부터", "으로", "로", "에", "께서",
             "처럼", "만큼", "대로", "마다", "과", "와", "들", "만"]
TOPIC_LIKE = ["는", "도", "만", "의", "부터", "까지", "조차", "마저", "라도", "은", "이",
              "를", "을"]

# Copula forms.
COPULA = ["이다", "입니다", "이에요", "예요", "이었다", "였다", "이었고", "였고", "이지만",
          "이라서", "이어서", "이므로", "인데", "이니까", "이라면", "이었습니다", "였습니다",
          "이었어요", "였어요", "일까", "일까요", "인지", "이라는", "이라고", "이던", "이었던",
          "입니까", "이겠다", "이겠지만", "이래요", "이지요", "이죠", "일지도", "이라", "이요"]

# Stems and infixes that stand apart from the word before them: open
# syllable (present) and closed syllable (past, future, plain consonant).
OPEN_STEMS = ["하", "되", "시키", "화하", "화되", "하시", "되시", "해지", "당하", "지"]
CLOSED_STEMS = ["했", "됐", "하였", "되었", "화했", "화됐", "시켰", "받", "받았", "당했",
                "해졌", "겠", "했겠", "하셨", "되셨", "졌"]
# Endings after any stem.
COMMON_ENDINGS = ["다", "고", "지만", "기", "게", "지", "지요", "죠", "던", "거나", "든지",
                  "도록", "기에", "기로", "고서", "기도", "기는", "다가", "다고", "더라도",
                  "는지", "네", "네요", "군요", "나", "냐고"]
# Endings after an open stem (with the fused final consonants ㄴ, ㄹ, ㅂ).
OPEN_ENDINGS = ["며", "면", "면서", "니까", "ㅂ니다", "ㅂ니까", "세요", "ㄴ", "ㄹ", "는",
                "는데", "려고", "자", "므로", "ㄹ까요", "ㄹ까", "여", "여서", "여도", "니"]
# Endings after a closed stem.
CLOSED_ENDINGS = ["습니다", "습니까", "으며", "으면", "으니까", "는데", "는", "으므로",
                  "으면서", "을까", "을까요", "으니"]

# Sentence-final endings written directly (no stem).
FINALS = ["습니다", "습니까", "ㅂ니다", "어요", "아요", "네요", "군요", "지요", "는데요",
          "거든요", "잖아요", "습니다만", "겠습니까", "겠습니다", "었습니다", "았습니다",
          "였습니다", "했습니다", "됩니다", "합니다", "됐습니다", "하세요", "하십시오",
          "해요", "했어요", "돼요", "됐어요", "할까요", "합시다", "하자", "하지만", "하면",
          "하고", "하며", "하여", "하여서", "해서", "했고", "했지만", "되고", "되며", "되어",
          "되어서", "돼서", "되면", "되지만", "됐고", "됐지만", "화되고", "화되어", "화된",
          "화하고", "화한", "화하여", "스러운", "스럽게", "스럽다", "답게", "다운", "적인",
          "적으로", "적이다", "적이고", "이었습니다", "이었다"]

# Noun suffixes (plural, honorific, approximation, ordinal, derivation) and
# the particles they take.
SUFFIXES = ["님", "씨", "쯤", "째", "적", "간", "상", "용", "별", "당", "끼리", "분", "측",
            "화", "성", "권", "형", "께", "경", "가량", "씩", "투성이", "들"]
SUFFIX_PARTICLES = ["은", "는", "이", "가", "을", "를", "의", "에", "도", "만", "으로", "로",
                    "과", "와", "에서", "에게", "께", "인", "이다", "이고", "에는", "으로는",
                    "이나", "처럼", "까지", "부터", "마다"]
UNUSED_SHORT_ENDINGS = ["다", "고", "며", "면", "서", "여", "죠", "자", "기", "게", "는", "던", "지",
                 "니", "네", "나", "냐", "라", "러", "려", "요", "도", "야", "어", "아", "ㄴ",
                 "ㄹ", "ㅂ니다", "ㅆ다", "ㅆ고"]

CHO = "ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ"
JONG = ["", "ㄱ", "ㄲ", "ㄳ", "ㄴ", "ㄵ", "ㄶ", "ㄷ", "ㄹ", "ㄺ", "ㄻ", "ㄼ", "ㄽ", "ㄾ",
        "ㄿ", "ㅀ", "ㅁ", "ㅂ", "ㅄ", "ㅅ", "ㅆ", "ㅇ", "ㅈ", "ㅊ", "ㅋ", "ㅌ", "ㅍ", "ㅎ"]


def is_syllable(ch):
    return 0xAC00 <= ord(ch) <= 0xD7A3


def attach(stem, ending):
    """stem + ending; an ending that starts with a lone final consonant
    (ㄴ, ㄹ, ㅂ) fuses into the stem's last open syllable."""
    if ending and not is_syllable(ending[0]):
        last = ord(stem[-1]) - 0xAC00
        if last < 0 or last % 28 != 0 or ending[0] not in JONG:
            return None
        return stem[:-1] + chr(0xAC00 + last + JONG.index(ending[0])) + ending[1:]
    return stem + ending


# Particle pairs chosen by whether the word before ends in a consonant.
AFTER_CONSONANT = ("은", "이", "을", "과", "으로")
AFTER_VOWEL = ("는", "가", "를", "와", "로")


def fits(word, particle):
    """Whether `particle` may follow `word` (consonant/vowel alternation)."""
    jong = (ord(word[-1]) - 0xAC00) % 28
    for c, v in zip(AFTER_CONSONANT, AFTER_VOWEL):
        if particle == c or (particle.startswith(c) and c == "으로"):
            return jong != 0
        if particle.startswith(v) and particle[:len(v)] == v and (
                v != "로" or not particle.startswith("로서") and not particle.startswith("로써")
                or True):
            if particle == v or (v == "로" and particle.startswith("로")):
                return jong == 0 or (v == "로" and jong == 8)  # ㄹ takes 로
    return True


def stacks(a, b):
    """Whether particle b may follow particle a: no repeated syllable, no
    particle after the genitive 의, no case particle after a topic one."""
    if a[-1] == b[0] or a.endswith("의"):
        return False
    if a[-1] in "는은도" and b in ("가", "이", "를", "을", "는", "은", "의"):
        return False
    return True


def valid(entry):
    return entry and all(is_syllable(c) for c in entry) and 1 <= len(entry) <= 5


def compose():
    out = set(PARTICLES) | set(COPULA) | set(FINALS) | set(REQUIRED)
    for a in STACKABLE:
        for b in TOPIC_LIKE:
            if a != b and fits(a, b) and stacks(a, b):
                out.add(a + b)
    for a in PARTICLES:
        for b in ["는", "도", "만", "의"]:
            if fits(a, b) and stacks(a, b):
                out.add(a + b)
    for stems, endings in ((OPEN_STEMS, COMMON_ENDINGS + OPEN_ENDINGS),
                           (CLOSED_STEMS, COMMON_ENDINGS + CLOSED_ENDINGS)):
        for stem in stems:
            for ending in endings:
                if ending.startswith("여") and not stem.endswith("하"):
                    continue  # 하여 only
                entry = attach(stem, ending)
                if entry:
                    out.add(entry)
    for suffix in SUFFIXES:
        for particle in SUFFIX_PARTICLES:
            if fits(suffix, particle):
                out.add(suffix + particle)
    # Auxiliary verbs (있다, 보다, 주다, ...) are written apart and stay out.
    for copula in COPULA:
        for b in ["도", "만", "요"]:
            out.add(copula + b)
    return {e for e in out if valid(e) and len(e) >= 2}


def main():
    rng = random.Random(SEED)
    candidates = compose()
    chosen = set(ONE_SYLLABLE) | set(REQUIRED)
    for length, quota in QUOTA.items():
        have = [e for e in chosen if len(e) == length]
        pool = sorted(e for e in candidates if len(e) == length and e not in chosen)
        need = max(0, quota - len(have))
        if need > len(pool):
            sys.exit(f"only {len(pool)} candidates of {length} syllables for {need} places")
        chosen.update(rng.sample(pool, need))
    entries = sorted(chosen)
    entries.remove("예요")
    entries.insert(entries.index("여"), "예요")
    assert sorted(e for e in entries if len(e) == 1) == sorted(ONE_SYLLABLE)
    text = "\n" + "\n".join(entries) + "\n"
    body = "\n".join(['    "\\n"'] + [f'    "{e}\\n"' for e in entries])
    inc = (
        "// Generated by gen/gen_korean_endings.py; do not edit.\n"
        "// Source: hand-written from standard Korean grammar (particles, copula,\n"
        "// verb and adjective endings, composed by rule; seed "
        f"{SEED}).\n"
        "// Licence: part of this library. hunspell-ko 0.7.92 (GPL-3+ affix file)\n"
        "// was considered and not used.\n"
        f"// {len(entries)} entries, {len(text.encode('utf-8'))} bytes.\n"
        "constexpr char kKoreanEndings[] =\n" + body + ";\n")
    if "--check" in sys.argv:
        if OUTPUT.read_text(encoding="utf-8") != inc:
            sys.exit(f"{OUTPUT} is out of date")
        return
    OUTPUT.write_text(inc, encoding="utf-8")


if __name__ == "__main__":
    main()
