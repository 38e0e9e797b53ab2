"""Reads Debian's Unicode Character Database, restricted to Unicode 12.1.

Source: Debian package unicode-data (files under /usr/share/unicode; the
package ships UCD 15.0.0). Only code points whose DerivedAge.txt age is 12.1
or older are kept; normalisation and case-folding stability make the values
of those code points the ones of Unicode 12.1.
Licence of the data: Unicode, Inc. License Agreement - Data Files and
Software (https://www.unicode.org/license.txt).
"""

import os
import subprocess

UCD_DIR = os.environ.get("UCD_DIR", "/usr/share/unicode")
MAX_AGE = (12, 1)


def debian_package_version(package):
    """Installed version of a Debian package, or "unknown"."""
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                             capture_output=True, text=True, check=True)
        return out.stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def _data_lines(name):
    with open(os.path.join(UCD_DIR, name), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def _range(text):
    if ".." in text:
        lo, hi = text.split("..")
        return range(int(lo, 16), int(hi, 16) + 1)
    return range(int(text, 16), int(text, 16) + 1)


def ucd_version():
    """The UCD version named in the first line of DerivedAge.txt."""
    with open(os.path.join(UCD_DIR, "DerivedAge.txt"), encoding="utf-8") as f:
        first = f.readline()
    return first.strip("# \n").replace("DerivedAge-", "").replace(".txt", "")


class Ucd121:
    """The properties the normalisation generators need, as of Unicode 12.1."""

    def __init__(self):
        self.assigned = set()
        for fields in _data_lines("DerivedAge.txt"):
            major, minor = (int(x) for x in fields[1].split("."))
            if (major, minor) <= MAX_AGE:
                self.assigned.update(_range(fields[0]))

        # UnicodeData.txt: ccc, decomposition type and mapping, names.
        self.ccc = {}
        self.decomposition = {}  # cp -> (tag or None, [cps])
        self.name = {}
        first_of_range = None
        for fields in _data_lines("UnicodeData.txt"):
            cp = int(fields[0], 16)
            name = fields[1]
            if name.endswith(", First>"):
                first_of_range = cp
                continue
            cps = [cp]
            if name.endswith(", Last>"):
                cps = range(first_of_range, cp + 1)
            for c in cps:
                if c not in self.assigned:
                    continue
                self.name[c] = name
                if int(fields[3]):
                    self.ccc[c] = int(fields[3])
                if fields[5] and c == cp:
                    parts = fields[5].split()
                    tag = None
                    if parts[0].startswith("<"):
                        tag = parts[0][1:-1]
                        parts = parts[1:]
                    self.decomposition[c] = (tag, [int(p, 16) for p in parts])

        # DerivedNormalizationProps.txt: NFKC_Casefold and full composition
        # exclusions.
        self.nfkc_cf = {}
        self.full_composition_exclusion = set()
        for fields in _data_lines("DerivedNormalizationProps.txt"):
            if fields[1] == "NFKC_CF":
                value = [int(p, 16) for p in fields[2].split()]
                for c in _range(fields[0]):
                    if c in self.assigned:
                        self.nfkc_cf[c] = value
            elif fields[1] == "Full_Composition_Exclusion":
                self.full_composition_exclusion.update(
                    c for c in _range(fields[0]) if c in self.assigned)

        # Canonical compositions (primary composites only).
        self.compose_pair = {}
        for c, (tag, parts) in self.decomposition.items():
            if tag is None and len(parts) == 2 and \
                    c not in self.full_composition_exclusion:
                self.compose_pair[(parts[0], parts[1])] = c

    # Hangul syllable constants (Unicode chapter 3.12).
    S_BASE, L_BASE, V_BASE, T_BASE = 0xAC00, 0x1100, 0x1161, 0x11A7
    L_COUNT, V_COUNT, T_COUNT = 19, 21, 28
    N_COUNT = V_COUNT * T_COUNT
    S_COUNT = L_COUNT * N_COUNT

    def decompose(self, cps, compat):
        """Full (recursive) decomposition with canonical ordering."""
        out = []
        for c in cps:
            self._decompose_one(c, compat, out)
        # Canonical ordering: stable sort of each run of non-starters.
        i = 0
        while i < len(out):
            if self.ccc.get(out[i], 0) == 0:
                i += 1
                continue
            j = i
            while j < len(out) and self.ccc.get(out[j], 0) != 0:
                j += 1
            out[i:j] = sorted(out[i:j], key=lambda x: self.ccc.get(x, 0))
            i = j
        return out

    def _decompose_one(self, c, compat, out):
        s = c - self.S_BASE
        if 0 <= s < self.S_COUNT:
            out.append(self.L_BASE + s // self.N_COUNT)
            out.append(self.V_BASE + (s % self.N_COUNT) // self.T_COUNT)
            if s % self.T_COUNT:
                out.append(self.T_BASE + s % self.T_COUNT)
            return
        entry = self.decomposition.get(c)
        if entry and (entry[0] is None or compat):
            for p in entry[1]:
                self._decompose_one(p, compat, out)
        else:
            out.append(c)

    def compose(self, cps):
        """Canonical composition of a decomposed, ordered sequence."""
        if not cps:
            return []
        out = [cps[0]]
        starter = 0
        last_ccc = 256 if self.ccc.get(cps[0], 0) else 0
        for c in cps[1:]:
            ccc = self.ccc.get(c, 0)
            composite = self._compose_pair(out[starter], c)
            if composite is not None and (last_ccc < ccc or last_ccc == 0):
                out[starter] = composite
                continue
            if ccc == 0:
                starter = len(out)
            last_ccc = ccc
            out.append(c)
        return out

    def _compose_pair(self, a, b):
        l, v = a - self.L_BASE, b - self.V_BASE
        if 0 <= l < self.L_COUNT and 0 <= v < self.V_COUNT:
            return self.S_BASE + (l * self.V_COUNT + v) * self.T_COUNT
        s, t = a - self.S_BASE, b - self.T_BASE
        if 0 <= s < self.S_COUNT and s % self.T_COUNT == 0 and \
                0 < t < self.T_COUNT:
            return a + t
        return self.compose_pair.get((a, b))

    def nfkc(self, cps):
        return self.compose(self.decompose(cps, compat=True))

    def nfkd(self, cps):
        return self.decompose(cps, compat=True)
