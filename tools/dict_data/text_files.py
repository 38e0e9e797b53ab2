"""The data scripts' file handling: text inputs read as UTF-8 with a leading
byte-order mark skipped and bad bytes refused with FILE:LINE (a named pipe
or anything else that is no regular file refused before it is opened, as
opening one would wait for a writer), the output
directory checked before the work and made once the inputs are read (an
existing file in its place is refused), and a main()
wrapper that turns these problems into one line on standard error and exit
status 1 instead of a traceback.

    def main():
        for number, line in text_files.read_lines(path): ...
    if __name__ == "__main__":
        sys.exit(text_files.run(main))

Python 3 standard library only.
"""

import os
import stat
import sys

BYTE_ORDER_MARK = b"\xef\xbb\xbf"


class InputError(Exception):
    """A problem with a file the user named; the message names it."""


def not_regular_reason(path):
    """None when path is a regular file (through links), else why it cannot
    be read as one: "is a named pipe, not a regular file" and the like. A
    path that cannot be examined gives None: opening it names the error."""
    try:
        mode = os.stat(path).st_mode
    except OSError:
        return None
    if stat.S_ISREG(mode):
        return None
    kind = ("is a directory" if stat.S_ISDIR(mode) else
            "is a named pipe" if stat.S_ISFIFO(mode) else
            "is a socket" if stat.S_ISSOCK(mode) else
            "is a device" if stat.S_ISCHR(mode) or stat.S_ISBLK(mode) else
            "is of an unknown kind")
    return kind + ", not a regular file"


def check_regular_file(path):
    """Raises InputError("PATH is a named pipe, not a regular file") unless
    path is a regular file or cannot be examined."""
    reason = not_regular_reason(path)
    if reason:
        raise InputError("%s %s" % (path, reason))


def read_lines(path, encoding="utf-8"):
    """Yields (line number, line without its line end) of a text file. A
    UTF-8 byte-order mark at the start is skipped; a line that does not
    decode raises InputError("PATH:LINE: not valid UTF-8 (byte 0xE9 at byte
    8 of the line; ...)"); a path that is no regular file raises InputError
    before it is opened."""
    check_regular_file(path)
    try:
        f = open(path, "rb")
    except OSError as e:
        raise InputError("cannot read %s: %s" % (path, e.strerror or e))
    with f:
        for number, raw in enumerate(f, 1):
            if number == 1 and raw.startswith(BYTE_ORDER_MARK):
                raw = raw[len(BYTE_ORDER_MARK):]
            try:
                line = raw.decode(encoding)
            except UnicodeDecodeError as e:
                raise InputError(
                    "%s:%d: not valid %s (byte 0x%02X at byte %d of the line; save the file "
                    "as %s)" % (path, number, encoding.upper().replace("_", "-"),
                                raw[e.start], e.start + 1,
                                encoding.upper().replace("_", "-")))
            yield number, line.rstrip("\r\n")


def check_output_dir(path):
    """Refuses an output directory that is an existing file, before any
    work; nothing is made yet."""
    if os.path.exists(path) and not os.path.isdir(path):
        raise InputError("the output directory %s is an existing file: give a directory "
                         "(it is made if missing)" % path)


def make_output_dir(path):
    """Makes the output directory (and its parents) unless it exists."""
    check_output_dir(path)
    try:
        os.makedirs(path, exist_ok=True)
    except OSError as e:
        raise InputError("cannot make the output directory %s: %s" % (path, e.strerror or e))


def run(main):
    """Returns main()'s exit status; an InputError or an OSError (a file
    that cannot be read or written) is printed as one line naming the
    path, with status 1."""
    program = os.path.basename(sys.argv[0])
    try:
        return main()
    except InputError as e:
        sys.stderr.write("%s: %s\n" % (program, e))
    except OSError as e:
        where = " ".join(str(name) for name in (e.filename, e.filename2) if name)
        sys.stderr.write("%s: %s%s\n" % (program, where + ": " if where else "",
                                         e.strerror or e))
    return 1
