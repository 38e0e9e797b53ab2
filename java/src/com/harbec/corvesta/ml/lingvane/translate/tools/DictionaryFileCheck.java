package com.harbec.corvesta.ml.lingvane.translate.tools;

import java.io.FileInputStream;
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
 * checksum over the whole file (the 32-bit little-endian words of a file add up to 0xFFFFFFFF),
 * and the checksum of each of its segments (the words of a segment add up to 0xFFFFFFFF too).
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
      // A FileInputStream reads blocks of up to 8 KiB through a buffer on the native stack: the
      // check allocates nothing outside the Java heap, where memory may be short.
      try (InputStream in = new FileInputStream(file.toFile())) {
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
        Sums sums = sum(header, in, length);
        if (sums.file != 0xFFFFFFFFL) {
          return "fails its checksum: bytes of it were changed or lost after it was written";
        }
        if (sums.badSegment >= 0) {
          return "fails the checksum of its segment " + sums.badSegment + " (at byte "
              + sums.badSegmentOffset + "): bytes of it were changed after it was written";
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

  /** The file's word sum, and the first segment whose own word sum is not 0xFFFFFFFF. */
  private static final class Sums {
    long file;
    int badSegment = -1;
    long badSegmentOffset;
  }

  /** Bytes read at a time: small, so that a check needs no memory the JVM may not have. */
  private static final int BLOCK_SIZE = 8192;

  /**
   * The word sums of the first `length` bytes (the header, then the rest from `in`): the file's,
   * and each segment's as the library walks them (from byte 48, each segment's length at its byte
   * 8, up to the End segment), numbered from 0. The walk stops where a length does not fit.
   */
  private static Sums sum(byte[] header, InputStream in, long length) throws IOException {
    Sums sums = new Sums();
    long sum = 0;
    for (int i = 0; i < HEADER_SIZE; i += 4) sum += u32(header, i);
    byte[] block = new byte[BLOCK_SIZE];
    long segmentStart = HEADER_SIZE;
    long segmentEnd = -1;  // not known before the segment's length word
    long segmentSum = 0;
    int segmentType = -1;
    int segment = 0;
    boolean walking = length - segmentStart >= SEGMENT_HEADER_SIZE;
    long pos = HEADER_SIZE;
    while (pos < length) {
      int want = (int) Math.min(block.length, length - pos);
      int n = in.readNBytes(block, 0, want);
      if (n < want) {
        sums.file = -1;  // the file shrank: no sum can match
        return sums;
      }
      for (int i = 0; i < n; i += 4, pos += 4) {
        long word = u32(block, i);
        sum += word;
        if (!walking) continue;
        segmentSum += word;
        if (pos == segmentStart) segmentType = (int) (word & 0xffff);
        if (pos == segmentStart + 8) {
          if (word < SEGMENT_HEADER_SIZE || word % 4 != 0 || segmentStart + word > length) {
            walking = false;
            continue;
          }
          segmentEnd = segmentStart + word;
        }
        if (pos + 4 != segmentEnd) continue;
        if ((segmentSum & 0xFFFFFFFFL) != 0xFFFFFFFFL && sums.badSegment < 0) {
          sums.badSegment = segment;
          sums.badSegmentOffset = segmentStart;
        }
        ++segment;
        segmentStart = segmentEnd;
        segmentEnd = -1;
        segmentSum = 0;
        walking = segmentType != END_SEGMENT && length - segmentStart >= SEGMENT_HEADER_SIZE;
      }
    }
    sums.file = sum & 0xFFFFFFFFL;
    return sums;
  }

  private static String code(byte[] header, int at) {
    int n = 0;
    while (n < LANG_SIZE && header[at + n] != 0) ++n;
    return new String(header, at, n, StandardCharsets.ISO_8859_1);
  }
}
