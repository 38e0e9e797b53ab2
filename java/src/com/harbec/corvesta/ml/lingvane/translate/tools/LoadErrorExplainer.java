package com.harbec.corvesta.ml.lingvane.translate.tools;

import com.harbec.corvesta.ml.lingvane.translate.LoadingException;
import com.harbec.corvesta.ml.lingvane.translate.Translator;
import java.io.File;
import java.io.IOException;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Set;
import java.util.TreeSet;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Turns a load failure code into what to fix: for a missing file the files the library looked for
 * in the given directory and which of them are missing or unreadable (with the pairs the
 * directory does hold); for a bad dictionary the rule file or the dictionary file at fault and
 * why; for the cache codes the cache directory. The file names follow the library's: {@code
 * merged_dict_<lo>_<hi>_25_{both,from_<source>,update}.bin} in the dictionary directory and {@code
 * merged_dict_<lo>_<hi>_25_ocrfrom_<source>.bin} in the cache directory, lo and hi the two
 * normalised codes in byte order.
 */
final class LoadErrorExplainer {
  private LoadErrorExplainer() {}

  private static final String VERSION = "25";
  private static final Pattern LANGUAGE_TAG = Pattern.compile("[A-Za-z0-9]{1,8}(-[A-Za-z0-9]{1,8})*");
  private static final Pattern FROM_FILE =
      Pattern.compile("merged_dict_([A-Za-z0-9-]+)_([A-Za-z0-9-]+)_" + VERSION
          + "_from_([A-Za-z0-9-]+)\\.bin");

  /**
   * The longest code the library takes (a dictionary file's header holds it in 16 bytes with a
   * NUL); it refuses a longer one with load code 1.
   */
  static final int MAX_LANGUAGE_CODE_LENGTH = 15;

  /**
   * A language tag as the library takes it: letters and digits in subtags of up to 8, joined by
   * hyphens, at most {@link #MAX_LANGUAGE_CODE_LENGTH} characters.
   */
  static boolean isLanguageTag(String code) {
    return code != null
        && code.length() <= MAX_LANGUAGE_CODE_LENGTH
        && LANGUAGE_TAG.matcher(code).matches();
  }

  /** The code the library names files by ("zh-Hans" and "zh-Hant" are "zh", "sr-Cyrl" "sr"). */
  static String normalize(String code) {
    if (code.equals("zh-Hans") || code.equals("zh-Hant")) return "zh";
    if (code.equals("sr-Cyrl")) return "sr";
    return code;
  }

  /** The three dictionary file names of the direction source to target. */
  static List<String> dictionaryFiles(String source, String target) {
    String s = normalize(source);
    String t = normalize(target);
    String stem = stem(s, t);
    List<String> names = new ArrayList<>();
    names.add(stem + "_both.bin");
    names.add(stem + "_from_" + s + ".bin");
    names.add(stem + "_update.bin");
    return names;
  }

  private static String stem(String s, String t) {
    String[] pair = inByteOrder(s, t);
    return "merged_dict_" + pair[0] + "_" + pair[1] + "_" + VERSION;
  }

  /** The two normalised codes, lower first (ASCII, so String order is byte order). */
  private static String[] inByteOrder(String s, String t) {
    return s.compareTo(t) <= 0 ? new String[] {s, t} : new String[] {t, s};
  }

  /** The largest rule file the library reads. */
  private static final long MAX_RULE_FILE_SIZE = 1000000000L;

  /** The first line of the explanation of a load failure (rule files aside). */
  static String headline(LoadingException e) {
    return headline(e.getCode(),
        e.isOutOfMemory() ? OUT_OF_MEMORY : LoadingException.describe(e.getCode()));
  }

  private static String headline(int code, String what) {
    return "TranslateCommand: load error " + code + ": " + what + "\n";
  }

