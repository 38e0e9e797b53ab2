package com.harbec.corvesta.ml.lingvane.translate.tools;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;

/**
 * The lines of a UTF-8 input stream. A line ends at "\n" only: a "\r" right before it (a CRLF
 * line end) is dropped, a "\r" anywhere else stays in its line as a space, so that it can never
 * start a second line of output. The last line needs no "\n". Bytes that are no UTF-8 become
 * U+FFFD.
 */
final class LineInput {
  private final InputStream in;
  private final byte[] buffer = new byte[65536];
  private int next;
  private int end;

  LineInput(InputStream in) {
    this.in = in;
  }

  /**
   * The next line without its end, or null when the input has ended. When the line does not fit
   * in memory, the rest of it is skipped before the {@link OutOfMemoryError} is passed on, so that
   * the next call reads the next line.
   */
  String readLine() throws IOException {
    boolean ended = false;
    ByteArrayOutputStream line = null;
    try {
      line = new ByteArrayOutputStream();
      boolean any = false;
      while (true) {
        if (next == end) {
          end = in.read(buffer);
          next = 0;
          if (end <= 0) {
            end = 0;
            ended = true;
            return any ? decode(line, false) : null;
          }
        }
        any = true;
        int start = next;
        while (next < end && buffer[next] != '\n') ++next;
        line.write(buffer, start, next - start);
        if (next < end) {
          ++next;  // the "\n"
          ended = true;
          return decode(line, true);
        }
      }
    } catch (OutOfMemoryError e) {
      line = null;  // lets the collector have it back
      if (!ended) skipRestOfLine();
      throw e;
    }
  }

  /** Reads up to and with the next "\n", keeping nothing. */
  private void skipRestOfLine() throws IOException {
    while (true) {
      while (next < end) {
        if (buffer[next++] == '\n') return;
      }
      end = in.read(buffer);
      next = 0;
      if (end <= 0) {
        end = 0;
        return;
      }
    }
  }

  private static String decode(ByteArrayOutputStream line, boolean endedByNewline) {
    byte[] bytes = line.toByteArray();
    int n = bytes.length;
    if (endedByNewline && n > 0 && bytes[n - 1] == '\r') --n;
    for (int i = 0; i < n; ++i) {
      if (bytes[i] == '\r') bytes[i] = ' ';
    }
    return new String(bytes, 0, n, StandardCharsets.UTF_8);
  }
}
