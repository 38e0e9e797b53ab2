package com.harbec.corvesta.ml.lingvane.translate.tools;

import com.harbec.corvesta.ml.lingvane.translate.LoadingException;
import com.harbec.corvesta.ml.lingvane.translate.Translator;
import java.util.ArrayList;
import java.util.List;

/**
 * The rule files of a translator's options, and which of them made a load fail. The library
 * answers a rule file it cannot use with the code of a bad dictionary (2), so after such a failure
 * the translator is loaded again without the rule files and, when that succeeds, with each alone
 * to find the ones at fault.
 */
final class RuleFiles {
  private RuleFiles() {}

  /** One rule file option: its name, what the file holds and how to reach its field. */
  enum Kind {
    NMT_RR("nmt-rr", "neural post-edit rules (NMTRapidResponseRules)"),
    SECONDARY_NMT_RR("secondary-nmt-rr", "neural post-edit rules (NMTRapidResponseRules)"),
    FALLBACK_PBMT("fallback-pbmt", "phrase-based fallback rules (FallbackToPBRules)"),
    SECONDARY_FALLBACK_PBMT(
        "secondary-fallback-pbmt", "phrase-based fallback rules (FallbackToPBRules)"),
    STT_RR("stt-rr", "whole-text answer rules (STTRapidResponseRules)"),
    SECONDARY_STT_RR("secondary-stt-rr", "whole-text answer rules (STTRapidResponseRules)");

    final String option;
    final String holds;

    Kind(String option, String holds) {
      this.option = option;
      this.holds = holds;
    }

    String get(Translator.Options o) {
      switch (this) {
        case NMT_RR: return o.nmtRr;
        case SECONDARY_NMT_RR: return o.secondaryNmtRr;
        case FALLBACK_PBMT: return o.fallbackPbmt;
        case SECONDARY_FALLBACK_PBMT: return o.secondaryFallbackPbmt;
        case STT_RR: return o.sttRr;
        default: return o.secondarySttRr;
      }
    }

    void set(Translator.Options o, String path) {
      switch (this) {
        case NMT_RR: o.nmtRr = path; break;
        case SECONDARY_NMT_RR: o.secondaryNmtRr = path; break;
        case FALLBACK_PBMT: o.fallbackPbmt = path; break;
        case SECONDARY_FALLBACK_PBMT: o.secondaryFallbackPbmt = path; break;
        case STT_RR: o.sttRr = path; break;
        default: o.secondarySttRr = path; break;
      }
    }
  }

  /** The rule file options that are given. */
  static List<Kind> given(Translator.Options o) {
    List<Kind> kinds = new ArrayList<>();
    for (Kind k : Kind.values()) {
      if (!k.get(o).isEmpty()) kinds.add(k);
    }
    return kinds;
  }

  /**
   * After a load of `o` failed with code 2: the rule files at fault. A rule file is at fault when
   * the load succeeds without any rule file and fails with that one alone; the list is empty when
   * the load fails without them too (the dictionary is at fault, or memory ran out) and when each
   * loads alone (then only all of them together were too much for the memory there is).
   */
  static List<Kind> atFault(Translator.Options o) {
    List<Kind> given = given(o);
    List<Kind> faulty = new ArrayList<>();
    if (given.isEmpty() || !loads(only(o, null))) return faulty;
    for (Kind k : given) {
      if (!loads(only(o, k))) faulty.add(k);
    }
    return faulty;
  }

  /** A copy of `o` with the rule file `keep` alone (none when null). */
  private static Translator.Options only(Translator.Options o, Kind keep) {
    Translator.Options copy = new Translator.Options();
    copy.sourceLanguage = o.sourceLanguage;
    copy.targetLanguage = o.targetLanguage;
    copy.dictionaryDir = o.dictionaryDir;
    copy.secondaryDictionaryDir = o.secondaryDictionaryDir;
    copy.cacheDir = o.cacheDir;
    if (keep != null) keep.set(copy, keep.get(o));
    return copy;
  }

  private static boolean loads(Translator.Options o) {
    try {
      Translator.create(o).close();
      return true;
    } catch (LoadingException | OutOfMemoryError e) {
      return false;
    }
  }
}