  /**
   * The explanation of a load failure, one or more lines each ending in a newline. `badRules`
   * are the rule files found at fault (see {@link RuleFiles#atFault}). With none, code 2 names
   * memory when the library ran out of it; else the dictionary files that fail their checks,
   * else two files of different builds, else the library's own reason.
   */
  static String explain(LoadingException e, Translator.Options o, List<RuleFiles.Kind> badRules) {
    int code = e.getCode();
    StringBuilder b = new StringBuilder();
    String headline = headline(e);
    boolean pivot = !o.secondaryDictionaryDir.isEmpty();
    switch (code) {
      case 1:
        boolean missing;
        if (pivot) {
          missing = explainMissing(b, o.sourceLanguage, "en", o.dictionaryDir, "--dict-dir");
          missing |= explainMissing(b, "en", o.targetLanguage, o.secondaryDictionaryDir,
              "--secondary-dict-dir");
        } else {
          missing =
              explainMissing(b, o.sourceLanguage, o.targetLanguage, o.dictionaryDir, "--dict-dir");
        }
        if (!missing) {
          String s = normalize(o.sourceLanguage);
          b.append("  all are there and readable; the OCR cache file ")
              .append(stem(s, normalize(pivot ? "en" : o.targetLanguage))).append("_ocrfrom_")
              .append(s).append(".bin was missing in ").append(o.cacheDir)
              .append(" (--cache-dir) after writing it\n");
        }
        explainUnknownLanguages(b, o);
        break;
      case 2:
        if (!badRules.isEmpty()) {
          headline = headline(code, "a rule file cannot be used");
          for (RuleFiles.Kind k : badRules) explainRuleFile(b, k, k.get(o));
          break;
        }
        if (e.isOutOfMemory()) {
          explainOutOfMemory(b, o, false);
          break;
        }
        boolean named;
        if (pivot) {
          named = explainDamaged(b, o.sourceLanguage, "en", o.dictionaryDir, "--dict-dir");
          named |= explainDamaged(b, "en", o.targetLanguage, o.secondaryDictionaryDir,
              "--secondary-dict-dir");
        } else {
          named = explainDamaged(
              b, o.sourceLanguage, o.targetLanguage, o.dictionaryDir, "--dict-dir");
        }
        if (!named) explainLibraryReason(b, e.getReason(), o);
        explainUnknownLanguages(b, o);
        break;
      case 6:
      case 7:
        explainCacheDir(b, code, o);
        break;
      default:
        break;
    }
    return headline + b;
  }

  /** The headline of a load that ran out of memory. */
  static final String OUT_OF_MEMORY = "memory ran out while loading the dictionary";

  /**
   * Why a load failed for want of memory: the Java heap's when `javaHeap`, else the library's
   * (called when every dictionary file passed its checks). Names the directories and the bytes
   * the dictionary and rule files hold together.
   */
  static void explainOutOfMemory(StringBuilder b, Translator.Options o, boolean javaHeap) {
    boolean pivot = !o.secondaryDictionaryDir.isEmpty();
    List<Path> files = new ArrayList<>();
    for (String name : dictionaryFiles(o.sourceLanguage, pivot ? "en" : o.targetLanguage)) {
      files.add(Paths.get(o.dictionaryDir, name));
    }
    if (pivot) {
      for (String name : dictionaryFiles("en", o.targetLanguage)) {
        files.add(Paths.get(o.secondaryDictionaryDir, name));
      }
    }
    for (RuleFiles.Kind k : RuleFiles.given(o)) files.add(Paths.get(k.get(o)));
    long total = 0;
    for (Path f : files) {
      try {
        total += Files.size(f);
      } catch (IOException | SecurityException e) {
        // Counted as nothing.
      }
    }
    String dirs = o.dictionaryDir + (pivot ? " and " + o.secondaryDictionaryDir : "");
    String size = files.size() + " files to load hold " + total + " bytes"
        + (total >= 1 << 20 ? " (" + (total >> 20) + " MiB)" : "") + " together";
    if (javaHeap) {
      b.append("  the Java heap had no room left while loading the dictionary in ").append(dirs)
          .append(" (the ").append(size).append("): give java a larger heap (-Xmx)\n");
    } else {
      b.append("  the library could not get the memory to load the dictionary in ").append(dirs)
          .append(" (the ").append(size).append("): run it where more memory is free (a"
              + " higher ulimit -v, fewer programs at once)\n");
    }
  }

