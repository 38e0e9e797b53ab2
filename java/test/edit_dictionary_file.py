"""Edits a dictionary file the way the command-line tests need.

  edit_dictionary_file.py version  FILE N: segment N's major version one
      higher, its checksum field compensated (every checksum still holds)
  edit_dictionary_file.py flip     FILE N: the last byte of segment N changed
      and only the file's checksum repaired
  edit_dictionary_file.py strip_id FILE:   the build-id segment (type 0)
      removed, as files written before build ids were; length and checksum
      repaired

Segments are numbered from 0, the first at byte 48; each one's length is the
32-bit little-endian word at its byte 8, its type the 16-bit word at byte 0,
its major version byte 2 and its checksum field the word at byte 12.
"""
import struct
import sys


def main():
    mode, path = sys.argv[1], sys.argv[2]
    data = bytearray(open(path, "rb").read())

    def u32(at):
        return struct.unpack_from("<I", data, at)[0]

    def put(at, value):
        struct.pack_into("<I", data, at, value & 0xFFFFFFFF)

    segments, pos = [], 48
    while u32(8) - pos >= 16:
        segments.append((pos, u32(pos + 8)))
        if struct.unpack_from("<H", data, pos)[0] == 2:
            break
        pos += u32(pos + 8)

    def repair_file_checksum():
        put(12, 0)
        put(12, ~sum(struct.unpack_from("<%dI" % (u32(8) // 4), data, 0)))

    if mode == "version":
        pos, _ = segments[int(sys.argv[3])]
        data[pos + 2] += 1
        put(pos + 12, u32(pos + 12) - 0x10000)
    elif mode == "flip":
        pos, length = segments[int(sys.argv[3])]
        data[pos + length - 1] ^= 1
        repair_file_checksum()
    elif mode == "strip_id":
        pos, length = next(s for s in segments if struct.unpack_from("<H", data, s[0])[0] == 0)
        del data[pos:pos + length]
        put(8, len(data))
        repair_file_checksum()
    else:
        sys.exit("unknown edit " + mode)
    open(path, "wb").write(data)


if __name__ == "__main__":
    main()
