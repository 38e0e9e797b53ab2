/*
 * Builds three tiny containers in memory and writes them as the dictionary files of one language
 * pair. Both codes are normalised and ordered, so every container is keyed by the lower and the
 * higher code. The side bit decides which word list and which translation table belong to the
 * source. The translation table records, as its dependency, the value AddSegment returned for the
 * source word list, so the word lists must be added before the table.
 */
#include "translating/native_app/dictionary/testing/test_dictionary.h"

#include <algorithm>

#include "base/file/file_helpers.h"
#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/dict_file.h"
#include "translating/native_app/dictionary/language_codes.h"
#include "translating/native_app/dictionary/testing/container_writer.h"

namespace translating::native_app::mergeddict::fixtures {

bool WriteTestDictionary(const std::string& dir, const std::string& source,
                         const std::string& target, const std::string& version) {
  const std::string src = NormalizeLanguageCode(source);
  const std::string trg = NormalizeLanguageCode(target);
  const std::string lower = std::min(src, trg);
  const std::string higher = std::max(src, trg);
  // Source-side types carry the low bit 1 when the target sorts first.
  const uint16_t side = trg < src ? 1 : 0;

  // With source "es" and target "en", side is 1: the source list is kSharedWordsLangA + 1, the
  // second list written, and the table is kTranslatesLangA + 1.
  ContainerWriter both(lower, higher);
  SegmentSpec encoding;
  encoding.type = kEncoding;
  encoding.payload = "utf8";
  both.AddSegment(encoding);
  uint32_t source_words = 0;
  // The lower side's list goes in first; the list whose index equals side is the one the table
  // depends on.
  for (uint16_t s : {0, 1}) {
    SegmentSpec words;
    words.type = kSharedWordsLangA + s;
    words.nextnum = 3;
    words.payload = s == 0 ? std::string("one\0two\0three\0", 14)
                           : std::string("uno\0dos\0tres\0", 13);
    const uint32_t sum = both.AddSegment(words);
    if (s == side) source_words = sum;
  }
  ContainerWriter from(lower, higher);
  SegmentSpec table;
  table.type = kTranslatesLangA + side;
  table.depend_src_type = kSharedWordsLangA + side;
  table.depend_src = source_words;
  table.nextnum = 3;
  table.payload = std::string("\0\0\0\0\1\0\0\0\2\0\0\0", 12);
  from.AddSegment(table);
  // No segments are added to this writer, so its file carries only what Finish writes itself.
  ContainerWriter update(lower, higher);

  const std::string files[] = {both.Finish(), from.Finish(), update.Finish()};
  const int kinds[] = {kBothFile, kFromSourceFile, kUpdateFile};
  // Files are written in this order and the first failure returns at once, so files written before
  // it stay on disk.
  for (int i = 0; i < 3; ++i) {
    const std::string path =
        JoinPath(dir, DictFileName(kinds[i], lower, higher, src, version));
    if (!file::WriteFile(path, files[i].data(), files[i].size())) return false;
  }
  return true;
}

}  // namespace translating::native_app::mergeddict::fixtures
