package com.harbec.corvesta.ml.lingvane.translate.tools;

import com.harbec.corvesta.ml.lingvane.translate.LoadingException;
import com.harbec.corvesta.ml.lingvane.translate.TranslateException;
import com.harbec.corvesta.ml.lingvane.translate.Translator;
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The command-line translator: builds a translator from its options and translates each line of
 * standard input to a line of standard output. {@code --help} lists the options; load errors are
 * explained on standard error by {@link LoadErrorExplainer}.
 *
 * <p>Standard output holds one line per input line, also when something fails (an empty line
 * where nothing was translated, and one line on standard error naming it). Exit status: 0 when
 * every line was translated and written, 1 when some line failed (also a line the library
 * stopped, or one too large for the Java heap) or standard output could not
 * be written (a full disk, a reader that has gone), 2 for bad arguments or a native library
 * that cannot be loaded, 3 when the translator could not be built.
 */
public final class TranslateCommand {
  private TranslateCommand() {}

  /** The Java system property the native library reads its minimum log priority from. */
  static final String LOG_PRIORITY_PROPERTY = "lingvane.log.min_priority";

  private static final String PROGRAM = "TranslateCommand";
  private static final int MEANING_COLUMN = 30;
  private static final int WIDTH = 80;

  /** One option: name, value name ("" for a switch), default or "required", meaning. */
  private static final String[][] OPTIONS = {
    {"source", "CODE", "required", "source language code (de, fr, en, ...)"},
    {"target", "CODE", "required", "target language code, not the source's"},
    {
      "dict-dir", "DIR", "required",
      "directory of the pair's dictionary files (merged_dict_<lo>_<hi>_25_both.bin,"
          + " _from_<source>.bin and _update.bin; <lo> and <hi> the two codes in byte order)"
    },
    {
      "cache-dir", "DIR", "required",
      "existing writable directory where the library keeps the OCR cache file it generates"
    },
    {
      "secondary-dict-dir", "DIR", "",
      "translate through English: the source-en files are in --dict-dir, the en-target files"
          + " here"
    },
    {
      "nmt-rr", "FILE", "",
      "neural post-edit rules of the (first) dictionary (an NMTRapidResponseRules message)"
    },
    {"secondary-nmt-rr", "FILE", "", "neural post-edit rules of the second dictionary"},
    {
      "fallback-pbmt", "FILE", "",
      "rules that send sentences to the phrase-based engine (a FallbackToPBRules message)"
    },
    {"secondary-fallback-pbmt", "FILE", "", "the same for the second dictionary"},
    {
      "stt-rr", "FILE", "",
      "fixed answers for whole texts (an STTRapidResponseRules message)"
    },
    {"secondary-stt-rr", "FILE", "", "the same for the second dictionary"},
    {
      "verbose", "", "",
      "also shows the library's log (information, warning and error lines, and the parameters"
          + " of a failed load) on standard error; without it only this program's own messages"
          + " are shown"
    },
  };

  private static final String NOTES =
      "Input and output: each line of standard input (UTF-8, ending at \"\\n\"; a \"\\r\"\n"
          + "before it is dropped, one elsewhere is read as a space) is one text; its\n"
          + "translation is one line of standard output (UTF-8). Every input line gives one\n"
          + "output line, an empty one where nothing was translated (standard error then\n"
          + "names the line: \"line N was not translated: out of memory\" when memory ran\n"
          + "out for it, \"... the library stopped\" when the library failed otherwise).\n"
          + "Errors go to standard error. The rule files are serialized protocol buffer\n"
          + "messages of\n"
          + "translating/offline/rapid_response/rapid_response_rules.proto (README.md,\n"
          + "\"Rule files\").\n"
          + "\n"
          + "Run it with the directory of libtranslate_jni.so on the library path:\n"
          + "  java -Djava.library.path=build/release/translate/native \\\n"
          + "      -jar build/release/java/lingvane-translate.jar --source fr --target en \\\n"
          + "      --dict-dir dict/ --cache-dir cache/ < sentences.txt\n"
          + "\n"
          + "Exit status: 0 every line translated and written, 1 some line failed or standard\n"
          + "output could not be written, 2 bad arguments or the native library cannot be\n"
          + "loaded, 3 the dictionaries could not be loaded.\n"
          + "More: README.md, section \"Building a dictionary for another pair\".\n";

