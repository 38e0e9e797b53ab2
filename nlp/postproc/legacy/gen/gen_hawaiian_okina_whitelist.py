#!/usr/bin/python3
"""Writes hawaiian_okina_whitelist_data.inc: the Hawaiian words whose initial
apostrophe the Polynesian post-processor writes as the okina (U+02BB).

Sources, in the order of the list:
  1. the fixed first entries (the most frequent okina-initial words);
  2. a hand-curated list of common okina-initial Hawaiian words (numbers,
     pronouns, nature, family, everyday words), part of this library;
  3. okina-initial words of Debian's CLDR Hawaiian locale data
     (unicode-cldr-core, /usr/share/unicode/cldr/common/main/haw.xml;
     licence Unicode-DFS-2016) and of the Hawaiian catalogues of iso-codes
     (/usr/share/locale/haw/LC_MESSAGES/iso_*.mo; licence LGPL-2.1+);
  4. the fixed last entries.
Words are lower-cased (Python's full lower-casing), U+2018 and U+0027 used
as okina are written U+02BB, duplicates keep their first place. The one
mixed-case entry "ʻohʻŌ" is kept as it is. The package versions read are
recorded in the output. Deterministic: no randomness.

Output: words separated by blanks, ten to a line, the text beginning and
ending with a newline.

Usage: gen_hawaiian_okina_whitelist.py [--check]
(--check exits with 77, a skip, when the installed package versions are not
the recorded ones.)
"""
import gettext
import glob
import re
import subprocess
import sys
from pathlib import Path

OUTPUT = Path(__file__).resolve().parent.parent / "hawaiian_okina_whitelist_data.inc"
OKINA = "\u02bb"
SKIPPED = 77  # exit code of --check when the sources differ in version

FIRST = ["ʻo", "ʻa", "ʻi", "ʻe", "ʻoku", "ʻia", "ʻana", "ʻoe", "ʻoukou", "ʻaʻole", "ʻikai",
         "ʻole", "ʻike"]
LAST = ["ʻakani", "ʻakahikuleana", "ʻaiʻai", "ʻailolo", "ʻadara", "ʻabirama", "ʻabia"]
MIXED_CASE = "ʻohʻŌ"

CURATED = """
ʻaʻa ʻaʻahu ʻaʻala ʻaʻama ʻaʻe ʻaʻohe ʻaʻā ʻahahui ʻahaʻaina ʻahi ʻahiahi ʻahu ʻahuʻula
ʻai ʻaina ʻāina ʻaila ʻaihue ʻakahi ʻakahai ʻākau ʻakaʻaka ʻakamai ʻala ʻalaea ʻalalā
ʻalemanaka ʻalihi ʻalohilohi ʻama ʻamaʻama ʻamakihi ʻānela ʻanakē ʻanakala ʻano ʻao
ʻaoʻao ʻāpana ʻapapane ʻape ʻapo ʻāpono ʻau ʻauʻau ʻauhau ʻaumakua ʻauwaʻa ʻauinalā
ʻawa ʻawaʻawa ʻawapuhi ʻē ʻeā ʻehā ʻeha ʻehaʻeha ʻehia ʻehiku ʻeiwa ʻeke ʻekahi ʻekolu
ʻelele ʻeleʻele ʻelemakule ʻelima ʻelua ʻeono ʻewalu ʻiʻiwi ʻiʻo ʻiliahi ʻili ʻilima
ʻīlio ʻino ʻio ʻiole ʻiwa ʻiwi ʻō ʻōʻō ʻohana ʻohe ʻōhelo ʻohi ʻōhiʻa ʻokana ʻōkole
ʻōlelo ʻoli ʻolu ʻoluʻolu ʻōmaʻomaʻo ʻono ʻōpae ʻōpala ʻōpū ʻōpio ʻōpiopio ʻuala ʻuhane
ʻuku ʻukulele ʻula ʻulaʻula ʻulu ʻulī ʻumi ʻuʻuku ʻupena ʻuʻi ʻalua ʻakolu ʻahā ʻalima
ʻaono ʻahiku ʻawalu ʻaiwa ʻumikumamākahi ʻumikumamālua ʻumikumamākolu ʻumikumamāhā
ʻumikumamālima ʻumikumamāono ʻumikumamāhiku ʻumikumamāwalu ʻumikumamāiwa ʻaʻahuʻula
ʻahaʻōlelo ʻāpapa ʻauana ʻaukā ʻēlau ʻeleu ʻīkoi ʻiliʻili ʻōlino ʻōhua ʻōniu ʻōwili
ʻuhaʻuha ʻuwā ʻuʻina ʻoiaʻiʻo ʻoi ʻoia ʻōiwi ʻokoʻa ʻoʻoleʻa ʻōpiʻopiʻo ʻaʻole ʻaʻeʻa
ʻakena ʻālana ʻāhinahina ʻalaʻala ʻaʻaliʻi ʻohaʻi ʻōhā ʻōkaikai ʻūlili ʻuʻa
ʻakoʻakoʻa ʻalamihi ʻalani ʻanuenue ʻāweoweo ʻōʻio ʻōpelu ʻoʻopu ʻulua ʻōpihi ʻēheu
ʻenuhe ʻinamona ʻiʻini ʻumeke ʻukana ʻūniki ʻōlapa ʻōlena ʻōmole ʻohu ʻōpuʻu ʻalopeke
ʻakikiki ʻakiapōlāʻau ʻākohekohe ʻalawī ʻanianiau ʻelepaio ʻākepa ʻōmaʻo ʻalae ʻaukuʻu
ʻuaʻu ʻākala ʻieʻie ʻōlona ʻuki ʻūlei ʻākulikuli ʻewa ʻaiea ʻiolani ʻōlaʻa ʻupolu
ʻalenuihāhā ʻehukai
"""


