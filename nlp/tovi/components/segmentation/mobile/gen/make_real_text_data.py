#!/usr/bin/python3
"""Builds training text and held-out sets for the word segmenter from real
running text, with silver word boundaries from a dictionary-based analyser.

Text comes from Debian packages that this script fetches by name into
CACHE_DIR (apt-get download, then dpkg-deb -x; nothing is installed):
documentation and the message catalogues of the packages listed below.
Chinese (zh_CN) and Japanese runs are maximal runs of CJK ideographs, kana,
CJK punctuation and full-width forms; Thai runs are maximal runs of Thai
letters, vowels and tone marks. Labels: Japanese by MeCab with the IPADIC
dictionary (mecab, mecab-ipadic-utf8), Chinese by jieba's default cut
(python3-jieba), Thai by libthai (libthai0, libthai-data).

Some text is reserved for an independent check and never read here: the
packages in RESERVED_PACKAGES and the Thai catalogues in RESERVED_TH_CATALOGUES
(the script stops if a source names one). The held-out packages (HELD_OUT)
give the held-out sets only; every run found in a held-out set, or in the
older Thai real-text set (EVAL_DIR/th-text.txt), is removed from training.

Usage: make_real_text_data.py CACHE_DIR OUT_DIR EVAL_DIR
Writes OUT_DIR/train.<lang>-text.txt, EVAL_DIR/<set>.txt for the sets in
EVAL_SETS and EVAL_DIR/PROVENANCE.text: one run per line, words separated by
one ASCII space. Needs network access to Debian's archive on the first run.
"""
import fnmatch
import gettext
import glob
import gzip
import html.parser
import os
import random
import re
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_thai_text_set import LibThai, package_version  # noqa: E402

SEED = 20261215
EVAL_SEED = 5113
EVAL_RUNS = 600
EVAL_MIN_CHARS = 8
TRAIN_MIN_CHARS = 2

# Kept for an independent check: never read, in any form.
RESERVED_PACKAGES = ("manpages-zh", "manpages-ja")
RESERVED_TH_CATALOGUES = (
    "Linux-PAM", "PackageKit", "apt", "at-spi2-core", "dpkg", "gdk-pixbuf", "glib20", "grep",
    "gtk20", "gtk20-properties", "gtk30", "gtk30-properties", "iso_15924", "iso_3166*",
    "iso_4217", "iso_639*", "libapt-pkg6.0", "python-apt", "shared-mime-info",
    "software-properties", "xdg-user-dirs")

# Packages whose message catalogues give text in all three languages.
CATALOGUE_PACKAGES = (
    "baobab", "debconf-i18n", "evince-common", "evolution-data-server-common", "file-roller",
    "gedit-common", "glib-networking-common", "gnome-calculator", "gnome-control-center-data",
    "gnome-desktop3-data", "gnome-disk-utility", "gnome-shell-common", "gnome-software-common",
    "gnome-system-monitor", "gnome-terminal-data", "gvfs-common", "libfm-data",
    "libgweather-4-common", "libsoup-3.0-common", "lxpanel-data", "mousepad", "nautilus-data",
    "network-manager", "pcmanfm", "ristretto", "synaptic", "tasksel-data", "thunar-data",
    "totem-common", "xfce4-panel", "xfce4-session", "xfce4-settings", "xfce4-terminal",
    "xfdesktop4-data", "xfwm4")

# More packages with Thai catalogues (read for Thai only): the catalogues
# above give too little Thai text for the model to learn libthai's splitting
# of compounds beyond the most common ones.
TH_CATALOGUE_PACKAGES = (
    "caja-common", "calligra-data", "cinnamon-l10n", "gimp-data", "grass-core", "inkscape",
    "k3b-i18n", "kate5-data", "kde-cli-tools-data", "kicad", "kipi-plugins-common", "kmail",
    "kolourpaint", "konq-plugins", "konqueror", "konsole", "korganizer", "kwin-data",
    "libgtksourceview-4-common", "libkf5kdelibs4support-data", "libkf5khtml-data",
    "libkf5wallet-data", "libkf5xmlgui-data", "libwnck-3-common", "libxfce4ui-common", "lokalize",
    "marco-common", "mate-applets-common", "mate-control-center-common", "mate-desktop-common",
    "mate-panel-common", "mate-power-manager-common", "mate-screensaver-common",
    "mate-settings-daemon-common", "mate-system-monitor-common", "mate-terminal-common",
    "mate-utils-common", "metacity-common", "muffin-common", "mutter-common", "navit-data",
    "network-manager-gnome", "okular", "orage-data", "orca", "parole", "pidgin-data",
    "plasma-desktop-data", "plasma-workspace-data", "pluma-common", "poedit-common",
    "remmina-common", "rhythmbox-data", "rygel", "seahorse", "shotwell-common", "shutter",
    "sound-juicer", "sugar-session", "tortoisehg", "tracker", "transmission-gtk", "tuxpaint-data",
    "vinagre", "vino", "vlc-l10n", "xarchiver", "xfburn", "xfce4-power-manager-data",
    "zenity-common")

