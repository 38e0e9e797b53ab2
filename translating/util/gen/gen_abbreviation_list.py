#!/usr/bin/env python3
"""Writes translating/util/abbreviation_list.cc, the sentence splitter's list
of abbreviations that do not end a sentence.

Run by hand; the output is committed and the build needs none of the inputs
(none of the packages below belongs in scripts/install_deps.sh).

Sources (Debian 12 "bookworm" packages; unpack them with
`apt-get download <pkg> && dpkg-deb -x <pkg>.deb <dir>`):

  liblingua-sentence-perl 1.100-3, licence LGPL-3+
      <dir>/usr/share/perl5/auto/share/dist/Lingua-Sentence/nonbreaking_prefix.<code>
      One prefix per line without its period; "#" starts a comment;
      "#NUMERIC_ONLY#" marks prefixes used before numbers (kept here).
  libreoffice-common 4:7.4.7-1+deb12u14, licence MPL-2.0
      <dir>/usr/lib/libreoffice/share/autocorr/acor_<locale>.dat
      Zip files; SentenceExceptList.xml lists abbreviations with their period.
  Hand-written rows (below, HAND_ROWS) where neither source has the language
  or misses a common form; written for this list, no outside source. They
  hold every abbreviation the splitter's tests pin by name (NAMED_EXAMPLES;
  the script stops if one of them is missing).

Word lists, used only to drop rows (WORD_LISTS and ABBREVIATION_LISTS name
the files, WORD_LIST_PACKAGES the versions and licences). Unpack them all
into one folder and pass it as --words:

  apt-get download wamerican wbritish wngerman wfrench wspanish witalian \
      wportuguese wbrazilian wdanish wswedish wdutch wbulgarian \
      hunspell-cs hunspell-el hunspell-hr hunspell-hu hunspell-pl \
      hunspell-ro hunspell-ru hunspell-de-de hunspell-nl hunspell-sv
  for f in *.deb; do dpkg-deb -x "$f" words; done

Which rows are kept:
  - Every Lingua::Sentence row and every hand-written row, except rows made
    of a number and a lower-case unit or ending ("5км.", "10-ый."): such
    words end sentences as often as not.
  - A LibreOffice row, unless it is such a number row or an ordinary word
    of its language: a lower-case row of letters and one final period whose
    letters (the stem) are a word of the language's word lists. LibreOffice's
    lists hold many such words ("in.", "no.", "sun.", "min."), and with them
    "Come in. Sit down." stayed one sentence. Not taken as words: stems of
    one letter (word lists hold the letters themselves), stems that the
    language's hunspell dictionary lists as an abbreviation (with a period),
    and KEEP_STEMS, abbreviations that the word lists carry as bare stems.
    EXTRA_WORDS adds words the lists lack. Polish words are the stems that
    the hunspell dictionary inflects: Polish word lists (wpolish too) also
    hold the bare stems of hundreds of abbreviations, which never inflect.
    Rows with a capital stay: the splitter matches case-sensitively, so such
    a row only holds back a break after a word written the same way.
    Finnish has no word list in Debian 12; its rows are kept as they are.

Usage:
  gen_abbreviation_list.py --lingua DIR --libreoffice DIR --words DIR
      [--out FILE]
"""

import argparse
import os
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

LINGUA_VERSION = "liblingua-sentence-perl 1.100-3 (LGPL-3+)"
LIBREOFFICE_VERSION = "libreoffice-common 4:7.4.7-1+deb12u14 (MPL-2.0)"

# Codes in the order the rows are grouped.
CODES = ["be", "bg", "cs", "da", "de", "el", "en", "es", "fi", "fr", "hi",
         "hr", "hu", "it", "nl", "no", "pl", "pt", "ro", "ru", "sq", "sv",
         "ta", "te", "th", "uk", "un"]

LINGUA_CODES = {"cs", "da", "de", "el", "en", "es", "fi", "fr", "hu", "it",
                "nl", "pl", "pt", "ro", "ru", "sv"}

LIBREOFFICE_LOCALES = {
    "bg": ["bg-BG"], "cs": ["cs-CZ"], "da": ["da-DK"], "de": ["de"],
    "el": ["el-GR"], "en": ["en-US", "en-GB"], "es": ["es"], "fi": ["fi-FI"],
    "fr": ["fr"], "hr": ["hr-HR"], "hu": ["hu-HU"], "it": ["it"],
    "nl": ["nl-NL", "nl-BE"], "pl": ["pl-PL"], "pt": ["pt-PT", "pt-BR"],
    "ro": ["ro-RO"], "ru": ["ru-RU"], "sv": ["sv-SE"],
}