def package_version(name):
    try:
        return subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], check=True,
                              capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return "not installed"


def okina_words(text):
    text = text.replace("\u2018", OKINA)
    for word in re.findall(r"(?<![\w\u02bb])\u02bb[\w\u02bb]+", text):
        yield word.lower()


def debian_words():
    words = []
    cldr = Path("/usr/share/unicode/cldr/common/main/haw.xml")
    if cldr.exists():
        words.extend(okina_words(cldr.read_text(encoding="utf-8")))
    for path in sorted(glob.glob("/usr/share/locale/haw/LC_MESSAGES/iso_*.mo")):
        with open(path, "rb") as f:
            catalog = gettext.GNUTranslations(f)._catalog
        for key in sorted(catalog, key=str):
            if isinstance(catalog[key], str):
                words.extend(okina_words(catalog[key]))
    return words


def main():
    ordered = []
    seen = set()
    # Debian's texts also hold abbreviations ("ʻAp.", "ʻOk."): words of fewer
    # than three letters after the okina are left out.
    extracted = [w for w in debian_words() if len(w) >= 4]
    for word in FIRST + CURATED.split() + [MIXED_CASE] + extracted:
        if word not in seen and word not in LAST and len(word) > 1:
            seen.add(word)
            ordered.append(word)
    ordered += LAST
    assert all(w.startswith(OKINA) for w in ordered)
    assert all(w == w.lower() or w == MIXED_CASE for w in ordered)
    assert "ʻaloha" not in seen
    lines = [" ".join(ordered[i:i + 10]) for i in range(0, len(ordered), 10)]
    text = "\n" + "\n".join(lines) + "\n"
    body = "\n".join(['    "\\n"'] + [f'    "{line}\\n"' for line in lines])
    inc = (
        "// Generated by gen/gen_hawaiian_okina_whitelist.py; do not edit.\n"
        "// Sources: fixed first and last entries; a hand-curated word list;\n"
        f"// unicode-cldr-core {package_version('unicode-cldr-core')} (haw.xml, "
        "Unicode-DFS-2016);\n"
        f"// iso-codes {package_version('iso-codes')} (Hawaiian catalogues, LGPL-2.1+).\n"
        f"// {len(ordered)} words, {len(text.encode('utf-8'))} bytes.\n"
        "constexpr char kHawaiianOkinaWords[] =\n" + body + ";\n")
    if "--check" in sys.argv:
        committed = OUTPUT.read_text(encoding="utf-8")
        if committed.splitlines()[2:4] != inc.splitlines()[2:4]:
            # Other package versions than the committed list was made from.
            print("skipped: installed package versions differ from the recorded ones")
            sys.exit(SKIPPED)
        if committed != inc:
            sys.exit(f"{OUTPUT} is out of date")
        return
    OUTPUT.write_text(inc, encoding="utf-8")


if __name__ == "__main__":
    main()