  /**
   * The library's reason for refusing dictionary files that pass this program's checks, and the
   * fix; without a reason, where to find the library's log.
   */
  private static void explainLibraryReason(StringBuilder b, String reason, Translator.Options o) {
    boolean pivot = !o.secondaryDictionaryDir.isEmpty();
    String dirs = o.dictionaryDir + (pivot ? " and " + o.secondaryDictionaryDir : "");
    if (reason.isEmpty()) {
      b.append("  the library refused the dictionary in ").append(dirs)
          .append(" without a reason (--verbose shows its log of the load)\n");
      return;
    }
    b.append("  the library says: ").append(reason).append('\n');
    b.append("  rebuild the ").append(o.sourceLanguage).append("->")
        .append(pivot ? "en and en->" + o.targetLanguage : o.targetLanguage)
        .append(" dictionary with this version's build_dictionary\n");
  }

  private static void explainUnknownLanguages(StringBuilder b, Translator.Options o) {
    for (String side : new String[] {o.sourceLanguage, o.targetLanguage}) {
      if (isUnknownLanguage(side)) {
        b.append("  ").append(side).append(" is not a language code the library knows (an"
            + " ISO 639 code such as fr); check --source and --target\n");
      }
    }
  }

  private static void explainRuleFile(StringBuilder b, RuleFiles.Kind k, String file) {
    Path path = Paths.get(file);
    String why = FileProblem.of(path);
    if (why == null) {
      try {
        long size = Files.size(path);
        why = size == 0 ? "is empty"
            : size > MAX_RULE_FILE_SIZE ? "is larger than " + MAX_RULE_FILE_SIZE + " bytes"
            : "does not hold valid rules of its kind";
      } catch (IOException e) {
        why = "cannot be read: " + e.getMessage();
      }
    }
    b.append("  the rules file ").append(file).append(" (--").append(k.option).append(") ")
        .append(why).append("; it must hold ").append(k.holds)
        .append(" (README.md, \"Rule files\")\n");
  }

  /**
   * Names the files of one direction that fail the header check, or else two that come from
   * different builds; false when neither is found.
   */
  private static boolean explainDamaged(
      StringBuilder b, String source, String target, String dir, String option) {
    String[] pair = inByteOrder(normalize(source), normalize(target));
    boolean named = false;
    for (String name : dictionaryFiles(source, target)) {
      String problem = DictionaryFileCheck.problem(Paths.get(dir, name), pair[0], pair[1]);
      if (problem == null) continue;
      b.append("  ").append(name).append(" in ").append(dir).append(" (").append(option)
          .append(") ").append(problem).append('\n');
      named = true;
    }
    if (named) {
      b.append("  rebuild the ").append(source).append("->").append(target)
          .append(" dictionary with build_dictionary (or copy its files again)\n");
      return true;
    }
    return explainMixedBuilds(b, source, target, dir, option);
  }

  /** Names two sound files of one direction that carry different build ids; false when none. */
  private static boolean explainMixedBuilds(
      StringBuilder b, String source, String target, String dir, String option) {
    List<String> names = dictionaryFiles(source, target);
    String first = DictionaryFileCheck.buildId(Paths.get(dir, names.get(0)));
    if (first == null) return false;
    for (String name : names.subList(1, names.size())) {
      String id = DictionaryFileCheck.buildId(Paths.get(dir, name));
      if (id == null) return false;
      if (!id.equals(first)) {
        b.append("  ").append(names.get(0)).append(" and ").append(name).append(" in ")
            .append(dir).append(" (").append(option).append(") come from different builds of"
                + " build_dictionary; rebuild the ").append(source).append("->").append(target)
            .append(" dictionary\n");
        return true;
      }
    }
    return false;
  }

