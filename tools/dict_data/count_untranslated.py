#!/usr/bin/python3
"""Counts the German words that a German-English dictionary leaves untranslated.

Translates the sentences (one a line, e.g. german_sentences.txt of
make_deu_eng.py) with the command-line translator of the jar, through the
JNI library, and prints:

  words      the German words of the input (tokens holding a letter);
  unchanged  the German words that come out unchanged: words of a sentence
             that its translation holds as they are (lower-cased) and that
             are no English word of the phrase table;
  passed     the words of the translations that are no English word of the
             table: German that passed through untranslated, whole or as a
             part of a split compound;
  shares     unchanged / words and passed / words.

  count_untranslated.py --java JAVA --jar JAR --libdir DIR --dict-dir DIR
                        --phrases phrases.tsv --sentences german_sentences.txt

Python 3 standard library only; the translator reads UTF-8 lines on
standard input and writes one translation a line.

Exit status: 0 counted, 1 the translator failed or an input file cannot be
read or is not UTF-8 (one line naming the file and line), 2 bad command line.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import text_files  # noqa: E402

WORD = re.compile(r"\w*[^\W\d_]\w*")


def words(text):
    return [w.lower() for w in WORD.findall(text)]


def english_words(phrases_path):
    vocab = set()
    for _, line in text_files.read_lines(phrases_path):
        fields = line.split("\t")
        if len(fields) == 3 and not line.startswith("#"):
            vocab.update(words(fields[1]))
    return vocab


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    for name, meaning in (
            ("java", "the java program that runs the translator"),
            ("jar", "lingvane-translate.jar (TranslateCommand)"),
            ("libdir", "directory of libtranslate_jni.so"),
            ("dict-dir", "directory of the German-English dictionary files"),
            ("phrases", "the phrase table the dictionary was built from"),
            ("sentences", "German sentences, one a line")):
        parser.add_argument("--" + name, required=True, help=meaning)
    args = parser.parse_args()
    sentences = [line for _, line in text_files.read_lines(args.sentences) if line.strip()]
    vocab = english_words(args.phrases)
    with tempfile.TemporaryDirectory() as cache:
        run = subprocess.run(
            [args.java, "-Djava.library.path=" + args.libdir, "-jar", args.jar,
             "--source", "de", "--target", "en", "--dict-dir", args.dict_dir,
             "--cache-dir", cache],
            input="\n".join(sentences) + "\n", capture_output=True, text=True,
            encoding="utf-8")
    translations = run.stdout.split("\n")[:len(sentences)]
    if run.returncode != 0 or len(translations) != len(sentences):
        sys.stderr.write("count_untranslated.py: the translator failed (status %d) for %s:\n%s"
                         % (run.returncode, args.dict_dir, run.stderr[-2000:]))
        return 1
    total = sum(len(words(s)) for s in sentences)
    unchanged = 0
    for s, t in zip(sentences, translations):
        out = set(words(t))
        unchanged += sum(1 for w in words(s) if w in out and w not in vocab)
    passed = sum(1 for t in translations for w in words(t) if w not in vocab)
    print("sentences %d  words %d  unchanged %d (%.2f%%)  passed %d (%.2f%%)"
          % (len(sentences), total, unchanged, 100.0 * unchanged / max(total, 1),
             passed, 100.0 * passed / max(total, 1)))
    return 0


if __name__ == "__main__":
    sys.exit(text_files.run(main))