TRAIN = {
    "zh": ("debian-reference-zh-cn", "libreoffice-l10n-zh-cn") + CATALOGUE_PACKAGES,
    "ja": ("debian-reference-ja", "developers-reference-ja",
           "libreoffice-l10n-ja") + CATALOGUE_PACKAGES,
    "th": ("libreoffice-l10n-th",) + CATALOGUE_PACKAGES + TH_CATALOGUE_PACKAGES,
}
# Held-out set name and the packages it comes from (kept out of training).
HELD_OUT = {
    "zh": ("zh-text", ("maint-guide-zh-cn", "firefox-esr-l10n-zh-cn")),
    "ja": ("ja-text", ("maint-guide-ja", "firefox-esr-l10n-ja")),
    "th": ("th-text2", ("firefox-esr-l10n-th",)),
}
EVAL_SETS = [HELD_OUT[lang][0] for lang in ("zh", "ja", "th")]

# Locale folder names of the catalogues (gettext and LibreOffice spellings).
LOCALES = {"zh": ("zh_CN", "zh-CN"), "ja": ("ja",), "th": ("th",)}
# Documentation files per language (the other files of a package are its
# catalogues, matched by LOCALES).
DOCUMENTS = {
    "zh": ("*/debian-reference.zh-cn.txt*", "*/maint-guide.zh-cn.txt.gz"),
    "ja": ("*/debian-reference.ja.txt*", "*/developers-reference/ja/*.html",
           "*/maint-guide.ja.txt.gz"),
    "th": (),
}
CJK_RUN = re.compile("[\u3001-\u3003\u3005-\u3007\u300c-\u300f\u3041-\u309f\u30a0-\u30ff"
                     "\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\uff01-\uff5e]+")
THAI_RUN = re.compile("[\u0e01-\u0e3a\u0e40-\u0e4e]+")


def check_not_reserved(packages):
    for pkg in packages:
        if pkg in RESERVED_PACKAGES:
            sys.exit("make_real_text_data.py: %s is reserved for an independent check; "
                     "remove it from the sources" % pkg)


def reserved_catalogue(lang, path):
    name = os.path.splitext(os.path.basename(path))[0]
    return lang == "th" and any(fnmatch.fnmatchcase(name, p) for p in RESERVED_TH_CATALOGUES)


def fetch(cache, pkg):
    """Unpacks `pkg` (downloading it once) and returns (root, version)."""
    debs = glob.glob(os.path.join(cache, "debs", pkg + "_*.deb"))
    if not debs:
        os.makedirs(os.path.join(cache, "debs"), exist_ok=True)
        subprocess.run(["apt-get", "download", "-q", pkg], cwd=os.path.join(cache, "debs"),
                       check=True, stdout=subprocess.DEVNULL)
        debs = glob.glob(os.path.join(cache, "debs", pkg + "_*.deb"))
    deb = sorted(debs)[-1]
    root = os.path.join(cache, "root", pkg)
    if not os.path.isdir(root):
        os.makedirs(root)
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
    version = subprocess.run(["dpkg-deb", "-f", deb, "Version"], capture_output=True,
                             text=True, check=True).stdout.strip()
    return root, version


def licence(root, pkg):
    path = os.path.join(root, "usr/share/doc", pkg, "copyright")
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("License:") and line[8:].strip():
                    return line[8:].strip() + " (see the package copyright file)"
    except OSError:
        pass
    return "see the package copyright file"


