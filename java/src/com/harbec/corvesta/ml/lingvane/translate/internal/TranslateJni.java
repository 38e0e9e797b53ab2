package com.harbec.corvesta.ml.lingvane.translate.internal;

import com.harbec.corvesta.ml.lingvane.translate.LoadingException;
import com.harbec.corvesta.ml.lingvane.translate.TranslateException;
import java.nio.charset.StandardCharsets;

/**
 * The native boundary of the translation library (libtranslate_jni). The natives throw the
 * exceptions that the two static factories below make from the library's codes.
 */
public final class TranslateJni {
  private static boolean loaded;

  /**
   * Set by the library when it stops a translation (answering with the caller's own array): true
   * when memory ran out, false for any other failure.
   */
  private boolean stoppedForWantOfMemory;

  /** Loads libtranslate_jni from java.library.path once. */
  public static synchronized void loadLibrary() {
    if (!loaded) {
      System.loadLibrary("translate_jni");
      loaded = true;
    }
  }

  /**
   * Builds a translator and returns its handle. Throws {@link LoadingException} with the load
   * failure code. The four required strings are the languages and the two directories; null
   * optional strings count as empty.
   */
  public native long nativeInit(
      String sourceLanguage,
      String targetLanguage,
      String dictionaryDir,
      String secondaryDictionaryDir,
      String nmtRr,
      String secondaryNmtRr,
      String fallbackPbmt,
      String secondaryFallbackPbmt,
      String sttRr,
      String secondarySttRr,
      String cacheDir)
      throws LoadingException;

  /**
   * Translates UTF-8 bytes; throws {@link TranslateException} with the response status. Answers
   * with {@code text} itself when the library stopped the translation (see {@link
   * #takeStoppedForWantOfMemory}).
   */
  public native byte[] nativeTranslate(long handle, byte[] text) throws TranslateException;

  /** Frees a translator; 0 does nothing. */
  public native void nativeDestroy(long handle);

  /** Called by the library: the exception it throws for a load failure. */
  public static Exception newLoadingException(int code) {
    return new LoadingException(code);
  }

  /**
   * Called by the library: the exception it throws for a load failure, with whether memory ran
   * out and its reason as UTF-8 bytes (null when it has none; bytes that are no UTF-8 become
   * U+FFFD).
   */
  public static Exception newLoadingException(int code, boolean outOfMemory, byte[] reason) {
    return new LoadingException(
        code, outOfMemory, reason == null ? "" : new String(reason, StandardCharsets.UTF_8));
  }

  /**
   * Whether the last translation the library stopped ran out of memory; clears the mark for the
   * next one.
   */
  public boolean takeStoppedForWantOfMemory() {
    boolean mark = stoppedForWantOfMemory;
    stoppedForWantOfMemory = false;
    return mark;
  }

  /** Called by the library: the exception it throws for a translation failure. */
  public static Exception newTranslateException(int code) {
    return new TranslateException(code);
  }
}
