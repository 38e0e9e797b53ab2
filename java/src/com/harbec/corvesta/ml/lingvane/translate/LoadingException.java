package com.harbec.corvesta.ml.lingvane.translate;

/**
 * A translator could not be built; {@link #getCode()} tells why, {@link #getReason()} how the
 * library saw it (the file and what is wrong with it) and {@link #isOutOfMemory()} whether the
 * library ran out of memory while loading.
 */
public final class LoadingException extends Exception {
  private static final long serialVersionUID = 1L;
  private final int code;
  private final boolean outOfMemory;
  private final String reason;

  public LoadingException(int code) {
    this(code, false, "");
  }

  /** `reason` may be null or empty: the library gave none. */
  public LoadingException(int code, boolean outOfMemory, String reason) {
    super("Error loading dictionary: " + code + " (" + describe(code) + ")"
        + (reason == null || reason.isEmpty() ? "" : ": " + reason));
    this.code = code;
    this.outOfMemory = outOfMemory;
    this.reason = reason == null ? "" : reason;
  }

  public int getCode() {
    return code;
  }

  /** Whether the library ran out of memory during the load (it answers code 2 then). */
  public boolean isOutOfMemory() {
    return outOfMemory;
  }

  /** The library's own reason in one line, or "" when it gave none. */
  public String getReason() {
    return reason;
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
