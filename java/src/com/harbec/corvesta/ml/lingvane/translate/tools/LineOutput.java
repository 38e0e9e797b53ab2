package com.harbec.corvesta.ml.lingvane.translate.tools;

import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;

/**
 * Writes one UTF-8 line per call and hands it on at once, so that a write error (a full disk, a
 * reader that has gone) is an {@link IOException} at the line that met it, not swallowed as a
 * {@link java.io.PrintStream} does. A "\r" or "\n" inside the text becomes a space: one call is
 * one line.
 */
final class LineOutput {
  private final OutputStream out;

  LineOutput(OutputStream out) {
    this.out = out;
  }

  void writeLine(String text) throws IOException {
    byte[] bytes = (text.replace('\r', ' ').replace('\n', ' ') + "\n")
        .getBytes(StandardCharsets.UTF_8);
    out.write(bytes);
    out.flush();
  }

  /** Writes text that holds its own line ends (the help). */
  void writeText(String text) throws IOException {
    out.write(text.getBytes(StandardCharsets.UTF_8));
    out.flush();
  }

  /**
   * True when the error says the reader of the output has gone (EPIPE), where Unix tools stop
   * without a message.
   */
  static boolean isClosedPipe(IOException e) {
    String message = e.getMessage();
    return message != null && message.contains("Broken pipe");
  }
}
