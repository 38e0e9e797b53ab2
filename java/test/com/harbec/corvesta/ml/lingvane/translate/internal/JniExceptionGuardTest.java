package com.harbec.corvesta.ml.lingvane.translate.internal;

import com.harbec.corvesta.ml.lingvane.translate.LoadingException;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;

/**
 * C++ exceptions inside the natives of libtranslate_jni end as answers, never as an abort of the
 * VM. The VM runs with operator new failing from a size given by the script
 * (run_jni_exception_test.sh), below the OCR index of the dictionary with a long word and below
 * the large text, but above everything else the cases allocate. Arguments: the directory of the
 * phrase-based English-to-Spanish dictionary, the same with one word long enough that its OCR
 * index fails to allocate, the same with one word too long for any OCR index, and a cache
 * directory. Exit status 0 when every check held.
 */
public final class JniExceptionGuardTest {
  private static int failures;

  private static void check(boolean ok, String what) {
    if (!ok) failures++;
    System.out.println((ok ? "ok   " : "FAIL ") + what);
  }

  private static int loadCode(TranslateJni jni, String dir, String cache) {
    try {
      long handle = jni.nativeInit("en", "es", dir, null, null, null, null, null, null, null, cache);
      jni.nativeDestroy(handle);
      return 0;
    } catch (LoadingException e) {
      return e.getCode();
    }
  }

  private static String translate(TranslateJni jni, long handle, String text) throws Exception {
    return new String(
        jni.nativeTranslate(handle, text.getBytes(StandardCharsets.UTF_8)), StandardCharsets.UTF_8);
  }

  public static void main(String[] args) throws Exception {
    String phrase = args[0];
    String failingIndex = args[1];
    String tooLong = args[2];
    String cache = args[3];
    int largeText = Integer.parseInt(args[4]);
    TranslateJni.loadLibrary();
    TranslateJni jni = new TranslateJni();

    check(loadCode(jni, failingIndex, cache) == 2, "a failed allocation during the load gives code 2");
    check(loadCode(jni, tooLong, cache) == 2, "a word too long for the OCR index gives code 2");

    long handle = jni.nativeInit("en", "es", phrase, null, null, null, null, null, null, null, cache);
    check(translate(jni, handle, "hello world").equals("hola mundo"), "the dictionary translates");
    byte[] large = new byte[largeText];
    Arrays.fill(large, (byte) 'a');
    byte[] answer = jni.nativeTranslate(handle, large);
    check(Arrays.equals(answer, large), "a failed allocation during translation leaves the text");
    check(
        translate(jni, handle, "hello world").equals("hola mundo"),
        "the translator still translates afterwards");
    jni.nativeDestroy(handle);
    System.exit(failures == 0 ? 0 : 1);
  }
}
