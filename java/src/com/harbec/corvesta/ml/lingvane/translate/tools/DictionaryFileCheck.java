package com.harbec.corvesta.ml.lingvane.translate.tools;

import java.io.IOException;
import java.io.InputStream;
import java.io.RandomAccessFile;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;

/**
 * Finds which dictionary file a failed load could not use, from what the library checks first in
 * every file: the 48-byte header (signature, length, version, the two language codes) and the
 * checksum over the whole file (the 32-bit little-endian words of a file add up to 0xFFFFFFFF).
 * A file that passes may still be refused for its content; this check cannot tell then, except
 * for files of different builds: each file the builder writes carries its build's id (a segment of
 * type 0 holding "BUILD-ID" and 32 bytes before the End segment), which {@link #buildId} reads.
 */
final class DictionaryFileCheck {
  private DictionaryFileCheck() {}

  private static final byte[] SIGNATURE = {
    (byte) 0xa1, (byte) 0x59, (byte) 0xe9, (byte) 0xe8, (byte) 0xf1, (byte) 0x21
  };
  private static final int HEADER_SIZE = 48;
  private static final int MIN_FILE_SIZE = 64;
  private static final long MAX_FILE_SIZE = 0x40000000L;
  private static final int LANG_A_OFFSET = 16;
  private static final int LANG_B_OFFSET = 32;
  private static final int LANG_SIZE = 16;

  /**
   * What is wrong with the file (completing "FILE ..."), or null when its header and checksum
   * are sound and it is made for the languages lo and hi (the normalised codes in byte order).
   */
  static String problem(Path file, String lo, String hi) {
    String problem = FileProblem.of(file);
    if (problem != null) return problem;
    try {
      long size = Files.size(file);
      if (size == 0) return "is empty";
      if (size < MIN_FILE_SIZE) return "is too short for a dictionary file (" + size + " bytes)";
      if (size > MAX_FILE_SIZE) return "is larger than a dictionary file can be (1 GiB)";
      try (InputStream in = Files.newInputStream(file)) {
        byte[] header = in.readNBytes(HEADER_SIZE);
        if (header.length < HEADER_SIZE) return "shrank while it was read";
        for (int i = 0; i < SIGNATURE.length; ++i) {
          if (header[i] != SIGNATURE[i]) {
            return "does not start as a dictionary file does (no dictionary file signature)";
          }
        }
        long length = u32(header, 8);
        if (length > size) {
          return "is truncated: its header says " + length + " bytes, the file has " + size;
        }
        if (length < MIN_FILE_SIZE || length % 4 != 0 || header[6] == 0
            || header[LANG_A_OFFSET + LANG_SIZE - 1] != 0
            || header[LANG_B_OFFSET + LANG_SIZE - 1] != 0) {
          return "has a damaged header";
        }
        if (sum(header, in, length) != 0xFFFFFFFFL) {
          return "fails its checksum: bytes of it were changed or lost after it was written";
        }
        String a = code(header, LANG_A_OFFSET);
        String b = code(header, LANG_B_OFFSET);
        if (!a.equals(lo) || !b.equals(hi)) {
          return "was made for the languages " + a + " and " + b + ", not " + lo + " and " + hi;
        }
      }
    } catch (IOException e) {
      return "cannot be read: " + e.getMessage();
    }
    return null;
  }

  private static final int SEGMENT_HEADER_SIZE = 16;
  private static final int END_SEGMENT = 2;
  private static final int BUILD_ID_SEGMENT = 0;
  private static final int BUILD_ID_SEGMENT_LENGTH = 72;
  private static final int BUILD_ID_OFFSET = 32;
  private static final byte[] BUILD_ID_TAG = "BUILD-ID".getBytes(StandardCharsets.US_ASCII);

  /**
   * The build id in the file as hexadecimal digits, "" when it has none (written before ids
   * existed), or null when its segments cannot be walked to the End segment.
   */
  static String buildId(Path file) {
    try (RandomAccessFile in = new RandomAccessFile(file.toFile(), "r")) {
      byte[] header = new byte[HEADER_SIZE];
      if (in.length() < HEADER_SIZE) return null;
      in.readFully(header);
      long length = Math.min(u32(header, 8), in.length());
      byte[] segment = new byte[BUILD_ID_SEGMENT_LENGTH];
      for (long pos = HEADER_SIZE; length - pos >= SEGMENT_HEADER_SIZE; ) {
        in.seek(pos);
        in.readFully(segment, 0, SEGMENT_HEADER_SIZE);
        int type = (segment[0] & 0xff) | (segment[1] & 0xff) << 8;
        long segmentLength = u32(segment, 8);
        if (segmentLength < SEGMENT_HEADER_SIZE || segmentLength % 4 != 0
            || pos + segmentLength > length) {
          return null;
        }
        if (type == END_SEGMENT) return "";
        if (type == BUILD_ID_SEGMENT && segmentLength == BUILD_ID_SEGMENT_LENGTH) {
          in.readFully(segment, SEGMENT_HEADER_SIZE, BUILD_ID_SEGMENT_LENGTH - SEGMENT_HEADER_SIZE);
          if (Arrays.equals(segment, BUILD_ID_OFFSET, BUILD_ID_OFFSET + BUILD_ID_TAG.length,
              BUILD_ID_TAG, 0, BUILD_ID_TAG.length)) {
            StringBuilder hex = new StringBuilder();
            for (int i = BUILD_ID_OFFSET + BUILD_ID_TAG.length; i < segment.length; ++i) {
              hex.append(String.format("%02x", segment[i] & 0xff));
            }
            return hex.toString();
          }
        }
        pos += segmentLength;
      }
      return null;
    } catch (IOException e) {
      return null;
    }
  }

  private static long u32(byte[] b, int at) {
    return (b[at] & 0xffL) | (b[at + 1] & 0xffL) << 8 | (b[at + 2] & 0xffL) << 16
        | (b[at + 3] & 0xffL) << 24;
  }

  /** The word sum of the first `length` bytes: the header, then the rest from `in`. */
  private static long sum(byte[] header, InputStream in, long length) throws IOException {
    long sum = 0;
    for (int i = 0; i < HEADER_SIZE; i += 4) sum += u32(header, i);
    byte[] block = new byte[1 << 20];
    long left = length - HEADER_SIZE;
    while (left > 0) {
      int want = (int) Math.min(block.length, left);
      int n = in.readNBytes(block, 0, want);
      if (n < want) return -1;  // the file shrank: no sum can match
      for (int i = 0; i < n; i += 4) sum += u32(block, i);
      left -= n;
    }
    return sum & 0xFFFFFFFFL;
  }

  private static String code(byte[] header, int at) {
    int n = 0;
    while (n < LANG_SIZE && header[at + n] != 0) ++n;
    return new String(header, at, n, StandardCharsets.ISO_8859_1);
  }
}
