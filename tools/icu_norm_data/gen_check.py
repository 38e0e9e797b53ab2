"""Shared command line of the generators: write the outputs in place, or with
--check regenerate them into a scratch folder and compare with the checked-in
files (exit status 1 on any difference)."""

import argparse
import filecmp
import os
import sys
import tempfile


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
                 if not filecmp.cmp(os.path.join(tmp, rel),
                                    os.path.join(root, rel), shallow=False)]
    if stale:
        print("out of date (rerun %s): %s" %
              (os.path.basename(sys.argv[0]), ", ".join(stale)))
        sys.exit(1)
    print("up to date: %s" % ", ".join(outputs))
