package com.harbec.corvesta.ml.lingvane.translate;

/** A translator could not be built; {@link #getCode()} tells why. */
public final class LoadingException extends Exception {
  private static final long serialVersionUID = 1L;
  private final int code;

  public LoadingException(int code) {
    super("Error loading dictionary: " + code + " (" + describe(code) + ")");
    this.code = code;
  }

  public int getCode() {
    return code;
  }

  /** The meaning of a load failure code. */
  public static String describe(int code) {
    switch (code) {
      case 1:
        return "a required dictionary file is missing or unreadable";
      case 2:
        return "a dictionary file is empty, fails its digest or is not a usable dictionary";
      case 6:
        return "a cache file cannot be written (the cache directory must exist and be writable)";
      case 7:
        return "a stale cache file cannot be deleted (the cache directory must be writable)";
      default:
        return "unknown failure";
    }
  }
}