CYRILLIC_UPPER_RU = "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЭЮЯ"
CYRILLIC_UPPER_BE = "АБВГДЕЁЖЗІЙКЛМНОПРСТУЎФХЦЧШЫЭЮЯ"
CYRILLIC_UPPER_UK = "АБВГҐДЕЄЖЗИІЇЙКЛМНОПРСТУФХЦЧШЩЮЯ"
LATIN_UPPER = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def _letters(chars):
    return [c + "." for c in chars]


HAND_ROWS = {
    "be": _letters(CYRILLIC_UPPER_BE) + [
        "г.", "гг.", "ст.", "вул.", "тыс.", "млн.", "млрд.", "руб.", "кап.",
        "і г.д.", "с.", "п.", "н.", "кн.", "т.", "вып."],
    "bg": _letters("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЮЯ") + [
        "г.", "гр.", "ул.", "бул.", "пл.", "бл.", "вх.", "ет.", "ап.", "кв.",
        "проф.", "доц.", "д-р", "акад.", "инж.", "арх.", "ст.н.с.", "н.с.",
        "т.е.", "т.н.", "др.", "вж.", "стр.", "с.", "обл.", "хил.", "млн.",
        "млрд.", "лв.", "ст.", "напр.", "год.", "в.", "вв.", "чл.", "ал.",
        "т.", "с-р", "о-в", "сп.", "изд.", "бр.", "мин.", "сек.", "ч."],
    "cs": ["šk.", "tj.", "mj.", "např.", "atd.", "apod.", "resp.", "tzv.",
           "popř.", "př.", "str.", "č.", "odst.", "písm.", "zák.", "sb."],
    "da": ["årh.", "ca.", "bl.a.", "f.eks.", "dvs.", "osv.", "mht.", "nr.",
           "kl.", "jf.", "evt.", "vedr.", "pga.", "ift.", "mfl."],
    "de": ["Abschn.", "-str.", "-pl.", "-weg.", "-gr.", "-ges.", "-verb.",
           "-verw.", "-anst.", "-ver.", "-inst.", "-abt.", "-dir.", "-vers.",
           "-bez.", "-kr.", "-gem.", "z.B.", "u.a.", "usw.", "bzw.", "ca.",
           "d.h.", "Nr.", "Str.", "vgl.", "evtl.", "ggf."],
    "el": ["π.χ.", "κ.λπ.", "κ.ά.", "δηλ.", "βλ.", "σελ.", "αρ.", "π.Χ.",
           "μ.Χ.", "κ.", "κα."],
    "en": _letters(LATIN_UPPER) + [
        "Dr.", "Mr.", "Mrs.", "Ms.", "Prof.", "Sr.", "Jr.", "St.", "Mt.",
        "Jan.", "Feb.", "Mar.", "Apr.", "Jun.", "Jul.", "Aug.", "Sep.",
        "Sept.", "Oct.", "Nov.", "Dec.", "Ala.", "Ariz.", "Ark.", "Calif.",
        "Colo.", "Conn.", "Del.", "Fla.", "Ga.", "Ill.", "Ind.", "Kan.",
        "Ky.", "La.", "Md.", "Mass.", "Mich.", "Minn.", "Miss.", "Mo.",
        "Mont.", "Neb.", "Nev.", "Okla.", "Ore.", "Pa.", "Tenn.", "Tex.",
        "Va.", "Vt.", "Wash.", "Wis.", "Wyo.", "vs.", "i.e.", "e.g.",
        "a.k.a.", "U.S.A.", "U.S.", "U.K.", "etc.", "approx.", "Inc.",
        "Ltd.", "Co.", "Corp.", "Gov.", "Sen.", "Rep.", "Gen.", "Lt.",
        "Col.", "Capt.", "Sgt.", "Rev.", "Hon.", "No.", "Nos.", "Vol.",
        "pp.", "Fig.", "Figs.", "cf.", "viz.", "Ave.", "Blvd.", "Rd."],
    "es": ["p.ej.", "Sr.", "Sra.", "Srta.", "Dr.", "Dra.", "Ud.", "Uds.",
           "etc.", "pág.", "núm.", "tel.", "aprox.", "EE.UU.", "a.C.", "d.C."],
    "fi": ["esim.", "ns.", "mm.", "ym.", "jne.", "tms.", "yms.", "ks.",
           "n.", "s.", "v.", "klo.", "prof.", "tri."],
    "fr": ["É.-U.", "M.", "MM.", "Mme.", "Mlle.", "Dr.", "Pr.", "St.",
           "Ste.", "av.", "bd.", "apr.", "av.J.-C.", "apr.J.-C.", "cf.",
           "env.", "etc.", "ex.", "p.", "pp.", "t.", "vol.", "chap.", "fig.",
           "n°.", "p.ex.", "c.-à-d.", "R.-U."],
    "hi": [c + "." for c in "कखगघचछजझटठडढणतथदधनपफबभमयरलवशषसह"] + [
        "डॉ.", "श्री.", "सं."],
    "hr": _letters("ABCČĆDĐEFGHIJKLMNOPRSŠTUVZŽ") + [
        "npr.", "tj.", "itd.", "sl.", "dr.", "god.", "br.", "str.", "st.",
        "tzv.", "prof.", "mr.", "ul.", "čl.", "st.st."],
    "hu": ["pl.", "stb.", "ill.", "kb.", "ld.", "vö.", "ún.", "dr.", "Dr.",
           "u.", "ker.", "sz.", "kft.", "zrt.", "évf."],
    "it": ["sig.", "sigg.", "sig.ra", "dott.", "prof.", "ing.", "avv.",
           "ecc.", "es.", "pag.", "pagg.", "cap.", "n.", "art.", "c.a.",
           "d.C.", "a.C."],
    "nl": ["blz.", "bijv.", "bv.", "d.w.z.", "enz.", "i.p.v.", "m.b.t.",
           "o.a.", "t.o.v.", "z.g.a.n.", "nr.", "dhr.", "mevr.", "mr.",
           "dr.", "ir.", "drs.", "prof.", "ca.", "v.Chr.", "n.Chr.",
           "Mr", "Dr"],
    "no": _letters(LATIN_UPPER + "ÆØÅ") + [
        "bl.a.", "f.eks.", "osv.", "mv.", "nr.", "kl.", "ca.", "dvs.", "jf.",
        "evt.", "pga.", "mht.", "vedr.", "ang.", "iflg.", "ifm.", "dr.",
        "prof.", "adv.", "tlf.", "str.", "s.", "f.Kr.", "e.Kr.", "årh.",
        "m.a.o.", "m.m.", "o.l.", "bl.", "gt.", "pr.", "sk.", "st.", "t.o.m.",
        "fr.o.m.", "vs.", "res.", "red.", "kap.", "avd.", "mrd.", "mill.",
        "pst.", "ekskl.", "inkl."],
    "pl": ["np.", "itd.", "itp.", "tzn.", "tzw.", "ok.", "godz.", "ul.",
           "al.", "pl.", "nr.", "str.", "prof.", "dr.", "mgr.", "inż."],
    "pt": ["Sr.", "Sra.", "Dr.", "Dra.", "p.ex.", "pág.", "nº.", "av.",
           "etc.", "E.U.A.", "a.C.", "d.C.", "V.Exa.", "Exmo.", "Exma."],
    "ro": _letters(LATIN_UPPER) + [
        "dl.", "dna.", "dr.", "prof.", "ing.", "str.", "nr.", "bd.", "ap.",
        "sc.", "et.", "jud.", "mun.", "loc.", "com.", "p.", "pag.", "vol.",
        "etc.", "ș.a.", "ș.a.m.d.", "ex.", "cca.", "d.Hr.", "î.Hr.", "id.",
        "art.", "alin.", "lit.", "pct.", "cap.", "sec.", "min.", "gr.", "kg."],
    "ru": _letters(CYRILLIC_UPPER_RU) + [
        "г.", "гг.", "ул.", "д.", "кв.", "т.", "др.", "пр.", "т.е.", "т.д.",
        "т.п.", "им.", "стр.", "с.", "см.", "тыс.", "млн.", "млрд.", "руб.",
        "коп.", "проф.", "акад.", "вв."],
    "sq": ["p.sh."],
    "sv": ["bl.a.", "t.ex.", "o.s.v.", "osv.", "m.m.", "dvs.", "ca.", "kl.",
           "nr.", "s.k.", "f.d.", "jfr.", "resp.", "e.Kr.", "f.Kr."],
    "ta": ["கி.மு."],
    "te": ["శ్రీ.", "డా.", "కి.", "మీ.", "సం."],
    "th": [
        # Months (short forms).
        "ม.ค.", "ก.พ.", "มี.ค.", "เม.ย.", "พ.ค.", "มิ.ย.", "ก.ค.", "ส.ค.",
        "ก.ย.", "ต.ค.", "พ.ย.", "ธ.ค.",
        # Eras, titles, places and units.
        "พ.ศ.", "ค.ศ.", "จ.ศ.", "ร.ศ.", "ม.ศ.", "น.", "ส.", "ด.ช.", "ด.ญ.",
        "น.ส.", "ดร.", "ศ.", "รศ.", "ผศ.", "พล.อ.", "พล.ท.", "พล.ต.",
        "พ.อ.", "พ.ท.", "พ.ต.", "ร.อ.", "ร.ท.", "ร.ต.", "จ.ส.อ.", "ส.อ.",
        "พ.ต.อ.", "พ.ต.ท.", "พ.ต.ต.", "ร.ต.อ.", "ม.ร.ว.", "ม.ล.", "ม.จ.",
        "จ.", "อ.", "ต.", "ถ.", "ซ.", "ม.", "กม.", "ซม.", "มม.", "กก.",
        "ชม.", "ก.ม.", "ตร.ม.", "ตร.ว.", "ลบ.ม.", "สนง.", "กทม.", "ร.พ.",
        "รพ.", "ร.ร.", "รร.", "ม.ป.ป.", "ฯลฯ.", "ป.", "ปวช.", "ปวส.",
        "ส.ส.", "ส.ว.", "ครม.", "ร.ม.ต.", "รมต.", "นรม.", "ผอ.", "ผบ.",
        "ผกก.", "สภ.", "สน.", "ตร.", "ทบ.", "ทร.", "ทอ.", "บ.", "บจก.",
        "บมจ.", "หจก.", "โทร.", "ฉ.", "ล.", "หน.", "ค.", "ว.", "ว.ว.",
        "ป.ตรี.", "ป.โท.", "ป.เอก.", "พ.ร.บ.", "พ.ร.ก.", "ก.ศ.น.", "ศธ.",
        "สธ.", "มท.", "กษ.", "คค.", "พณ.", "อก.", "รง.", "วท.", "ทส.",
        "พน.", "กต.", "กค.", "ยธ.", "กห.", "สปสช.", "อบต.", "อบจ.", "อ.ส.ม.ท.",
        "สสส.", "ธกส.", "ธ.ก.ส.", "ก.ล.ต.", "ส.ค.ส.", "ภ.ง.ด.", "ร.ด.",
        "ส.ป.ก.", "อ.ส.ม.", "น.ศ.", "นศ.", "นร.", "ม.ต้น.", "ม.ปลาย."],
    "uk": _letters(CYRILLIC_UPPER_UK) + [
        "р.", "рр.", "вул.", "м.", "с.", "т.д.", "т.п.", "тис.", "млн.",
        "млрд.", "грн.", "коп.", "проф.", "акад.", "див.", "ст.", "ім."],
    "un": ["U.S.", "a.m", "a.m.", "p.m", "p.m.", "C++", "Notepad++",
           "Yahoo!", "Jeopardy!", ".NET", "Google+", "Joomla!"],
}

