package com.harbec.corvesta.ml.lingvane.translate;

import com.harbec.corvesta.ml.lingvane.translate.internal.TranslateJni;
import java.nio.charset.StandardCharsets;

/**
 * A translator for one language pair, built from merged dictionary files. Translations on one
 * translator run one after the other; close it when done (not while a translation runs).
 */
public final class Translator implements AutoCloseable {
  /** Where the dictionaries and rule files are; empty strings mean "none". */
  public static final class Options {
    public String sourceLanguage = "";
    public String targetLanguage = "";
    public String dictionaryDir = "";
    /** Non-empty: translate through English with the second pair's files from here. */
    public String secondaryDictionaryDir = "";
    public String nmtRr = "";
    public String secondaryNmtRr = "";
    public String fallbackPbmt = "";
    public String secondaryFallbackPbmt = "";
    public String sttRr = "";
    public String secondarySttRr = "";
    public String cacheDir = "";
  }

  private final TranslateJni jni = new TranslateJni();
  private long handle;

  private Translator(long handle) {
    this.handle = handle;
  }

  /** Loads the dictionaries named by {@code o}. */
  public static Translator create(Options o) throws LoadingException {
    TranslateJni.loadLibrary();
    Translator t = new Translator(0);
    try {
      t.handle =
          t.jni.nativeInit(
              o.sourceLanguage, o.targetLanguage, o.dictionaryDir, o.secondaryDictionaryDir,
              o.nmtRr, o.secondaryNmtRr, o.fallbackPbmt, o.secondaryFallbackPbmt, o.sttRr,
              o.secondarySttRr, o.cacheDir);
    } catch (LoadingException e) {
      throw e;
    } catch (Exception e) {
      throw new IllegalStateException(e);
    }
    return t;
  }

  /**
   * The translation of {@code text}. Throws {@link TranslateException} with the response status
   * when the library answers with one, and with {@link TranslateException#STOPPED} when it stopped
   * the translation (it answers with the caller's own array then; an empty text is its own
   * translation), marked out of memory when that was the cause.
   */
  public String translate(String text) throws TranslateException {
    try {
      byte[] in = text.getBytes(StandardCharsets.UTF_8);
      jni.takeStoppedForWantOfMemory();
      byte[] out = jni.nativeTranslate(handle, in);
      if (out == in && in.length > 0) {
        throw new TranslateException(
            TranslateException.STOPPED, jni.takeStoppedForWantOfMemory());
      }
      return new String(out, StandardCharsets.UTF_8);
    } catch (TranslateException e) {
      throw e;
    } catch (Exception e) {
      throw new IllegalStateException(e);
    }
  }

  @Override
  public synchronized void close() {
    jni.nativeDestroy(handle);
    handle = 0;
  }
}
