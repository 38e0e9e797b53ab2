// Codes of a dictionary load, and the answer of a translator with nothing
// loaded, as the JNI layer hands them to Java in its coded exceptions. The
// loaders keep their `int` results (the numbers are the contract with Java);
// code returns and compares these names, never bare numbers.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_LOAD_RESULT_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_LOAD_RESULT_H_

namespace translating::native_app::mergeddict {

enum LoadResult : int {
  kLoadOk = 0,
  // A required file is missing or unreadable, or a generated cache file is
  // missing after it was written.
  kLoadMissingFile = 1,
  // A file is empty or fails its digest, or the dictionary state cannot be
  // built from the files.
  kLoadBadDictionary = 2,
  // Translation before a load succeeded (the response status
  // NO_DICTIONARY_LOADED has the same number).
  kLoadNotLoaded = 5,
  // A cache file cannot be generated or written.
  kLoadCacheWriteFailed = 6,
  // A cache file cannot be deleted before the retry.
  kLoadCacheRemoveFailed = 7,
};

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_LOAD_RESULT_H_