HEADER_LINES = [
    "#" + "-" * 76,
    "# Abbreviation list for the sentence splitter. The format is as follows",
    "#",
    "#  LANGUAGE\tabbreviation",
    "#",
]


def read_lingua(directory, code):
    path = os.path.join(directory, "nonbreaking_prefix." + code)
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if not line.endswith("."):
                line += "."
            rows.append(line)
    return rows


def read_libreoffice(directory, locale):
    path = os.path.join(directory, "acor_%s.dat" % locale)
    if not os.path.exists(path):
        return []
    with zipfile.ZipFile(path) as z:
        if "SentenceExceptList.xml" not in z.namelist():
            return []
        root = ET.fromstring(z.read("SentenceExceptList.xml"))
    rows = []
    for el in root.iter():
        for key, value in el.attrib.items():
            if key.endswith("abbreviated-name"):
                rows.append(value.strip())
    return rows


# Codes whose rows may lack the final period ("Mr", "Dr"; "a.m", "C++", ...).
# Elsewhere a row without it could never match: the splitter only asks about
# words that end in a sentence mark.
CODES_WITHOUT_FINAL_PERIOD = {"nl", "un"}


def usable(code, row):
    if not row or any(c.isspace() for c in row) or "\0" in row:
        return False
    return row.endswith(".") or code in CODES_WITHOUT_FINAL_PERIOD


