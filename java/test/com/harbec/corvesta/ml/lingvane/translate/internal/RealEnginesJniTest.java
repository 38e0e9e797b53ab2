package com.harbec.corvesta.ml.lingvane.translate.internal;

import com.harbec.corvesta.ml.lingvane.translate.LoadingException;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;

/**
 * Loads and translates through the natives of libtranslate_jni with the library's own engines over
 * writer-made dictionaries. Argument: a directory holding "phrase" and "neural" (en-es), "esen"
 * (es-en), "ende" (en-de) and "revised" (en-es with one more word); the test makes its own cache
 * and scratch directories inside it. Before each case a line "### case NAME" goes to standard
 * error. Exit status 0 when every check held.
 */
public final class RealEnginesJniTest {
  private static final int THREADS = 8;
  private static int failures;
  private static Path base;

  private static void check(boolean ok, String what) {
    if (!ok) failures++;
    System.out.println((ok ? "ok   " : "FAIL ") + what);
  }

  private static void startCase(String name) {
    System.err.println("### case " + name);
    System.err.flush();
    System.out.println("### " + name);
  }

  private static String dir(String name) {
    return base.resolve(name).toString();
  }

  /** A translator over one or two dictionary directories; load failures throw. */
  private static final class Handle implements AutoCloseable {
    final TranslateJni jni = new TranslateJni();
    final long handle;

    Handle(String src, String trg, String dict, String secondary, String cache)
        throws LoadingException {
      handle = jni.nativeInit(src, trg, dict, secondary, null, null, null, null, null, null, cache);
    }

    String translate(String text) throws Exception {
      return new String(
          jni.nativeTranslate(handle, text.getBytes(StandardCharsets.UTF_8)),
          StandardCharsets.UTF_8);
    }

    List<String> translateAll(List<String> texts) throws Exception {
      List<String> out = new ArrayList<>();
      for (String t : texts) out.add(translate(t));
      return out;
    }

    @Override
    public void close() {
      jni.nativeDestroy(handle);
    }
  }

  /** The load code: 0 when the translator was built (it is freed again). */
  private static int loadCode(String src, String trg, String dict, String secondary, String cache) {
    try {
      new Handle(src, trg, dict, secondary, cache).close();
      return 0;
    } catch (LoadingException e) {
      return e.getCode();
    }
  }

  private static Path freshDir(String name) throws IOException {
    Path p = base.resolve(name);
    if (Files.exists(p)) {
      try (var files = Files.list(p)) {
        for (Path f : (Iterable<Path>) files::iterator) Files.delete(f);
      }
    } else {
      Files.createDirectories(p);
    }
    return p;
  }

  /** A scratch copy of a dictionary directory. */
  private static Path copyOf(String from, String name) throws IOException {
    Path to = freshDir(name);
    try (var files = Files.list(base.resolve(from))) {
      for (Path f : (Iterable<Path>) files::iterator) {
        Files.copy(f, to.resolve(f.getFileName()), StandardCopyOption.REPLACE_EXISTING);
      }
    }
    return to;
  }

  private static final List<String> PIVOT_INPUTS =
      List.of("hola mundo", "el gato come.", "el hombre lee un libro", "el perro grande");
  private static final List<String> PHRASE_INPUTS =
      List.of("hello world", "The cat eats.", "the man reads a book", "the big dog");
  private static final List<String> NEURAL_INPUTS =
      List.of("we want nineteen houses", "the car is big", "hcgwvnoujaesif");

  private static void pivot() throws Exception {
    startCase("pivot");
    Path cache = freshDir("cache-pivot");
    try (Handle h = new Handle("es", "de", dir("esen"), dir("ende"), cache.toString())) {
      // The Spanish adjective order becomes the English one on the first hop; German keeps it.
      check(
          h.translateAll(PIVOT_INPUTS)
              .equals(
                  List.of(
                      "hallo welt",
                      "der katze frisst.",
                      "der mann liest ein buch",
                      "der grosse hund")),
          "es->de through en: " + h.translateAll(PIVOT_INPUTS));
    }
    // Each hop generated the cache of its own source language, and only that one.
    try (var files = Files.list(cache)) {
      List<String> names = new ArrayList<>();
      files.forEach(f -> names.add(f.getFileName().toString()));
      names.sort(null);
      check(
          names.equals(
              List.of("merged_dict_de_en_25_ocrfrom_en.bin", "merged_dict_en_es_25_ocrfrom_es.bin")),
          "one cache per hop, of its source language: " + names);
    }
    check(loadCode("es", "de", dir("ende"), dir("esen"), cache.toString()) == 1,
        "hops in the wrong directories give 1");
  }

