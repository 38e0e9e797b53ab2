package com.harbec.corvesta.ml.lingvane.translate.tools;

import com.harbec.corvesta.ml.lingvane.translate.LoadingException;
import com.harbec.corvesta.ml.lingvane.translate.TranslateException;
import com.harbec.corvesta.ml.lingvane.translate.Translator;
import java.io.BufferedReader;
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.InputStreamReader;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;

/**
 * Builds a translator from its arguments and translates each line of standard input, printing the
 * translation or the coded error.
 *
 * <pre>
 * TranslateCommand --source es --target en --dict-dir DIR --cache-dir DIR
 *     [--secondary-dict-dir DIR] [--nmt-rr FILE] [--secondary-nmt-rr FILE]
 *     [--fallback-pbmt FILE] [--secondary-fallback-pbmt FILE]
 *     [--stt-rr FILE] [--secondary-stt-rr FILE]
 * </pre>
 *
 * Exit status: 0 when every line was translated, 1 when some line failed, 2 for bad arguments, 3
 * when the translator could not be built.
 */
public final class TranslateCommand {
  private TranslateCommand() {}

  private static int usage(String problem) {
    System.err.println(problem);
    System.err.println(
        "usage: TranslateCommand --source CODE --target CODE --dict-dir DIR --cache-dir DIR"
            + " [--secondary-dict-dir DIR] [--nmt-rr FILE] [--secondary-nmt-rr FILE]"
            + " [--fallback-pbmt FILE] [--secondary-fallback-pbmt FILE] [--stt-rr FILE]"
            + " [--secondary-stt-rr FILE]");
    return 2;
  }

  static int run(String[] args) throws Exception {
    Translator.Options o = new Translator.Options();
    for (int i = 0; i < args.length; i += 2) {
      if (i + 1 >= args.length) return usage("missing value for " + args[i]);
      String v = args[i + 1];
      switch (args[i]) {
        case "--source": o.sourceLanguage = v; break;
        case "--target": o.targetLanguage = v; break;
        case "--dict-dir": o.dictionaryDir = v; break;
        case "--secondary-dict-dir": o.secondaryDictionaryDir = v; break;
        case "--nmt-rr": o.nmtRr = v; break;
        case "--secondary-nmt-rr": o.secondaryNmtRr = v; break;
        case "--fallback-pbmt": o.fallbackPbmt = v; break;
        case "--secondary-fallback-pbmt": o.secondaryFallbackPbmt = v; break;
        case "--stt-rr": o.sttRr = v; break;
        case "--secondary-stt-rr": o.secondarySttRr = v; break;
        case "--cache-dir": o.cacheDir = v; break;
        default: return usage("unknown argument " + args[i]);
      }
    }
    if (o.sourceLanguage.isEmpty() || o.targetLanguage.isEmpty() || o.dictionaryDir.isEmpty()
        || o.cacheDir.isEmpty()) {
      return usage("--source, --target, --dict-dir and --cache-dir are required");
    }
    // Lines are read and written as UTF-8 whatever the locale says.
    PrintStream out =
        new PrintStream(new FileOutputStream(FileDescriptor.out), true, StandardCharsets.UTF_8);
    Translator translator;
    try {
      translator = Translator.create(o);
    } catch (LoadingException e) {
      out.println("load error " + e.getCode() + ": " + LoadingException.describe(e.getCode()));
      return 3;
    }
    int status = 0;
    try (Translator t = translator;
        BufferedReader in =
            new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8))) {
      String line;
      while ((line = in.readLine()) != null) {
        try {
          out.println(t.translate(line));
        } catch (TranslateException e) {
          out.println(
              "translate error " + e.getCode() + ": " + TranslateException.describe(e.getCode()));
          status = 1;
        }
      }
    }
    return status;
  }

  public static void main(String[] args) throws Exception {
    System.exit(run(args));
  }
}