# Word lists per code: (package, file under --words). A ".dic" file is a
# hunspell dictionary (its stems, without affix flags, in the encoding its
# ".aff" file names); any other file holds one word a line.
WORD_LISTS = {
    "bg": [("wbulgarian", "usr/share/dict/bulgarian")],
    "cs": [("hunspell-cs", "usr/share/hunspell/cs_CZ.dic")],
    "da": [("wdanish", "usr/share/dict/danish")],
    "de": [("wngerman", "usr/share/dict/ngerman")],
    "el": [("hunspell-el", "usr/share/hunspell/el_GR.dic")],
    "en": [("wamerican", "usr/share/dict/american-english"),
           ("wbritish", "usr/share/dict/british-english")],
    "es": [("wspanish", "usr/share/dict/spanish")],
    "fr": [("wfrench", "usr/share/dict/french")],
    "hr": [("hunspell-hr", "usr/share/hunspell/hr_HR.dic")],
    "hu": [("hunspell-hu", "usr/share/hunspell/hu_HU.dic")],
    "it": [("witalian", "usr/share/dict/italian")],
    "nl": [("wdutch", "usr/share/dict/dutch")],
    "pl": [("hunspell-pl", "usr/share/hunspell/pl_PL.dic")],
    "pt": [("wportuguese", "usr/share/dict/portuguese"),
           ("wbrazilian", "usr/share/dict/brazilian")],
    "ro": [("hunspell-ro", "usr/share/hunspell/ro_RO.dic")],
    "ru": [("hunspell-ru", "usr/share/hunspell/ru_RU.dic")],
    "sv": [("wswedish", "usr/share/dict/swedish")],
}

