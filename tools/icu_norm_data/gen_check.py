"""Shared command line of the generators: write the outputs in place, or with
--check regenerate them into a scratch folder and compare with the checked-in
files (exit status 1 on any difference).

The comparison ignores Debian package versions written in comment lines: a
point release of a source package (a security update of ICU or Python, say)
changes what the header records, not the data, and must not fail the check."""

import argparse
import os
import re
import sys
import tempfile

# A Debian version with a revision ("15.0.0-1", "72.1-3+deb12u1") inside a
# comment line ("//" or "#").
_COMMENT = re.compile(rb"^\s*(//|#)")
_DEBIAN_VERSION = re.compile(rb"\b\d[\w.:~+]*-\d[\w.:~+]*")


def _without_versions(data):
    lines = []
    for line in data.split(b"\n"):
        if _COMMENT.match(line):
            line = _DEBIAN_VERSION.sub(b"<version>", line)
        lines.append(line)
    return b"\n".join(lines)


def same_bytes(new, old):
    """True when two file contents differ at most in recorded package
    versions."""
    return new == old or _without_versions(new) == _without_versions(old)


def same_content(generated, checked_in):
    """same_bytes for two files."""
    try:
        with open(generated, "rb") as a, open(checked_in, "rb") as b:
            return same_bytes(a.read(), b.read())
    except OSError:
        return False


def main(description, generate, outputs):
    """generate(path_of) writes every file of `outputs` (paths relative to
    the tree root) to path_of(relative_path)."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--check", action="store_true",
                        help="compare with the checked-in files instead of "
                             "writing them")
    args = parser.parse_args()
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    if not args.check:
        generate(lambda rel: os.path.join(root, rel))
        return
    with tempfile.TemporaryDirectory() as tmp:
        def scratch(rel):
            path = os.path.join(tmp, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            return path
        generate(scratch)
        stale = [rel for rel in outputs
                 if not same_content(os.path.join(tmp, rel),
                                     os.path.join(root, rel))]
    if stale:
        print("out of date (rerun %s): %s" %
              (os.path.basename(sys.argv[0]), ", ".join(stale)))
        sys.exit(1)
    print("up to date: %s" % ", ".join(outputs))