  static String helpText() {
    StringBuilder b = new StringBuilder();
    b.append("usage: ").append(PROGRAM).append(" [OPTIONS] < input.txt\n\n");
    b.append("Translates each line of standard input with the dictionaries of one language\n");
    b.append("pair, through the library's JNI entry points.\n\n");
    b.append("Options (--name=value and --name value are both accepted):\n");
    for (String[] o : OPTIONS) {
      String head = "  --" + o[0] + (o[1].isEmpty() ? "" : "=" + o[1]);
      String tail = o[2].equals("required") ? "(required) " + o[3] : o[3];
      b.append(head);
      int column = head.length();
      if (column >= MEANING_COLUMN) {
        b.append('\n');
        column = 0;
      }
      // The meaning, wrapped at WIDTH columns under its own column.
      boolean first = true;
      for (String word : tail.split(" ")) {
        if (!first && column + 1 + word.length() > WIDTH) {
          b.append('\n');
          column = 0;
          first = true;
        }
        if (first) {
          b.append(" ".repeat(MEANING_COLUMN - column));
          column = MEANING_COLUMN;
        } else {
          b.append(' ');
          ++column;
        }
        b.append(word);
        column += word.length();
        first = false;
      }
      b.append('\n');
    }
    b.append("  -h, --help                  prints this text and exits with 0\n\n");
    b.append(NOTES);
    return b.toString();
  }

  private static String[] find(String name) {
    for (String[] o : OPTIONS) {
      if (o[0].equals(name)) return o;
    }
    return null;
  }

  /**
   * Parses the arguments into option name to value ("" for a switch). Returns null after
   * printing a usage error; an empty map with the key "help" when help was asked for.
   */
  static Map<String, String> parse(String[] args, PrintStream err) {
    Map<String, String> values = new LinkedHashMap<>();
    for (String a : args) {
      if (a.equals("-h") || a.equals("--help")) {
        values.clear();
        values.put("help", "");
        return values;
      }
    }
    for (int i = 0; i < args.length; ++i) {
      String a = args[i];
      if (!a.startsWith("--") || a.length() == 2) {
        return usage(err, "unexpected argument '" + a + "' (options start with --)");
      }
      int eq = a.indexOf('=');
      String name = eq < 0 ? a.substring(2) : a.substring(2, eq);
      String[] option = find(name);
      if (option == null) return usage(err, "unknown option --" + name);
      String value;
      if (option[1].isEmpty()) {
        if (eq >= 0) return usage(err, "--" + name + " takes no value");
        value = "";
      } else if (eq >= 0) {
        value = a.substring(eq + 1);
      } else if (i + 1 < args.length && !args[i + 1].startsWith("--")) {
        value = args[++i];
      } else {
        return usage(err, "--" + name + " needs a value (--" + name + "=" + option[1] + " or --"
            + name + " " + option[1] + ")");
      }
      if (values.put(name, value) != null) return usage(err, "--" + name + " is given twice");
    }
    for (String[] o : OPTIONS) {
      if (o[2].equals("required") && values.getOrDefault(o[0], "").isEmpty()) {
        return usage(err, "--" + o[0] + " is required");
      }
    }
    for (String side : new String[] {"source", "target"}) {
      String code = values.get(side);
      if (!LoadErrorExplainer.isLanguageTag(code)) {
        return usage(err, "--" + side + " " + code + " is not a language code (letters, digits"
            + " and hyphens, at most " + LoadErrorExplainer.MAX_LANGUAGE_CODE_LENGTH
            + " characters, such as fr or zh-Hant)");
      }
    }
    if (values.get("source").equals(values.get("target"))) {
      return usage(err, "--source and --target are both " + values.get("source")
          + ": give two different languages");
    }
    return values;
  }