  private static Object inode(Path p) throws IOException {
    return Files.getAttribute(p, "unix:ino");
  }

  private static void ocrCache() throws Exception {
    startCase("ocr-cache");
    Path cache = freshDir("cache-ocr");
    Path file = cache.resolve("merged_dict_en_es_25_ocrfrom_en.bin");
    List<String> expected;
    try (Handle h = new Handle("en", "es", dir("phrase"), "", cache.toString())) {
      expected = h.translateAll(PHRASE_INPUTS);
    }
    check(Files.isRegularFile(file), "the first load generates the source language's cache");
    byte[] first = Files.readAllBytes(file);
    Object ino = inode(file);
    long mtime = Files.getLastModifiedTime(file).toMillis();

    try (Handle h = new Handle("en", "es", dir("phrase"), "", cache.toString())) {
      check(h.translateAll(PHRASE_INPUTS).equals(expected), "the second load translates alike");
    }
    check(inode(file).equals(ino) && Files.getLastModifiedTime(file).toMillis() == mtime,
        "the second load reuses the cache file");

    // A revised dictionary of the same pair: the cache no longer matches its word lists.
    try (Handle h = new Handle("en", "es", dir("revised"), "", cache.toString())) {
      check(h.translate("the bird").equals("el pajaro"), "the revised dictionary translates");
    }
    byte[] rebuilt = Files.readAllBytes(file);
    check(!Arrays.equals(rebuilt, first), "a stale cache is rebuilt");

    // A cache of another pair under this pair's name, and plain garbage, are rebuilt alike.
    Files.copy(base.resolve("cache-pivot/merged_dict_de_en_25_ocrfrom_en.bin"), file,
        StandardCopyOption.REPLACE_EXISTING);
    check(loadCode("en", "es", dir("phrase"), "", cache.toString()) == 0,
        "another pair's cache is replaced");
    check(Arrays.equals(Files.readAllBytes(file), first), "... by this dictionary's own");
    Files.write(file, "not a container, just bytes long enough to be read".getBytes());
    check(loadCode("en", "es", dir("phrase"), "", cache.toString()) == 0,
        "a corrupt cache is replaced");
    check(Arrays.equals(Files.readAllBytes(file), first), "... by this dictionary's own");
  }

  private static void failureCodes() throws Exception {
    startCase("codes");
    String cache = freshDir("cache-codes").toString();
    check(loadCode("en", "es", freshDir("nothing").toString(), "", cache) == 1,
        "no dictionary files: 1");
    Path d = copyOf("phrase", "no-update");
    Files.delete(d.resolve("merged_dict_en_es_25_update.bin"));
    check(loadCode("en", "es", d.toString(), "", cache) == 1, "missing update file: 1");

    d = copyOf("phrase", "empty-from");
    Files.write(d.resolve("merged_dict_en_es_25_from_en.bin"), new byte[0]);
    check(loadCode("en", "es", d.toString(), "", cache) == 2, "empty file: 2");

    d = copyOf("phrase", "corrupt-both");
    Path both = d.resolve("merged_dict_en_es_25_both.bin");
    byte[] bytes = Files.readAllBytes(both);
    bytes[bytes.length / 2] ^= 0x40;
    Files.write(both, bytes);
    check(loadCode("en", "es", d.toString(), "", cache) == 2, "corrupt file (checksum): 2");

    // The translation table of the revised dictionary depends on its own word lists.
    d = copyOf("phrase", "mismatched");
    Files.copy(base.resolve("revised/merged_dict_en_es_25_from_en.bin"),
        d.resolve("merged_dict_en_es_25_from_en.bin"), StandardCopyOption.REPLACE_EXISTING);
    check(loadCode("en", "es", d.toString(), "", cache) == 2, "files of two dictionaries: 2");

    check(loadCode("en", "es", dir("phrase"), "", dir("no/such/cache")) == 6,
        "a cache directory that does not exist: 6");
    Path notADir = base.resolve("cache-is-a-file");
    Files.write(notADir, new byte[] {1});
    check(loadCode("en", "es", dir("phrase"), "", notADir.toString()) == 6,
        "a cache directory that is a file: 6");
  }

