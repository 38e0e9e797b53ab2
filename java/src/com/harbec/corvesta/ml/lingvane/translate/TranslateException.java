package com.harbec.corvesta.ml.lingvane.translate;

/** A text could not be translated; {@link #getCode()} is the response status. */
public final class TranslateException extends Exception {
  private static final long serialVersionUID = 1L;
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
    return code == 5 ? "no dictionary is loaded" : "translation failed";
  }
}