  /** Lists the files of one direction; false when all are there and readable. */
  private static boolean explainMissing(
      StringBuilder b, String source, String target, String dir, String option) {
    Path path = Paths.get(dir);
    List<String> lines = new ArrayList<>();
    boolean anyMissing = false;
    for (String name : dictionaryFiles(source, target)) {
      Path file = path.resolve(name);
      String problem = FileProblem.of(file);
      String state = problem == null ? "present"
          : !FileProblem.entryExists(file) ? "missing" : problem;
      anyMissing |= !state.equals("present");
      lines.add("    " + name + " (" + state + ")\n");
    }
    if (!anyMissing) return false;
    b.append("  ").append(source).append("->").append(target).append(" needs these files in ")
        .append(dir).append(" (").append(option).append("):\n");
    if (!Files.isDirectory(path)) {
      for (String name : dictionaryFiles(source, target)) {
        b.append("    ").append(name).append('\n');
      }
      b.append("  but ").append(dir)
          .append(Files.exists(path) ? " is not a directory\n" : " does not exist\n");
      return true;
    }
    for (String line : lines) b.append(line);
    Set<String> held = pairsIn(path);
    if (held.isEmpty()) {
      b.append("  ").append(dir).append(" holds no dictionary files; build them with"
          + " build_dictionary --source=").append(source).append(" --target=").append(target)
          .append(" ... --output-dir=").append(dir).append('\n');
    } else {
      b.append("  ").append(dir).append(" holds dictionaries for: ")
          .append(String.join(", ", held)).append('\n');
    }
    return true;
  }

  /** "source->target" for every from-file in the directory. */
  private static Set<String> pairsIn(Path dir) {
    Set<String> pairs = new TreeSet<>();
    try (DirectoryStream<Path> files = Files.newDirectoryStream(dir, "merged_dict_*_from_*.bin")) {
      for (Path f : files) {
        Matcher m = FROM_FILE.matcher(f.getFileName().toString());
        if (!m.matches()) continue;
        String from = m.group(3);
        String other = from.equals(m.group(1)) ? m.group(2) : m.group(1);
        pairs.add(from + "->" + other);
      }
    } catch (IOException | SecurityException e) {
      // Nothing to add to the explanation.
    }
    return pairs;
  }

  private static void explainCacheDir(StringBuilder b, int code, Translator.Options o) {
    Path cache = Paths.get(o.cacheDir);
    b.append("  the cache directory ").append(o.cacheDir).append(" (--cache-dir) ");
    if (!Files.exists(cache)) {
      b.append("does not exist: create it (mkdir -p ").append(o.cacheDir).append(")\n");
    } else if (!Files.isDirectory(cache)) {
      b.append("is not a directory\n");
    } else if (!Files.isWritable(cache)) {
      b.append("is not writable: it must be a directory this user can write\n");
    } else {
      b.append(code == 6 ? "must exist and be writable, and the disk must have room for the"
          + " cache file\n" : "must let this user delete the stale cache files in it\n");
    }
  }

  /**
   * True when the code is surely none the library has: its first subtag is not two or three
   * letters, or is two letters that are no ISO 639-1 code (nor one of the older codes iw, in, ji,
   * jw). Three-letter codes are not judged.
   */
  static boolean isUnknownLanguage(String code) {
    String primary = code.split("-", 2)[0].toLowerCase(Locale.ROOT);
    if (!primary.matches("[a-z]{2,3}")) return true;
    if (primary.length() == 3) return false;
    for (String iso : Locale.getISOLanguages()) {
      if (iso.equals(primary)) return false;
    }
    return !Set.of("iw", "in", "ji", "jw").contains(primary);
  }

  /** The directory of libtranslate_jni.so beside this jar in a build tree, or a placeholder. */
  static String libraryDirHint() {
    try {
      File jar = new File(
          TranslateCommand.class.getProtectionDomain().getCodeSource().getLocation().toURI());
      File parent = jar.getParentFile() != null ? jar.getParentFile().getParentFile() : null;
      if (parent != null) {
        File dir = new File(parent, "translate/native");
        if (new File(dir, "libtranslate_jni.so").isFile()) return dir.getPath();
      }
    } catch (Exception e) {
      // Fall through to the placeholder.
    }
    return "<directory of libtranslate_jni.so>";
  }
}