# Codes whose hunspell word list counts only stems that carry affix flags.
INFLECTED_STEMS_ONLY = {"pl"}

# Hunspell dictionaries whose entries with a final period are abbreviations.
ABBREVIATION_LISTS = {
    "cs": ("hunspell-cs", "usr/share/hunspell/cs_CZ.dic"),
    "de": ("hunspell-de-de", "usr/share/hunspell/de_DE.dic"),
    "hu": ("hunspell-hu", "usr/share/hunspell/hu_HU.dic"),
    "nl": ("hunspell-nl", "usr/share/hunspell/nl.dic"),
    "sv": ("hunspell-sv", "usr/share/hunspell/sv_SE.dic"),
}

WORD_LIST_PACKAGES = [
    ("wamerican", "2020.12.07-2", "SCOWL licence (permissive)"),
    ("wbritish", "2020.12.07-2", "SCOWL licence (permissive)"),
    ("wngerman", "20161207-11", "GPL-2+"),
    ("wfrench", "1.2.7-2", "GPL-2+"),
    ("wspanish", "1.0.30", "public domain"),
    ("witalian", "1.10", "GPL-3+"),
    ("wportuguese", "20220621-1", "GPL-2+ or LGPL-2.1+ or MPL-1.1"),
    ("wbrazilian", "3.0~beta4-24", "GPL-2"),
    ("wdanish", "1.6.36-14", "GPL-2+"),
    ("wswedish", "1.4.5-3", "GPL-2+"),
    ("wdutch", "1:2.20.19-2", "BSD or CC-BY-3.0"),
    ("wbulgarian", "4.1-7", "GPL-2"),
    ("hunspell-cs", "1:7.5.0-1", "GPL-2"),
    ("hunspell-el", "1:7.5.0-1", "MPL-1.1 or GPL-2 or LGPL-2.1"),
    ("hunspell-hr", "1:7.5.0-1", "LGPL or SISSL"),
    ("hunspell-hu", "1:7.5.0-1", "GPL-3+ or LGPL-3+ or MPL-2.0+"),
    ("hunspell-pl", "1:7.5.0-1", "GPL or LGPL or MPL or Apache-2.0 or CC-SA-1.0"),
    ("hunspell-ro", "1:7.5.0-1", "GPL-2 or LGPL-2.1 or MPL-1.1"),
    ("hunspell-ru", "1:7.5.0-1", "BSD-style (4 clauses)"),
    ("hunspell-de-de", "20161207-11", "GPL-2+"),
    ("hunspell-nl", "2:2.20.19-2", "BSD or CC-BY-3.0"),
    ("hunspell-sv", "1:7.5.0-1", "LGPL-3"),
]