  /** Runs {@code task} on THREADS threads released at once; returns their results in order. */
  private static <T> List<T> onThreads(Callable<T> task) throws Exception {
    ExecutorService pool = Executors.newFixedThreadPool(THREADS);
    CountDownLatch go = new CountDownLatch(1);
    try {
      List<Future<T>> futures = new ArrayList<>();
      for (int t = 0; t < THREADS; ++t) {
        futures.add(
            pool.submit(
                () -> {
                  go.await();
                  return task.call();
                }));
      }
      go.countDown();
      List<T> results = new ArrayList<>();
      for (Future<T> f : futures) results.add(f.get());
      return results;
    } finally {
      pool.shutdown();
    }
  }

  private static void sharedTranslator(
      String name, String src, String trg, String dict, String secondary, List<String> inputs)
      throws Exception {
    String cache = freshDir("cache-shared").toString();
    try (Handle h = new Handle(src, trg, dict, secondary, cache)) {
      List<String> expected = h.translateAll(inputs);
      List<List<String>> got =
          onThreads(
              () -> {
                List<String> out = new ArrayList<>();
                for (int round = 0; round < 3; ++round) out.addAll(h.translateAll(inputs));
                return out;
              });
      boolean same = true;
      for (List<String> g : got) {
        for (int k = 0; k < g.size(); ++k) same &= g.get(k).equals(expected.get(k % inputs.size()));
      }
      check(same, name + ": one translator from " + THREADS + " threads gives " + expected);
    }
  }

  private static void parallelLoads(
      String name, String src, String trg, String dict, String secondary, List<String> inputs)
      throws Exception {
    List<String> expected;
    try (Handle h = new Handle(src, trg, dict, secondary, freshDir("cache-reference").toString())) {
      expected = h.translateAll(inputs);
    }
    // Every translator finds the cache missing or half-written by another.
    String cache = freshDir("cache-parallel").toString();
    List<Object> got =
        onThreads(
            () -> {
              try (Handle h = new Handle(src, trg, dict, secondary, cache)) {
                return h.translateAll(inputs);
              } catch (LoadingException e) {
                return "load error " + e.getCode();
              }
            });
    boolean same = true;
    for (Object g : got) same &= expected.equals(g);
    check(same, name + ": " + THREADS + " translators loaded at once over one cache: " + got.get(0));
  }

  private static void concurrency() throws Exception {
    startCase("concurrency");
    sharedTranslator("phrase", "en", "es", dir("phrase"), "", PHRASE_INPUTS);
    sharedTranslator("neural", "en", "es", dir("neural"), "", NEURAL_INPUTS);
    sharedTranslator("pivot", "es", "de", dir("esen"), dir("ende"), PIVOT_INPUTS);
    parallelLoads("phrase", "en", "es", dir("phrase"), "", PHRASE_INPUTS);
    parallelLoads("neural", "en", "es", dir("neural"), "", NEURAL_INPUTS);
    parallelLoads("pivot", "es", "de", dir("esen"), dir("ende"), PIVOT_INPUTS);
  }

  public static void main(String[] args) throws Exception {
    base = Path.of(args[0]);
    TranslateJni.loadLibrary();
    List<String> only = Arrays.asList(args).subList(1, args.length);
    // The cache case borrows a cache that the pivot case generated.
    if (only.isEmpty() || only.contains("pivot") || only.contains("ocr-cache")) pivot();
    if (only.isEmpty() || only.contains("ocr-cache")) ocrCache();
    if (only.isEmpty() || only.contains("codes")) failureCodes();
    if (only.isEmpty() || only.contains("concurrency")) concurrency();
    startCase("end");
    System.out.println(failures == 0 ? "ALL PASSED" : failures + " FAILED");
    System.exit(failures == 0 ? 0 : 1);
  }
}
