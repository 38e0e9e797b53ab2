package com.harbec.corvesta.ml.lingvane.translate.internal;

import com.harbec.corvesta.ml.lingvane.translate.LoadingException;
import com.harbec.corvesta.ml.lingvane.translate.TranslateException;
import java.io.File;
import java.nio.charset.StandardCharsets;

/**
 * Calls the natives of libtranslate_jni in a real VM. Argument: a fixture directory holding
 * "empty", "valid" (es-en), "invalid" (es-en, corrupt update file), "emptyfile" (es-en, empty
 * update file), "direct" (es-de) and "cache". Before each case a line "### case NAME" goes to
 * standard error, so the caller can check the library's log per case. Exit status 0 when every
 * check held.
 */
public final class TranslateJniTest {
  private static int failures;
  private static String base;

  private static void check(boolean ok, String what) {
    if (!ok) {
      failures++;
      System.out.println("FAIL " + what);
    } else {
      System.out.println("ok   " + what);
    }
  }

  private static void startCase(String name) {
    System.err.println("### case " + name);
    System.err.flush();
  }

  private static String dir(String name) {
    return base + File.separator + name;
  }

  /** Runs nativeInit and returns the load code (0 when it succeeded, after destroying). */
  private static int loadCode(String src, String trg, String dict, String secondary) {
    TranslateJni jni = new TranslateJni();
    try {
      long h = jni.nativeInit(src, trg, dict, secondary, null, null, null, null, null, null,
          dir("cache"));
      jni.nativeDestroy(h);
      return 0;
    } catch (LoadingException e) {
      return e.getCode();
    } catch (Throwable t) {
      System.out.println("unexpected " + t);
      return -1;
    }
  }

  private static Throwable initWithNulls(int nullIndex) {
    String[] s = {"es", "en", dir("valid"), "", "", "", "", "", "", "", dir("cache")};
    s[nullIndex] = null;
    try {
      new TranslateJni().nativeInit(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9],
          s[10]);
      return null;
    } catch (Throwable t) {
      return t;
    }
  }

  public static void main(String[] args) {
    base = args[0];
    TranslateJni.loadLibrary();

    startCase("factories");
    Exception le = TranslateJni.newLoadingException(7);
    check(le instanceof LoadingException && ((LoadingException) le).getCode() == 7,
        "newLoadingException carries its code");
    Exception te = TranslateJni.newTranslateException(5);
    check(te instanceof TranslateException && ((TranslateException) te).getCode() == 5,
        "newTranslateException carries its code");

    startCase("missing");
    check(loadCode("es", "en", dir("empty"), "") == 1, "missing dictionary gives 1");

    startCase("null-required");
    for (int i : new int[] {0, 1, 2, 10}) {
      Throwable t = initWithNulls(i);
      check(t instanceof OutOfMemoryError
              && "JStringToString: not enough memory(-4)".equals(t.getMessage()),
          "null required string " + (i + 1) + " throws OutOfMemoryError: " + t);
    }

    startCase("null-optional");
    {
      TranslateJni jni = new TranslateJni();
      int code = -1;
      try {
        jni.nativeInit("es", "en", dir("empty"), null, null, null, null, null, null, null,
            dir("cache"));
      } catch (LoadingException e) {
        code = e.getCode();
      } catch (Throwable t) {
        System.out.println("unexpected " + t);
      }
      check(code == 1, "null optional strings act as empty ones");
    }

    startCase("empty-file");
    check(loadCode("es", "en", dir("emptyfile"), "") == 2, "empty dictionary file gives 2");

    startCase("invalid");
    check(loadCode("es", "en", dir("invalid"), "") == 2, "invalid container gives 2");

    startCase("valid");
    // The containers validate; building a translating state from them is not available yet,
    // so the load ends with 2 after validation.
    check(loadCode("es", "en", dir("valid"), "") == 2, "valid containers reach the state (2)");
    check(loadCode("en", "es", dir("valid"), "") == 1,
        "the other direction needs its own from_en file (1)");

    startCase("pivot-missing");
    check(loadCode("es", "de", dir("direct"), dir("direct")) == 1,
        "pivot looks for es-en, not es-de (1)");

    startCase("pivot-found");
    check(loadCode("es", "de", dir("valid"), dir("direct")) == 2,
        "pivot finds es-en in the first directory (2)");

    startCase("handle-zero");
    {
      TranslateJni jni = new TranslateJni();
      jni.nativeDestroy(0);
      check(true, "nativeDestroy(0) is a no-op");
      int code = -1;
      try {
        jni.nativeTranslate(0, "hola".getBytes(StandardCharsets.UTF_8));
      } catch (TranslateException e) {
        code = e.getCode();
      } catch (Throwable t) {
        System.out.println("unexpected " + t);
      }
      check(code == 5, "translating without a translator gives 5");
    }

    startCase("end");
    System.out.println(failures == 0 ? "ALL PASSED" : failures + " FAILED");
    System.exit(failures == 0 ? 0 : 1);
  }
}