  private static Map<String, String> usage(PrintStream err, String problem) {
    err.println(PROGRAM + ": " + problem);
    err.println("(" + PROGRAM + " --help lists the options)");
    return null;
  }

  /** Standard output could not be written; {@link #run} has said so where a reader could. */
  private static final class OutputFailed extends Exception {
    private static final long serialVersionUID = 1L;
  }

  static int run(String[] args) throws Exception {
    // Lines are read and written as UTF-8 whatever the locale says.
    LineOutput out = new LineOutput(new FileOutputStream(FileDescriptor.out));
    PrintStream err =
        new PrintStream(new FileOutputStream(FileDescriptor.err), true, StandardCharsets.UTF_8);
    Map<String, String> v = parse(args, err);
    if (v == null) return 2;
    try {
      if (v.containsKey("help")) {
        write(out, err, null, helpText());
        return 0;
      }
      return translate(v, out, err);
    } catch (OutputFailed e) {
      return 1;
    }
  }

  private static int translate(Map<String, String> v, LineOutput out, PrintStream err)
      throws OutputFailed {
    Translator.Options o = new Translator.Options();
    o.sourceLanguage = v.get("source");
    o.targetLanguage = v.get("target");
    o.dictionaryDir = v.get("dict-dir");
    o.cacheDir = v.get("cache-dir");
    o.secondaryDictionaryDir = v.getOrDefault("secondary-dict-dir", "");
    o.nmtRr = v.getOrDefault("nmt-rr", "");
    o.secondaryNmtRr = v.getOrDefault("secondary-nmt-rr", "");
    o.fallbackPbmt = v.getOrDefault("fallback-pbmt", "");
    o.secondaryFallbackPbmt = v.getOrDefault("secondary-fallback-pbmt", "");
    o.sttRr = v.getOrDefault("stt-rr", "");
    o.secondarySttRr = v.getOrDefault("secondary-stt-rr", "");
    boolean verbose = v.containsKey("verbose");
    // Read by the native library when it is loaded: priority 2 shows every
    // log line on standard error, 7 none but fatal ones (this program
    // explains failures itself).
    System.setProperty(LOG_PRIORITY_PROPERTY, verbose ? "2" : "7");

    LineInput in = new LineInput(System.in);
    Translator translator;
    try {
      translator = Translator.create(o);
    } catch (UnsatisfiedLinkError e) {
      err.println(PROGRAM + ": " + explainLinkError(e));
      emptyLines(in, out, err);
      return 2;
    } catch (LoadingException e) {
      explainLoadFailure(e, o, verbose, err);
      emptyLines(in, out, err);
      return 3;
    } catch (OutOfMemoryError e) {
      String headline = PROGRAM + ": " + LoadErrorExplainer.OUT_OF_MEMORY + "\n";
      String explanation;
      try {
        StringBuilder b = new StringBuilder(headline);
        LoadErrorExplainer.explainOutOfMemory(b, o, true);
        explanation = b.toString();
      } catch (OutOfMemoryError again) {
        explanation = headline;
      }
      err.print(explanation);
      emptyLines(in, out, err);
      return 3;
    }
    int status = 0;
    try (Translator t = translator) {
      for (int number = 1; ; ++number) {
        String translation = "";
        String failure = null;
        try {
          String line = in.readLine();
          if (line == null) break;
          translation = t.translate(line);
        } catch (TranslateException e) {
          failure = e.getCode() == TranslateException.STOPPED
              ? notTranslated(number, e.isOutOfMemory() ? "out of memory"
                  : TranslateException.describe(e.getCode()))
              : PROGRAM + ": line " + number + ": translate error " + e.getCode() + ": "
                  + TranslateException.describe(e.getCode());
        } catch (OutOfMemoryError e) {
          // Reading, translating or decoding the line needed more than the Java heap has;
          // the line is dropped and the next one gets the memory back.
          failure = notTranslated(number, "out of memory");
        } catch (RuntimeException e) {
          failure = notTranslated(number, e.toString());
        }
        if (failure != null) {
          err.println(failure);
          status = 1;
        }
        // An empty line keeps the output aligned with the input.
        if (!writeTranslation(out, err, number, translation)) status = 1;
      }
    } catch (IOException e) {
      err.println(PROGRAM + ": cannot read standard input: " + e.getMessage());
      return 1;
    }
    return status;
  }

