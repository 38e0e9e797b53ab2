package com.harbec.corvesta.ml.lingvane.translate;

/**
 * A text could not be translated; {@link #getCode()} is the response status, or {@link #STOPPED}
 * when the library stopped the translation for want of memory.
 */
public final class TranslateException extends Exception {
  private static final long serialVersionUID = 1L;

  /**
   * The library stopped the translation (memory ran out): it answered with the caller's own text
   * unchanged. No response status has this value.
   */
  public static final int STOPPED = -1;

  private final int code;

  public TranslateException(int code) {
    super("Error translating: " + code + " (" + describe(code) + ")");
    this.code = code;
  }

  public int getCode() {
    return code;
  }

  /** The meaning of a translation status code. */
  public static String describe(int code) {
    switch (code) {
      case STOPPED:
        return "out of memory";
      case 5:
        return "no dictionary is loaded";
      default:
        return "translation failed";
    }
  }
}