# Abbreviations that the word lists carry as bare stems (they are not words
# a sentence ends with): kept although the stem is "in the dictionary".
KEEP_STEMS = {
    "en": ["acct", "assoc", "asst", "avg", "cont", "corp", "ct", "dept", "esp",
           "excl", "ft", "gov", "govt", "hr", "hrs", "ibid", "inc", "int",
           "mi", "misc", "natl", "neg", "obj", "pl", "resp", "sq", "subj"],
    # Names of the letters written with two or three characters.
    "hu": ["cs", "dz", "dzs", "gy", "ly", "ny", "sz", "ty", "zs"],
    # Month abbreviations and a few titles.
    "ro": ["feb", "apr", "aug", "dec", "oct", "sept", "jr", "st", "vs"],
}

# Ordinary words that the word lists lack ("mon" as in "c'mon", "org" as
# the domain written on its own).
EXTRA_WORDS = {
    "en": ["mon", "org"],
}

# Abbreviations the splitter's tests pin by name; each must be in the list.
NAMED_EXAMPLES = [
    ("en", "Dr."), ("en", "Mr."), ("en", "Jan."), ("en", "Calif."),
    ("en", "vs."), ("en", "i.e."), ("en", "a.k.a."), ("en", "U.S.A."),
    ("de", "Abschn."), ("de", "-str."), ("cs", "šk."), ("da", "årh."),
    ("es", "p.ej."), ("fr", "É.-U."), ("un", "U.S."), ("un", "a.m"),
    ("un", "a.m."), ("un", "p.m"), ("un", "p.m."),
]

# A number followed by a lower-case unit or ending, such as "5км." or
# "10-ый.".
NUMBER_WITH_UNIT = re.compile(r"^[0-9]+-?([^\W\d_]+)\.?$")


def is_number_with_unit(row):
    m = NUMBER_WITH_UNIT.match(row)
    return bool(m) and m.group(1) == m.group(1).lower()


def _hunspell_encoding(dic_path):
    with open(dic_path[:-4] + ".aff", "rb") as f:
        m = re.search(rb"^SET\s+(\S+)", f.read(), re.M)
    name = m.group(1).decode("ascii") if m else "UTF-8"
    return {"ISO8859-7": "iso8859_7", "ISO8859-2": "iso8859_2"}.get(name, name)


def read_hunspell(path, inflected_only=False):
    """The stems of a hunspell .dic file (only those with affix flags when
    inflected_only is set)."""
    with open(path, encoding=_hunspell_encoding(path), errors="replace") as f:
        lines = f.read().split("\n")[1:]  # the first line is the entry count
    out = []
    for line in lines:
        entry = re.split(r"[\t ]", line.strip(), 1)[0]
        if not entry:
            continue
        stem, _, flags = entry.partition("/")
        if inflected_only and not flags:
            continue
        out.append(stem)
    return out


def read_plain_words(path):
    with open(path, "rb") as f:
        raw = f.read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        text = raw.decode("latin-1")  # wswedish is in ISO-8859-1
    return [w.strip() for w in text.split("\n") if w.strip()]


def load_words(words_dir, code):
    words = set(EXTRA_WORDS.get(code, []))
    for _, rel in WORD_LISTS.get(code, []):
        path = os.path.join(words_dir, rel)
        if path.endswith(".dic"):
            words.update(read_hunspell(path, code in INFLECTED_STEMS_ONLY))
        else:
            words.update(read_plain_words(path))
    return words


def load_listed_abbreviations(words_dir, code):
    if code not in ABBREVIATION_LISTS:
        return set()
    path = os.path.join(words_dir, ABBREVIATION_LISTS[code][1])
    return {w[:-1] for w in read_hunspell(path) if len(w) > 1 and w.endswith(".")}


def is_ordinary_word(code, row, words, listed_abbreviations):
    if not row.endswith("."):
        return False
    stem = row[:-1]
    if len(stem) < 2 or not stem.isalpha() or stem != stem.lower():
        return False
    if stem in KEEP_STEMS.get(code, []) or stem in listed_abbreviations:
        return False
    return stem in words


