package com.harbec.corvesta.ml.lingvane.translate;

/**
 * A text could not be translated; {@link #getCode()} is the response status, or {@link #STOPPED}
 * when the library stopped the translation ({@link #isOutOfMemory()} tells whether memory ran
 * out).
 */
public final class TranslateException extends Exception {
  private static final long serialVersionUID = 1L;

  /**
   * The library stopped the translation (memory ran out, or another failure inside it): it
   * answered with the caller's own text unchanged. No response status has this value.
   */
  public static final int STOPPED = -1;

  private final int code;
  private final boolean outOfMemory;

  public TranslateException(int code) {
    this(code, false);
  }

  /** `outOfMemory`: the library stopped for want of memory (with {@link #STOPPED}). */
  public TranslateException(int code, boolean outOfMemory) {
    super("Error translating: " + code + " ("
        + (outOfMemory ? "out of memory" : describe(code)) + ")");
    this.code = code;
    this.outOfMemory = outOfMemory;
  }

  public int getCode() {
    return code;
  }

  /** Whether the library stopped the translation because memory ran out. */
  public boolean isOutOfMemory() {
    return outOfMemory;
  }

  /** The meaning of a translation status code. */
  public static String describe(int code) {
    switch (code) {
      case STOPPED:
        return "the library stopped";
      case 5:
        return "no dictionary is loaded";
      default:
        return "translation failed";
    }
  }
}