  /**
   * Explains a failed load on standard error; when the explanation itself runs out of Java heap,
   * the headline alone (made before the explanation is tried).
   */
  private static void explainLoadFailure(
      LoadingException e, Translator.Options o, boolean verbose, PrintStream err) {
    String headline = LoadErrorExplainer.headline(e);
    String explanation;
    try {
      List<RuleFiles.Kind> badRules =
          e.getCode() == 2 && !e.isOutOfMemory() ? RuleFiles.atFault(o) : List.of();
      explanation = LoadErrorExplainer.explain(e, o, badRules)
          + (verbose ? "" : "(--verbose shows the library's log of the load)\n");
    } catch (OutOfMemoryError oom) {
      explanation = headline;
    }
    err.print(explanation);
    err.flush();
  }

  private static String notTranslated(int number, String why) {
    return PROGRAM + ": line " + number + " was not translated: " + why;
  }

  /**
   * Writes the translation of line `number`; when its bytes do not fit in the Java heap, an empty
   * line in its place with one line on standard error, and false.
   */
  private static boolean writeTranslation(
      LineOutput out, PrintStream err, int number, String translation) throws OutputFailed {
    try {
      write(out, err, number, translation);
      return true;
    } catch (OutOfMemoryError e) {
      err.println(notTranslated(number, "out of memory"));
      write(out, err, number, "");
      return false;
    }
  }

  /**
   * Writes one line (or the help text when `number` is null); a write error ends the run: quietly
   * when the reader has gone, else with one line on standard error.
   */
  private static void write(LineOutput out, PrintStream err, Integer number, String text)
      throws OutputFailed {
    try {
      if (number == null) {
        out.writeText(text);
      } else {
        out.writeLine(text);
      }
    } catch (IOException e) {
      if (!LineOutput.isClosedPipe(e)) {
        err.println(PROGRAM + ": cannot write standard output"
            + (number == null ? "" : " (line " + number + ")") + ": " + e.getMessage());
      }
      throw new OutputFailed();
    }
  }

  /**
   * After a failure before any translation: one empty line per input line, so that the output
   * stays aligned with the input, also for a line too large for the Java heap (its rest is
   * skipped). Skipped when standard input is a terminal, where nobody would type lines into a
   * translator that cannot translate.
   */
  private static void emptyLines(LineInput in, LineOutput out, PrintStream err)
      throws OutputFailed {
    if (inputIsTerminal()) return;
    try {
      for (int number = 1; ; ++number) {
        try {
          if (in.readLine() == null) break;
        } catch (OutOfMemoryError e) {
          // The line is dropped like the others; its rest was skipped.
        }
        write(out, err, number, "");
      }
    } catch (IOException e) {
      err.println(PROGRAM + ": cannot read standard input: " + e.getMessage());
    }
  }

  private static boolean inputIsTerminal() {
    if (System.console() != null) return true;
    try {
      String target = Files.readSymbolicLink(Paths.get("/proc/self/fd/0")).toString();
      return target.startsWith("/dev/pts/") || target.startsWith("/dev/tty");
    } catch (IOException | UnsupportedOperationException | SecurityException e) {
      return false;
    }
  }

  /**
   * Says how to run the program when libtranslate_jni.so is not on the library path, and gives
   * the loader's own reason when it is there but cannot be loaded.
   */
  static String explainLinkError(UnsatisfiedLinkError e) {
    String reason = String.valueOf(e.getMessage());
    if (reason.startsWith("no translate_jni in java.library.path")) {
      return "the native library libtranslate_jni.so is not on the library path; run java"
          + " -Djava.library.path=" + LoadErrorExplainer.libraryDirHint()
          + " -jar lingvane-translate.jar ...";
    }
    return "the native library cannot be loaded: " + reason;
  }

  public static void main(String[] args) throws Exception {
    System.exit(run(args));
  }
}