def build_rows(lingua_dir, lo_dir, words_dir):
    """The rows in output order, and the rows dropped per code."""
    out = []
    dropped = {}
    for code in CODES:
        curated = []
        if code in LINGUA_CODES:
            curated += read_lingua(lingua_dir, code)
        curated += HAND_ROWS.get(code, [])
        from_libreoffice = []
        for locale in LIBREOFFICE_LOCALES.get(code, []):
            from_libreoffice += read_libreoffice(lo_dir, locale)
        words = load_words(words_dir, code)
        listed = load_listed_abbreviations(words_dir, code)
        curated_set = set(curated)
        seen = set()
        # Source order: Lingua::Sentence, LibreOffice, hand-written.
        lingua_count = len(curated) - len(HAND_ROWS.get(code, []))
        ordered = (curated[:lingua_count] + from_libreoffice +
                   curated[lingua_count:])
        for row in ordered:
            if not usable(code, row) or row in seen:
                continue
            seen.add(row)
            drop = is_number_with_unit(row) or (
                row not in curated_set and
                is_ordinary_word(code, row, words, listed))
            if drop:
                dropped.setdefault(code, []).append(row)
            else:
                out.append((code, row))
    present = set(out)
    missing = [e for e in NAMED_EXAMPLES if e not in present]
    if missing:
        sys.exit("named examples missing from the list: %r" % missing)
    return out, dropped


def cxx_escape_chunks(text):
    """Splits text into C++ string literal lines, escaping as needed."""
    lines = text.split("\n")
    chunks = []
    for i, line in enumerate(lines):
        last = i == len(lines) - 1
        if last and not line:
            break
        esc = (line.replace("\\", "\\\\").replace("\"", "\\\"")
               .replace("\t", "\\t").replace("?", "\\?"))
        chunks.append("    \"%s%s\"" % (esc, "" if last else "\\n"))
    return chunks


def render(rows):
    text = "\n" + "\n".join(HEADER_LINES) + "\n"
    text += "".join("%s\t%s\n" % r for r in rows)
    counts = {}
    for code, _ in rows:
        counts[code] = counts.get(code, 0) + 1
    out = []
    out.append("// Generated by translating/util/gen/gen_abbreviation_list.py; do not edit.")
    out.append("//")
    out.append("// Sources (Debian 12 packages):")
    out.append("//   %s: Lingua-Sentence nonbreaking_prefix.* files" % LINGUA_VERSION)
    out.append("//   %s: autocorr/acor_*.dat SentenceExceptList.xml" % LIBREOFFICE_VERSION)
    out.append("//   hand-written rows in the generator (no outside source)")
    out.append("// Word lists used to drop ordinary words (Debian 12 packages):")
    for pkg, version, licence in WORD_LIST_PACKAGES:
        out.append("//   %s %s (%s)" % (pkg, version, licence))
    out.append("// %d rows: %s" % (len(rows), ", ".join(
        "%s %d" % (c, counts.get(c, 0)) for c in CODES)))
    out.append("")
    out.append('#include "translating/util/abbreviation_list.h"')
    out.append("")
    out.append("namespace translating {")
    out.append("")
    out.append("const char kAbbreviationList[] =")
    out.extend(cxx_escape_chunks(text))
    out[-1] += ";"
    out.append("")
    out.append("const int kAbbreviationListSize = sizeof(kAbbreviationList) - 1;")
    out.append("")
    out.append("}  // namespace translating")
    return "\n".join(out) + "\n"


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--lingua", required=True,
                   help="folder holding nonbreaking_prefix.<code> files")
    p.add_argument("--libreoffice", required=True,
                   help="folder holding acor_<locale>.dat files")
    p.add_argument("--words", required=True,
                   help="folder holding the unpacked word-list packages")
    p.add_argument("--out", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "abbreviation_list.cc"))
    args = p.parse_args()
    rows, dropped = build_rows(args.lingua, args.libreoffice, args.words)
    for code in CODES:
        if code in dropped:
            print("%s: dropped %d: %s" % (code, len(dropped[code]),
                                          " ".join(dropped[code])),
                  file=sys.stderr)
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(render(rows))
    print("wrote %d rows to %s" % (len(rows), args.out), file=sys.stderr)


if __name__ == "__main__":
    main()
