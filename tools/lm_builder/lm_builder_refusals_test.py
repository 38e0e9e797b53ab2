#!/usr/bin/python3
"""lm_builder on small inputs and bad command lines: the exit status and the
one line that names the option or FILE:LINE of each case, and no output
written unless the exit status is 0.

usage: lm_builder_refusals_test.py LM_BUILDER
"""

import os
import subprocess
import sys
import tempfile
import unittest

LM_BUILDER = None

LIST = "the\t1.0\ncat\t1.5\nsat\t2.0\n<s>\t2.0\n</s>\t1.0\nthe cat\t0.5\ncat sat\t0.7\n"
ARPA = ("\\data\\\nngram 1=3\nngram 2=1\n\n\\1-grams:\n-99\t<s>\t-0.3\n-1.0\t</s>\n"
        "-0.6\tthe\n\n\\2-grams:\n-0.2\t<s> the\n\n\\end\\\n")


class LmBuilderRefusalsTest(unittest.TestCase):

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data.encode("utf-8") if isinstance(data, str) else data)
        return path

    def run_tool(self, *args):
        result = subprocess.run([LM_BUILDER] + list(args), capture_output=True, timeout=30)
        return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")

    def test_cases(self):
        ok_list = self.write("ok.lst", LIST)
        out = os.path.join(self.dir, "o.seg")
        io = ["--input", ok_list, "--output", out]
        cases = [
            # (arguments, exit status, text of the message)
            (io + ["--tables_per_set=1073741824"], 2,
             "--tables_per_set must be a power of two from 1 to 65536, not '1073741824'"),
            (io + ["--tables_per_set=1048576"], 2, "--tables_per_set must be a power of two"),
            (io + ["--padding=2000000000"], 2, "--padding must be 1 or 8"),
            (io + ["--padding=99999999999"], 2, "--padding must be 1 or 8, not '99999999999'"),
            (io + ["--quantizer_bits=33"], 2, "--quantizer_bits must be a whole number from 1 to 32"),
            (io + ["--id_bits=0"], 2, "--id_bits must be a whole number from 3 to 32"),
            (io + ["--tables_per_set=3"], 2, "--tables_per_set must be a power of two"),
            (io + ["--fingerprint_bits=200"], 2, "--fingerprint_bits must be a whole number from 0 to 63"),
            (io + ["--fingerprint_bits=64", "--table=unary"], 2, "--fingerprint_bits must be"),
            (io + ["--misassignment_bits=100"], 2, "--misassignment_bits must be a whole number from 1 to 16"),
            (io + ["--mask_digits=maybe"], 2, "--mask_digits must be true or false, not 'maybe'"),
            (io + ["--format=csv"], 2, "--format must be list or arpa"),
            (["--input", ok_list, "--output", ok_list], 2, "is the --input file"),
            (["--input", ok_list, "--output", os.path.join(self.dir, ".", "ok.lst")], 2,
             "is the --input file"),
            (["--input", ok_list, "--output", os.path.join(self.dir, "missing", "o.seg")], 1,
             "its directory " + os.path.join(self.dir, "missing") + " does not exist"),
            (["--input", os.path.join(self.dir, "none.lst"), "--output", out], 1,
             os.path.join(self.dir, "none.lst") + " (--input) cannot be opened"),
        ]
        # Named pipes with no writer, and a directory, are refused at once
        # (run_tool's time limit turns a wait into a failure).
        fifo = os.path.join(self.dir, "pipe")
        os.mkfifo(fifo)
        cases += [
            (["--input", fifo, "--output", out], 1,
             fifo + " (--input) is a named pipe, not a regular file"),
            (["--input", ok_list, "--output", fifo], 1,
             fifo + " (--output) is a named pipe, not a regular file"),
            (["--input", self.dir, "--output", out], 1,
             self.dir + " (--input) is a directory, not a regular file"),
        ]
        link = os.path.join(self.dir, "link.lst")
        os.symlink(ok_list, link)
        cases.append((["--input", ok_list, "--output", link], 2, "is the --input file"))
        for name, text, fmt, line_and_reason in [
                ("latin1.lst", b"the\t1.0\nthe caf\xe9\t2.0\n", "list",
                 ":2: not valid UTF-8 (byte 0xE9 at byte 8 of the line"),
                ("random.lst", bytes(range(128, 256)) * 4, "list", ":1: not valid UTF-8"),
                ("repeat.lst", "the cat\t0.5\nthe\t1\nthe  cat\t0.7\n", "list",
                 ":3: n-gram \"the cat\" again with another cost than at line 1"),
                ("cost.lst", "the\t1\ncat\t-1\n", "list", ":2: expected n-gram, tab, cost >= 0"),
                ("positive.arpa", ARPA.replace("-0.6\tthe", "0.5\tthe"), "arpa",
                 ":8: log10 probability 0.5 is above 0 (a probability above 1)"),
                ("nan.arpa", ARPA.replace("-0.6\tthe", "nan\tthe"), "arpa", ":8: bad 1-gram line"),
                ("repeat.arpa", ARPA.replace("ngram 1=3", "ngram 1=4").replace(
                    "-0.6\tthe\n", "-0.6\tthe\n-0.7\tthe\n"), "arpa",
                 ":9: n-gram \"the\" again with another probability or back-off than at line 8"),
                ("bom.arpa", "\ufeffx" + ARPA, "arpa", ": missing \\data\\ or \\end\\"),
        ]:
            path = self.write(name, text)
            cases.append((["--input", path, "--format", fmt, "--output", out], 1,
                          path + line_and_reason))
        for args, status, message in cases:
            with self.subTest(args=args):
                code, _, err = self.run_tool(*args)
                self.assertEqual(code, status, err)
                self.assertIn(message, err)
                self.assertEqual(len(err.strip().split("\n")), 2 if status == 2 else 1, err)
                self.assertNotIn("terminate called", err)
                self.assertFalse(os.path.exists(out), "output written")
        with open(ok_list, encoding="utf-8") as f:
            self.assertEqual(f.read(), LIST, "the input was changed")

    def test_byte_order_mark_is_skipped(self):
        plain = self.write("plain.lst", LIST)
        marked = self.write("marked.lst", b"\xef\xbb\xbf" + LIST.encode("utf-8"))
        outputs = []
        for path in (plain, marked):
            out = path + ".seg"
            code, report, err = self.run_tool("--input", path, "--output", out)
            self.assertEqual(code, 0, err)
            self.assertIn("order 1: 5 keys", report)
            with open(out, "rb") as f:
                outputs.append(f.read())
        self.assertEqual(outputs[0], outputs[1])
        arpa = self.write("marked.arpa", "\ufeff" + ARPA)
        code, _, err = self.run_tool("--input", arpa, "--format=arpa", "--output", arpa + ".seg")
        self.assertEqual(code, 0, err)

    def test_output_is_replaced_whole(self):
        """The segment replaces an earlier output only once it is written;
        a failed run leaves the earlier file and no temporary file."""
        good = self.write("ok.lst", LIST)
        out = self.write("earlier.seg", "earlier")
        code, _, err = self.run_tool("--input", self.write("bad.lst", "the\t-1\n"),
                                     "--output", out)
        self.assertEqual(code, 1, err)
        with open(out, encoding="utf-8") as f:
            self.assertEqual(f.read(), "earlier")
        link = os.path.join(self.dir, "link.seg")
        os.symlink(out, link)
        code, _, err = self.run_tool("--input", good, "--output", link)
        self.assertEqual(code, 0, err)
        self.assertTrue(os.path.islink(link))
        self.assertGreater(os.path.getsize(out), len("earlier"))
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["bad.lst", "earlier.seg", "link.seg", "ok.lst"])

    def test_repeats_with_equal_costs_and_help(self):
        path = self.write("same.lst", LIST + "the cat\t0.5\n")
        code, _, err = self.run_tool("--input", path, "--output", path + ".seg")
        self.assertEqual(code, 0, err)
        code, text, _ = self.run_tool("--help")
        self.assertEqual(code, 0)
        for option in ("--padding", "--tables_per_set", "--misassignment_bits", "--mask_digits"):
            self.assertIn(option, text)


if __name__ == "__main__":
    LM_BUILDER = os.path.abspath(sys.argv.pop(1))
    unittest.main()
