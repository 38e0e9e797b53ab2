#include "news/repository/punctuation_mapper/punctuation_mapper.h"

#include <iterator>
#include <memory>
#include <string>

#include "absl/container/flat_hash_map.h"
#include "base/logging.h"
#include "base/once.h"
#include "util/gtl/presized_hash_table.h"

namespace {

struct PunctuationRow {
  const char* from;
  const char* to;
};

// Rows are inserted in order; for a key listed twice the later row decides.
const PunctuationRow kPunctuationRows[] = {
    {"\xE2\x94\x8C", "+"},  // U+250C (replaced below)
    {"\xE2\x94\x98", "+"},  // U+2518 (replaced below)
    {"\xE2\x94\xB4", "+"},  // U+2534 (replaced below)
    {"\xE2\x95\x92", "+"},  // U+2552 (replaced below)
    {"\xE2\x95\x94", "+"},  // U+2554 (replaced below)
    {"\xE2\x95\x9B", "+"},  // U+255B (replaced below)
    {"\xE2\x95\x9C", "+"},  // U+255C (replaced below)
    {"\xE2\x95\x9D", "+"},  // U+255D (replaced below)
    {"\xE2\x95\x90", "-"},  // U+2550 (replaced below)
    {"\xE2\x96\x84", "-"},  // U+2584 (replaced below)
    {"\xE3\x80\x9B", "="},  // U+301B (replaced below)
    {"\xE2\x80\xB5", "\""},  // U+2035 (replaced below)
    {"\xC7\x83", "!"},  // U+01C3
    {"\xE2\x80\xBC", "!"},  // U+203C
    {"\xC2\xA1", "!"},  // U+00A1
    {"\xEF\xB9\x97", "!"},  // U+FE57
    {"\xEF\xBC\x81", "!"},  // U+FF01
    {"\xE2\x80\x9C", "\""},  // U+201C
    {"\xE2\x80\x9D", "\""},  // U+201D
    {"\xE2\x80\x9E", "\""},  // U+201E
    {"\xE2\x80\xB3", "\""},  // U+2033
    {"\xE2\x9D\x9D", "\""},  // U+275D
    {"\xE2\x9D\x9E", "\""},  // U+275E
    {"\xCA\xBA", "\""},  // U+02BA
    {"\xE3\x80\x9D", "\""},  // U+301D
    {"\xE3\x80\x9E", "\""},  // U+301E
    {"\xE3\x80\x9F", "\""},  // U+301F
    {"\xCC\x8E", "\""},  // U+030E
    {"\xEF\xBC\x82", "\""},  // U+FF02
    {"\xEF\xBD\xA2", "\""},  // U+FF62
    {"\xEF\xBD\xA3", "\""},  // U+FF63
    {"\xEF\xB9\x9F", "#"},  // U+FE5F
    {"\xEF\xBC\x83", "#"},  // U+FF03
    {"\xEF\xB9\xA9", "$"},  // U+FE69
    {"\xEF\xBC\x84", "$"},  // U+FF04
    {"\xE2\x80\xB0", "%"},  // U+2030
    {"\xD9\xAA", "%"},  // U+066A
    {"\xEF\xB9\xAA", "%"},  // U+FE6A
    {"\xEF\xBC\x85", "%"},  // U+FF05
    {"\xEF\xB9\xA0", "&"},  // U+FE60
    {"\xEF\xBC\x86", "&"},  // U+FF06
    {"\xE2\x80\x98", "'"},  // U+2018
    {"\xE2\x80\x99", "'"},  // U+2019
    {"\xE2\x80\x9A", "'"},  // U+201A
    {"\xE2\x80\xB2", "'"},  // U+2032
    {"\xE2\x9D\x9B", "'"},  // U+275B
    {"\xE2\x9D\x9C", "'"},  // U+275C
    {"\xC2\xB4", "'"},  // U+00B4
    {"\xCA\xB9", "'"},  // U+02B9
    {"\xCA\xBB", "'"},  // U+02BB
    {"\xCA\xBC", "'"},  // U+02BC
    {"\xCB\x88", "'"},  // U+02C8
    {"\xCB\x99", "'"},  // U+02D9
    {"\xEF\xBC\x87", "'"},  // U+FF07
    {"\xE2\x81\xBD", "("},  // U+207D
    {"\xE2\x82\x8D", "("},  // U+208D
    {"\xE2\x8C\xA0", "("},  // U+2320
    {"\xEF\xB8\xB5", "("},  // U+FE35
    {"\xEF\xB9\x99", "("},  // U+FE59
    {"\xEF\xBC\x88", "("},  // U+FF08
    {"\xE2\x81\xBE", ")"},  // U+207E
    {"\xE2\x82\x8E", ")"},  // U+208E
    {"\xE2\x8C\xA1", ")"},  // U+2321
    {"\xEF\xB8\xB6", ")"},  // U+FE36
    {"\xEF\xB9\x9A", ")"},  // U+FE5A
    {"\xEF\xBC\x89", ")"},  // U+FF09
    {"\xE2\x88\x97", "*"},  // U+2217
    {"\xEF\xB9\xA1", "*"},  // U+FE61
    {"\xEF\xBC\x8A", "*"},  // U+FF0A
    {"\xE2\x81\xBA", "+"},  // U+207A
    {"\xE2\x82\x8A", "+"},  // U+208A
    {"\xE2\x94\x90", "+"},  // U+2510
    {"\xE2\x94\x94", "+"},  // U+2514
    {"\xE2\x94\x9C", "+"},  // U+251C
    {"\xE2\x94\xA4", "+"},  // U+2524
    {"\xE2\x94\xBC", "+"},  // U+253C
    {"\xE2\x95\x93", "+"},  // U+2553
    {"\xE2\x95\x95", "+"},  // U+2555
    {"\xE2\x95\x96", "+"},  // U+2556
    {"\xE2\x95\x97", "+"},  // U+2557
    {"\xE2\x95\x98", "+"},  // U+2558
    {"\xE2\x95\x99", "+"},  // U+2559
    {"\xE2\x95\x9A", "+"},  // U+255A
    {"\xE2\x95\xAA", "+"},  // U+256A
    {"\xE2\x95\xAB", "+"},  // U+256B
    {"\xE2\x95\xAC", "+"},  // U+256C
    {"\xE2\x99\x80", "+"},  // U+2640
    {"\xC2\xB1", "+"},  // U+00B1
    {"\xEF\xAC\xA9", "+"},  // U+FB29
    {"\xEF\xB9\xA2", "+"},  // U+FE62
    {"\xEF\xBC\x8B", "+"},  // U+FF0B
    {"\xEF\xB9\x90", ","},  // U+FE50
    {"\xEF\xBC\x8C", ","},  // U+FF0C
    {"\xEF\xBD\xA4", ","},  // U+FF64
    {"\xE2\x94\x8C", "-"},  // U+250C
    {"\xE2\x94\x98", "-"},  // U+2518
    {"\xE2\x94\xB4", "-"},  // U+2534
    {"\xE2\x95\x92", "-"},  // U+2552
    {"\xE2\x95\x94", "-"},  // U+2554
    {"\xE2\x95\x9B", "-"},  // U+255B
    {"\xE2\x95\x9C", "-"},  // U+255C
    {"\xE2\x95\x9D", "-"},  // U+255D
    {"\xE2\x80\x90", "-"},  // U+2010
    {"\xE2\x80\x91", "-"},  // U+2011
    {"\xE2\x80\x93", "-"},  // U+2013
    {"\xE2\x80\x94", "-"},  // U+2014
    {"\xE2\x86\x94", "-"},  // U+2194
    {"\xE2\x88\x92", "-"},  // U+2212
    {"\xE2\x88\x93", "-"},  // U+2213
    {"\xE2\x94\x80", "-"},  // U+2500
    {"\xE2\x94\x82", "-"},  // U+2502
    {"\xE2\x94\xAC", "-"},  // U+252C
    {"\xE2\x95\xA4", "-"},  // U+2564
    {"\xE2\x95\xA5", "-"},  // U+2565
    {"\xE2\x95\xA6", "-"},  // U+2566
    {"\xE2\x95\xA7", "-"},  // U+2567
    {"\xE2\x95\xA8", "-"},  // U+2568
    {"\xE2\x95\xA9", "-"},  // U+2569
    {"\xE2\x96\x80", "-"},  // U+2580
    {"\xE2\x96\x88", "-"},  // U+2588
    {"\xE2\x96\x91", "-"},  // U+2591
    {"\xE2\x96\x92", "-"},  // U+2592
    {"\xE2\x96\x93", "-"},  // U+2593
    {"\xE2\x96\xAC", "-"},  // U+25AC
    {"\xC2\xAD", "-"},  // U+00AD
    {"\xEF\xB9\xA3", "-"},  // U+FE63
    {"\xEF\xBC\x8D", "-"},  // U+FF0D
    {"\xC2\xB7", "-"},  // U+00B7
    {"\xE2\x80\xA4", "."},  // U+2024
    {"\xEF\xB9\x92", "."},  // U+FE52
    {"\xEF\xBC\x8E", "."},  // U+FF0E
    {"\xE3\x80\x82", "."},  // U+3002
    {"\xEF\xBD\xA1", "."},  // U+FF61
    {"\xE0\xA5\xA4", "."},  // U+0964
    {"\xE0\xA5\xA5", "."},  // U+0965
    {"\xE2\x81\x84", "/"},  // U+2044
    {"\xE2\x88\x95", "/"},  // U+2215
    {"\xEF\xBC\x8F", "/"},  // U+FF0F
    {"\xE2\x80\xA6", ":"},  // U+2026
    {"\xE2\x88\xB6", ":"},  // U+2236
    {"\xD6\x89", ":"},  // U+0589
    {"\xEF\xB9\x95", ":"},  // U+FE55
    {"\xEF\xBC\x9A", ":"},  // U+FF1A
    {"\xCD\xBE", ";"},  // U+037E
    {"\xEF\xB9\x94", ";"},  // U+FE54
    {"\xEF\xBC\x9B", ";"},  // U+FF1B
    {"\xE2\x80\xB9", "<"},  // U+2039
    {"\xE2\x86\x90", "<"},  // U+2190
    {"\xE2\x8C\xA9", "<"},  // U+2329
    {"\xE2\x97\x84", "<"},  // U+25C4
    {"\xE3\x80\x88", "<"},  // U+3008
    {"\xE3\x80\x8A", "<"},  // U+300A
    {"\xC2\xAB", "<"},  // U+00AB
    {"\xEF\xB9\xA4", "<"},  // U+FE64
    {"\xEF\xBC\x9C", "<"},  // U+FF1C
    {"\xE2\x95\x90", "="},  // U+2550
    {"\xE2\x80\x97", "="},  // U+2017
    {"\xE2\x81\xBC", "="},  // U+207C
    {"\xE2\x82\x8C", "="},  // U+208C
    {"\xE2\x89\xA1", "="},  // U+2261
    {"\xE2\x89\xA4", "="},  // U+2264
    {"\xE2\x89\xA5", "="},  // U+2265
    {"\xEF\xB9\xA6", "="},  // U+FE66
    {"\xEF\xBC\x9D", "="},  // U+FF1D
    {"\xE2\x80\xBA", ">"},  // U+203A
    {"\xE2\x86\x92", ">"},  // U+2192
    {"\xE2\x8C\xAA", ">"},  // U+232A
    {"\xE2\x96\xBA", ">"},  // U+25BA
    {"\xE2\x99\x82", ">"},  // U+2642
    {"\xE3\x80\x89", ">"},  // U+3009
    {"\xE3\x80\x8B", ">"},  // U+300B
    {"\xC2\xBB", ">"},  // U+00BB
    {"\xEF\xB9\xA5", ">"},  // U+FE65
    {"\xEF\xBC\x9E", ">"},  // U+FF1E
    {"\xC2\xBF", "\?"},  // U+00BF
    {"\xE2\x80\xBD", "\?"},  // U+203D
    {"\xEF\xB9\x96", "\?"},  // U+FE56
    {"\xEF\xBC\x9F", "\?"},  // U+FF1F
    {"\xEF\xB9\xAB", "@"},  // U+FE6B
    {"\xEF\xBC\xA0", "@"},  // U+FF20
    {"\xE3\x80\x9A", "["},  // U+301A
    {"\xEF\xBC\xBB", "["},  // U+FF3B
    {"\xE2\x88\x96", "\\"},  // U+2216
    {"\xEF\xB9\xA8", "\\"},  // U+FE68
    {"\xEF\xBC\xBC", "\\"},  // U+FF3C
    {"\xE3\x80\x9B", "]"},  // U+301B
    {"\xEF\xBC\xBD", "]"},  // U+FF3D
    {"\xE2\x86\x91", "^"},  // U+2191
    {"\xE2\x8C\x83", "^"},  // U+2303
    {"\xE2\x96\xB2", "^"},  // U+25B2
    {"\xCB\x84", "^"},  // U+02C4
    {"\xCB\x86", "^"},  // U+02C6
    {"\xCB\x87", "^"},  // U+02C7
    {"\xCB\x98", "^"},  // U+02D8
    {"\xCC\x82", "^"},  // U+0302
    {"\xEF\xBC\xBE", "^"},  // U+FF3E
    {"\xE2\x96\x84", "_"},  // U+2584
    {"\xCB\x8D", "_"},  // U+02CD
    {"\xE3\x83\xBC", "_"},  // U+30FC
    {"\xCC\xB1", "_"},  // U+0331
    {"\xCC\xB2", "_"},  // U+0332
    {"\xEF\xB8\xB3", "_"},  // U+FE33
    {"\xEF\xB8\xB4", "_"},  // U+FE34
    {"\xEF\xB9\x8D", "_"},  // U+FE4D
    {"\xEF\xB9\x8E", "_"},  // U+FE4E
    {"\xEF\xB9\x8F", "_"},  // U+FE4F
    {"\xEF\xBC\xBF", "_"},  // U+FF3F
    {"\xE2\x80\xB5", "`"},  // U+2035
    {"\xE1\xBF\xAF", "`"},  // U+1FEF
    {"\xCB\x8B", "`"},  // U+02CB
    {"\xCC\x80", "`"},  // U+0300
    {"\xEF\xBD\x80", "`"},  // U+FF40
    {"\xEF\xB8\xB7", "{"},  // U+FE37
    {"\xEF\xB9\x9B", "{"},  // U+FE5B
    {"\xEF\xBD\x9B", "{"},  // U+FF5B
    {"\xC7\x80", "|"},  // U+01C0
    {"\xE2\x86\x95", "|"},  // U+2195
    {"\xE2\x86\xA8", "|"},  // U+21A8
    {"\xE2\x88\xA3", "|"},  // U+2223
    {"\xE2\x9D\x98", "|"},  // U+2758
    {"\xC2\xA6", "|"},  // U+00A6
    {"\xEF\xBD\x9C", "|"},  // U+FF5C
    {"\xEF\xB8\xB8", "}"},  // U+FE38
    {"\xEF\xB9\x9C", "}"},  // U+FE5C
    {"\xEF\xBD\x9D", "}"},  // U+FF5D
    {"\xE2\x80\xBE", "~"},  // U+203E
    {"\xE2\x88\xBC", "~"},  // U+223C
    {"\xCB\x9C", "~"},  // U+02DC
    {"\xCC\x83", "~"},  // U+0303
    {"\xEF\xBD\x9E", "~"},  // U+FF5E
    {"\xEF\xBB\xBF", ""},  // U+FEFF
    {"\xFF\xFE", ""},  // byte-order mark, little-endian UTF-16
    {"\xFE\xFF", ""},  // byte-order mark, big-endian UTF-16
    {nullptr, nullptr},
};

// Views of the rows' strings, in a table that takes all its memory when it
// is constructed (presized_hash_table.h): filling it cannot throw. Published
// once whole; a build that throws frees what it made and leaves the next
// call to build again (base::OnceInit).
using PunctuationMap = absl::flat_hash_map<absl::string_view, absl::string_view>;

PunctuationMap* punctuation_map = nullptr;
base::OnceType punctuation_map_once;

void InitPunctuationMap() {
  auto map = std::make_unique<PunctuationMap>(
      gtl::PresizedHashTable<PunctuationMap>(std::size(kPunctuationRows)));
  for (const PunctuationRow* row = kPunctuationRows; row->from != nullptr; ++row) {
    (*map)[row->from] = row->to;
  }
  LOG(INFO) << "Initialized punctuation mapper";
  punctuation_map = map.release();
}

}  // namespace

absl::string_view MapPunctuation(absl::string_view s) {
  base::OnceInit(&punctuation_map_once, &InitPunctuationMap);
  auto it = punctuation_map->find(s);
  if (it == punctuation_map->end()) return s;
  return it->second;
}
