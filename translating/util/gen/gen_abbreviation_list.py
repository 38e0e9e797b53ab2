#!/usr/bin/env python3
"""Writes translating/util/abbreviation_list.cc, the sentence splitter's list
of abbreviations that do not end a sentence.

Run by hand; the output is committed and the build needs none of the inputs.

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
  or misses a common form; written for this list, no outside source.

Usage:
  gen_abbreviation_list.py --lingua DIR --libreoffice DIR [--out FILE]
"""

import argparse
import os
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


def build_rows(lingua_dir, lo_dir):
    out = []
    for code in CODES:
        candidates = []
        if code in LINGUA_CODES:
            candidates += read_lingua(lingua_dir, code)
        for locale in LIBREOFFICE_LOCALES.get(code, []):
            candidates += read_libreoffice(lo_dir, locale)
        candidates += HAND_ROWS.get(code, [])
        seen = set()
        for row in candidates:
            if usable(code, row) and row not in seen:
                seen.add(row)
                out.append((code, row))
    return out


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
    p.add_argument("--out", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "abbreviation_list.cc"))
    args = p.parse_args()
    rows = build_rows(args.lingua, args.libreoffice)
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(render(rows))
    print("wrote %d rows to %s" % (len(rows), args.out), file=sys.stderr)


if __name__ == "__main__":
    main()
