#!/usr/bin/python3
"""Checks the data scripts' handling of bad inputs: each case (a small
writer-made file or command line) with the exit status and the one line it
must give, and the readers' byte-order-mark skipping (no packages needed):
  /usr/bin/python3 tools/dict_data/text_files_test.py
"""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "testing"))
import count_untranslated  # noqa: E402
import freedict_fixture  # noqa: E402
import make_deu_eng  # noqa: E402
import make_freedict_pair  # noqa: E402
import make_jpn_eng  # noqa: E402
import text_files  # noqa: E402

LATIN1 = "the caf\u00e9 is open. na\u00efve words.\n".encode("latin-1")
# 64 KiB of bytes that are mostly not UTF-8, from a fixed generator.
NOISE = bytes((i * 7919 + (i >> 8) * 31) % 256 for i in range(65536))


class ReadLinesTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, name, data):
        path = os.path.join(self.tmp.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_byte_order_mark_and_line_ends(self):
        path = self.write("t.txt", b"\xef\xbb\xbfthe cat\r\n\xef\xbb\xbfsat\n")
        # Only the mark at the start of the file is skipped.
        self.assertEqual(list(text_files.read_lines(path)),
                         [(1, "the cat"), (2, "\ufeffsat")])

    def test_bad_bytes_name_file_line_and_byte(self):
        cases = [
            (b"ok\nthe caf\xe9\n", "utf-8", ":2: not valid UTF-8 (byte 0xE9 at byte 8 of the line"),
            (b"\xef\xbb\xbf\xff\n", "utf-8", ":1: not valid UTF-8 (byte 0xFF at byte 1"),
            (b"ok\n\xed\xa0\x80\n", "utf-8", ":2: not valid UTF-8 (byte 0xED"),  # a surrogate
            (b"header\n\xa4\n", "euc_jp", ":2: not valid EUC-JP (byte 0xA4"),
        ]
        for data, encoding, message in cases:
            path = self.write("bad.txt", data)
            with self.assertRaises(text_files.InputError) as caught:
                list(text_files.read_lines(path, encoding))
            self.assertTrue(str(caught.exception).startswith(path + message),
                            str(caught.exception))

    def test_readers_of_each_script(self):
        bad = self.write("bad.tsv", b"a\tb\t1\nk\xe4se\tcheese\t1\n")
        marked = self.write("marked.tsv", b"\xef\xbb\xbfhaus\thouse\t1\n")
        self.assertEqual(dict(make_deu_eng.read_supplement(marked)), {"haus": {"house": 1.0}})
        self.assertEqual(count_untranslated.english_words(marked), {"house"})
        self.assertEqual(make_jpn_eng.read_english(marked), [["haus", "house", "1"]])
        for reader in (make_deu_eng.read_supplement, count_untranslated.english_words,
                       make_jpn_eng.read_english):
            with self.assertRaisesRegex(text_files.InputError, ":2: not valid UTF-8"):
                reader(bad)
        weight = self.write("weight.tsv", b"haus\thouse\tmuch\n")
        with self.assertRaisesRegex(text_files.InputError, ":1: the weight 'much' is not"):
            make_deu_eng.read_supplement(weight)
        edict = self.write("edict", "header\n犬 [いぬ] /(n) dog/\n".encode("euc_jp") + b"\xa4\n")
        with self.assertRaisesRegex(text_files.InputError, "edict:3: not valid EUC-JP"):
            list(make_jpn_eng.edict_entries(edict))


class FreedictCommandLineTest(unittest.TestCase):
    """make_freedict_pair.py end to end on a writer-made dictionary."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        freedict_fixture.write_dictd(self.dir, "fra-eng", freedict_fixture.FRA_ENG)
        self.out = os.path.join(self.dir, "out")

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def fifo(self, name):
        path = os.path.join(self.dir, name)
        os.mkfifo(path)
        return path

    def run_script(self, *args):
        result = subprocess.run(
            ["/usr/bin/python3", os.path.join(HERE, "make_freedict_pair.py"),
             "--dict", "fra-eng", "--dict-dir", self.dir] + list(args),
            capture_output=True, timeout=60)
        return result.returncode, result.stderr.decode("utf-8")

    def test_refusals(self):
        good = self.write("good.txt", b"The water is good.\n")
        existing = self.write("existing", b"")
        cases = [
            # (arguments, exit status, message)
            (["--target-text", self.write("latin1.txt", LATIN1), self.out], 1,
             "latin1.txt:1: not valid UTF-8 (byte 0xE9 at byte 8 of the line"),
            (["--target-text", self.write("noise.txt", NOISE), self.out], 1,
             "noise.txt:1: not valid UTF-8"),
            (["--target-text", good, existing], 1,
             "the output directory %s is an existing file" % existing),
            (["--target-text", os.path.join(self.dir, "none.txt"), self.out], 1,
             "cannot read the target text " + os.path.join(self.dir, "none.txt")),
            # A named pipe with no writer is refused at once (a wait would
            # run into run_script's time limit).
            (["--target-text", self.fifo("pipe"), self.out], 1,
             os.path.join(self.dir, "pipe") + " is a named pipe, not a regular file"),
            (["--target-text", self.dir, self.out], 1,
             self.dir + " is a directory, not a regular file"),
            ([self.out], 2, "give target-language text"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                code, err = self.run_script(*args)
                self.assertEqual(code, status, err)
                self.assertIn(message, err)
                self.assertNotIn("Traceback", err)
                if status == 1:
                    self.assertEqual(len(err.strip().split("\n")), 1, err)
                if args[-1] != existing:
                    self.assertFalse(os.path.exists(args[-1]), "output made")

    def test_byte_order_mark_is_no_part_of_the_first_word(self):
        text = self.write("marked.txt", b"\xef\xbb\xbfThe cat drinks water.\n")
        out = os.path.join(self.dir, "out")
        code, err = self.run_script("--target-text", text, out)
        self.assertEqual(code, 0, err)
        with open(os.path.join(out, "target_text.txt"), encoding="utf-8") as f:
            self.assertEqual(f.readline(), "the cat drinks water .\n")

    def test_help_lists_the_outputs(self):
        result = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "make_freedict_pair.py"),
                                 "--help"], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0)
        for word in ("phrases.tsv", "target_text.txt", "SOURCES.txt", "OUTPUT_DIR",
                     "--target-text", "--sword-module", "--dict-dir", "Exit status"):
            self.assertIn(word, result.stdout)


if __name__ == "__main__":
    unittest.main()