class _HtmlText(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.lines = []

    def handle_data(self, data):
        self.lines.extend(data.splitlines())


def document_lines(path):
    if path.endswith(".gz"):
        with gzip.open(path, "rt", encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    if path.endswith(".html"):
        parser = _HtmlText()
        parser.feed(text)
        return parser.lines
    return text.splitlines()


def catalogue_lines(path):
    with open(path, "rb") as f:
        catalogue = gettext.GNUTranslations(f)._catalog
    return [text for msgid, text in catalogue.items() if msgid]


def langpack_lines(path, lang):
    """Values of the Fluent and properties files of a browser language pack."""
    lines = []
    with zipfile.ZipFile(path) as z:
        for name in sorted(z.namelist()):
            if name.endswith((".ftl", ".properties")):
                for line in z.read(name).decode("utf-8", "replace").splitlines():
                    lines.append(line.partition("=")[2] if "=" in line else line)
    return lines


def package_lines(root, lang):
    """Text lines of the package unpacked at `root` in language `lang`."""
    lines = []
    for dirpath, _, files in os.walk(root):
        for name in sorted(files):
            path = os.path.join(dirpath, name)
            parts = path.split(os.sep)
            if name.endswith(".mo") and "LC_MESSAGES" in parts:
                if parts[parts.index("LC_MESSAGES") - 1] not in LOCALES[lang]:
                    continue
                if reserved_catalogue(lang, path):
                    print("left out (reserved):", path, file=sys.stderr)
                    continue
                lines += catalogue_lines(path)
            elif name.endswith(".xpi") and "langpack" in name:
                lines += langpack_lines(path, lang)
            elif any(fnmatch.fnmatchcase(path, p) for p in DOCUMENTS[lang]):
                lines += document_lines(path)
    return lines


def runs_of(lines, lang, min_chars):
    pattern = THAI_RUN if lang == "th" else CJK_RUN
    runs = set()
    for line in lines:
        runs.update(r for r in pattern.findall(line) if len(r) >= min_chars)
    if lang != "th":
        # Runs made of punctuation only carry no word boundary worth learning.
        runs = {r for r in runs if re.search("[\u3041-\u30ff\u3400-\u9fff]", r)}
    return runs


def label(lang, runs):
    """Words of each run by the language's analyser; runs whose words do not
    spell the run again are dropped."""
    if lang == "ja":
        out = subprocess.run(["mecab", "-d", "/var/lib/mecab/dic/ipadic-utf8", "-Owakati"],
                             input="\n".join(runs) + "\n", capture_output=True, text=True,
                             check=True).stdout.splitlines()
        words = [line.split() for line in out]
        assert len(words) == len(runs)
    elif lang == "zh":
        import jieba
        jieba.setLogLevel(60)
        words = [[w for w in jieba.cut(r) if w.strip()] for r in runs]
    else:
        breaker = LibThai()
        words = [breaker.words(r) for r in runs]
    return [" ".join(w) for r, w in zip(runs, words) if "".join(w) == r]


def read_words(path):
    try:
        with open(path, encoding="utf-8") as f:
            return {line.strip().replace(" ", "") for line in f if line.strip()}
    except OSError:
        return set()


ANALYSERS = {
    "zh": ("python3-jieba", "jieba.cut, default dictionary and HMM"),
    "ja": ("mecab-ipadic-utf8", "mecab -Owakati (mecab %s)"),
    "th": ("libthai-data", "th_brk_find_breaks (libthai0 %s)"),
}


def main():
    if len(sys.argv) == 2 and sys.argv[1] in ("-h", "--help"):
        print(__doc__)
        sys.exit(0)
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    cache, out_dir, eval_dir = sys.argv[1:4]
    os.makedirs(out_dir, exist_ok=True)
    os.makedirs(eval_dir, exist_ok=True)
    prov = ["# Real-text held-out sets (silver word boundaries) and the real-text training",
            "# streams train.<lang>-text; no run of a held-out set is used for training.",
            "# role\tlanguage\tpackage\tversion\tlicence"]
    older_th = read_words(os.path.join(eval_dir, "th-text.txt"))
    for lang in ("zh", "ja", "th"):
        name, held_packages = HELD_OUT[lang]
        check_not_reserved(TRAIN[lang] + held_packages)
        assert not set(TRAIN[lang]) & set(held_packages)
        held_runs = set()
        for pkg in held_packages:
            root, version = fetch(cache, pkg)
            found = runs_of(package_lines(root, lang), lang, TRAIN_MIN_CHARS)
            held_runs |= found
            prov.append("\t".join(["held-out " + name, lang, pkg, version, licence(root, pkg)]))
            print(lang, "held-out", pkg, len(found), "runs", file=sys.stderr, flush=True)
        train_runs = set()
        for pkg in TRAIN[lang]:
            root, version = fetch(cache, pkg)
            found = runs_of(package_lines(root, lang), lang, TRAIN_MIN_CHARS)
            if found:
                train_runs |= found
                prov.append("\t".join(["training", lang, pkg, version, licence(root, pkg)]))
        train_runs -= held_runs
        if lang == "th":
            train_runs -= older_th
        candidates = sorted(r for r in held_runs if len(r) >= EVAL_MIN_CHARS)
        chosen = random.Random(EVAL_SEED).sample(candidates, min(EVAL_RUNS, len(candidates)))
        held = label(lang, chosen)
        with open(os.path.join(eval_dir, name + ".txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(held) + "\n")
        train = label(lang, sorted(train_runs))
        random.Random(SEED).shuffle(train)
        with open(os.path.join(out_dir, "train.%s-text.txt" % lang), "w",
                  encoding="utf-8") as f:
            f.write("\n".join(train) + "\n")
        pkg, how = ANALYSERS[lang]
        how = how % package_version("mecab" if lang == "ja" else "libthai0") if "%" in how else how
        prov.append("\t".join(["labeller", lang, pkg, package_version(pkg), how]))
        prov.append("# %s: %d runs of at least %d characters, sampled with seed %d from %d"
                    % (name, len(held), EVAL_MIN_CHARS, EVAL_SEED, len(candidates)))
        print(lang, "training runs", len(train), "characters",
              sum(len(t) for t in train), "held-out", len(held), file=sys.stderr, flush=True)
    prov.append("# Reserved for an independent check and never read: packages %s; Thai "
                "catalogues %s" % (" ".join(RESERVED_PACKAGES), " ".join(RESERVED_TH_CATALOGUES)))
    prov.append("# Produced by nlp/tovi/components/segmentation/mobile/gen/make_real_text_data.py")
    with open(os.path.join(eval_dir, "PROVENANCE.text"), "w", encoding="utf-8") as f:
        f.write("\n".join(prov) + "\n")


if __name__ == "__main__":
    main()
