// String-keyed approximate map: strings to signed 64-bit values through one
// table set keyed by Hash64StringWithSeed(key, seed) and one value table.
// Stored strings always find their value; other strings find none or, with
// the tables' small false-positive rate, some stored value. Read in place
// from a container ("APPROX00", ApproxParams, value table, table set, seed);
// the block must outlive the map.
#ifndef NLP_APPROX_MAP_PUBLIC_APPROX_MAP_H_
#define NLP_APPROX_MAP_PUBLIC_APPROX_MAP_H_

#include <cstdint>
#include <memory>
#include <string>

#include "absl/strings/string_view.h"
#include "nlp/approx_map/internal/approx_builder_util_loader.h"
#include "nlp/approx_map/public/approx_params.pb.h"
#include "nlp/approx_map/public/value_table.h"

namespace nlp {

class ApproxMap {
 public:
  // Null (after WARNINGs) when the block does not load; `bytes_loaded`
  // receives the bytes read and skipped either way.
  static std::unique_ptr<ApproxMap> CreateFromMemory(const char* data, uint64_t size,
                                                     uint64_t* bytes_loaded,
                                                     int padding_factor);

  // False, leaving `value` untouched, when the key finds no value.
  bool Find(absl::string_view key, long long* value) const;

  const ValueTable<long long>& value_table() const { return *value_table_; }

 private:
  explicit ApproxMap(const ApproxParams& params) : params_(params) {}
  bool LoadBody(approx_map::InputReader* reader, int padding_factor);

  ApproxParams params_;
  std::unique_ptr<ValueTable<long long>> value_table_;
  uint32_t mask_ = 0;
  ApproxTableSet tables_;
  uint64_t seed_ = 0;
};

}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_APPROX_MAP_H_
