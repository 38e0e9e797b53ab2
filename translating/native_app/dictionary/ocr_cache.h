// The OCR cache file of a source language: a container holding one
// SourceOcrWords segment (side 0: LangA, 1: LangB) and End.
//
// The index lists every word of the two source word lists w1 and w2 once
// per mapped form (each coded byte replaced by its T4 class, classes of 128
// or more by 0), by length: block i holds the forms of i + 1 bytes in byte
// order. A word-table entry is the id of the first word of a form (w1 wins
// ties) in its low 24 bits and the number of words sharing it (capped at
// 255) in the high 8; the prefix table gives, for every key (length - 1) *
// 1024 + m0 * 32 + m1, the index of the first word at or after it. A
// two-byte Encoding gives a file of header and End only (64 bytes).
//
// WriteOcrCache refuses (false, with the reason) what the format cannot
// hold: a first or second class of 32 to 127 (keys would overlap), a word
// id at or past w2's nextnum or of 2^24 and more, a null Encoding, and an
// index larger than a segment holds ("OCR index too large"), which it finds
// from the lists' longest word before allocating the tables and while the
// characters grow. The lists must have passed CheckWordListSegment.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_OCR_CACHE_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_OCR_CACHE_H_

#include <string>

#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/word_encoding.h"

namespace translating::native_app::mergeddict {

bool WriteOcrCache(const std::string& lang_a, const std::string& lang_b, int side,
                   const Encoding& encoding, const SegmentEntry& w1, const SegmentEntry& w2,
                   std::string* file, std::string* error);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_OCR_CACHE_H_
