/*
 * Loads an ApproxMapLM from a memory segment and answers look-ups against it. The constructor
 * calls Load, which reads the header, checks the codes and metadata, then loads the structured map
 * and builds one quantizer per order. Any failed check returns false through LM_LOAD_CHECK, and
 * the constructor then drops the map and quantizers so that Lookup answers false. Lookup finds the
 * longest stored match and decodes its code with the quantizer of the matched length.
 */
#include "nlp/prodlm/internal/offline_lm_approx_map.h"

#include "base/log_escape.h"
#include "base/logging.h"
#include "nlp/approx_map/internal/mem_reader.h"
#include "nlp/common/internal/fingerprint_vocab_info.pb.h"

namespace {

// A failed load condition: logged at WARNING with the condition text, then
// the constructor reports failure.
// Extra text, when given, starts with "<<".
#define LM_LOAD_CHECK(condition, ...)                                    \
  do {                                                                   \
    if (!(condition)) {                                                  \
      LOG(WARNING) << "Load check failed: " #condition " " __VA_ARGS__;  \
      return false;                                                      \
    }                                                                    \
  } while (false)

}  // namespace

ApproxMapLM::ApproxMapLM(const char* data, uint64_t size, int padding_factor,
                         bool* success, uint64_t* bytes_consumed) {
  // A zero or negative padding factor ends the process instead of failing the load.
  CHECK(padding_factor > 0);
  uint64_t consumed = 0;
  const bool loaded = Load(data, size, padding_factor, &consumed);
  // A load can fail after the map or some quantizers were built; clearing them leaves Lookup
  // facing a null map.
  if (!loaded) {
    map_.reset();
    quantizers_.clear();
  }
  if (success != nullptr) *success = loaded;
  if (bytes_consumed != nullptr) *bytes_consumed = consumed;
  LOG(INFO) << consumed << " bytes actually loaded.";
}

ApproxMapLM::~ApproxMapLM() = default;

bool ApproxMapLM::Load(const char* data, uint64_t size, int padding_factor,
                       uint64_t* bytes_consumed) {
  nlp::approx_map::MemReader memory(data, size);
  nlp::approx_map::InputReader* reader = &memory;
  // The destructor writes the reader's consumed count on every exit, including each early return
  // from LM_LOAD_CHECK, so callers learn how far a failed load read.
  struct Consumed {
    nlp::approx_map::InputReader* reader;
    uint64_t* out;
    ~Consumed() { *out = reader->consumed(); }
  } report{reader, bytes_consumed};

  uint64_t code = 0;
  // Header: file code, subtype code and metadata length at 8 bytes each, then the metadata and a
  // 4-byte maximum order.
  LM_LOAD_CHECK(reader->Read(&code, sizeof(code)));
  LM_LOAD_CHECK(code == kApproxMapLMFileCode,
      << "(" << code << " vs. " << kApproxMapLMFileCode << ") "
      << "LM file does not contain correct implementation.");
  uint64_t subtype_code = 0;
  LM_LOAD_CHECK(reader->Read(&subtype_code, sizeof(subtype_code)));
  LM_LOAD_CHECK(subtype_code == kDefaultSubTypeCode,
      << "(" << subtype_code << " vs. " << kDefaultSubTypeCode << ") "
      << "subtype code error: " << subtype_code);
  uint64_t metadata_size = 0;
  LM_LOAD_CHECK(reader->Read(&metadata_size, sizeof(metadata_size)));
  std::string metadata_string;
  LM_LOAD_CHECK(reader->ReadToString(&metadata_string, metadata_size));
  LM_LOAD_CHECK(metadata_.ParseFromString(metadata_string));
  LM_LOAD_CHECK(reader->Read(&max_order_, sizeof(max_order_)));
  // The block read so far is 28 + metadata_size bytes and padding aligns what follows to
  // padding_factor; 18 bytes of metadata give 46, so two padding bytes with a factor of 8 and none
  // with 1.
  LM_LOAD_CHECK(nlp::approx_map::SkipPadding(reader, padding_factor, 28 + metadata_size));
  // File and metadata must agree on the order, since max_order_ sizes the quantizer table and
  // bounds Lookup.
  LM_LOAD_CHECK(max_order_ == static_cast<uint32_t>(metadata_.maxorder()));
  LM_LOAD_CHECK(metadata_.tagged_model_id_size() == 0,
      << "Offline lm should not be tagged model.");
  // The map is read through the same reader, so its bytes count towards the consumed total.
  map_ = nlp::StructuredMap::Load(reader, padding_factor, nlp::StructuredMap::kAffix,
                                  /*force=*/true);
  LM_LOAD_CHECK(map_);
  LM_LOAD_CHECK(metadata_.valuetype() == ProdLMMetaData::Quantized);
  // One nbits and one maxvalue entry per order, because the loop reads both at index j for each j
  // below max_order_.
  LM_LOAD_CHECK(static_cast<uint32_t>(metadata_.nbits_size()) == max_order_);
  LM_LOAD_CHECK(static_cast<uint32_t>(metadata_.maxvalue_size()) == max_order_);
  quantizers_.clear();
  quantizers_.resize(max_order_);
  for (uint32_t j = 0; j < max_order_; ++j) {
    const float max = metadata_.maxvalue(j);
    const int nbits = metadata_.nbits(j);
    // A bad pair, such as 40 bits or a maximum of -1 in the tests, fails the load before Init sees
    // it.
    LM_LOAD_CHECK(EqualSizeBinQuantizer::ValidParameters(max, nbits),
        << "(max " << max << ", nbits " << nbits << ")");
    quantizers_[j] = std::make_unique<EqualSizeBinQuantizer>();
    quantizers_[j]->Init(max, nbits);
  }
  return true;
}

bool ApproxMapLM::Lookup(const uint32_t* ids, int n, int* nfound, float* value) const {
  // The unsigned cast sends a negative n above max_order_, and a failed load has a null map;
  // nfound is left untouched on these returns.
  if (static_cast<uint32_t>(n) > max_order_ || map_ == nullptr) return false;
  if (n < 1 || n > 32) return false;
  uint64_t stored = 0;
  *nfound = 0;
  // nfound is cleared first so every false return from here on reports 0.
  if (!map_->FindLongestAtLeast(ids, n, 0, &stored, nfound)) {
    // A code that does not decode is a miss, whatever length matched.
    *nfound = 0;
    return false;
  }
  CHECK(*nfound > 0);
  // The matched length picks the quantizer: a match of k ids uses quantizers_[k - 1].
  const EqualSizeBinQuantizer& quantizer = *quantizers_[*nfound - 1];
  // Compared before narrowing: a wider stored value must not pass on its low bits.
  if (stored > quantizer.max_encoded()) {
    *nfound = 0;
    return false;
  }
  *value = quantizer.Decode(static_cast<uint32_t>(stored));
  return true;
}

std::string ApproxMapLM::FingerprintFunctionName() const {
  // A missing description and one that does not parse both give "", the latter after an ERROR log.
  if (metadata_.fingerprint_vocabinfo().empty()) return "";
  nlp::FingerprintVocabInfoProtocol info;
  if (!info.ParseFromString(metadata_.fingerprint_vocabinfo())) {
    LOG(ERROR) << "Failed to parse spec string: "
               << base::EscapeForLog(metadata_.fingerprint_vocabinfo())
               << " Only serialized string of FingerprintVocabInfoProtocol is "
               << "supported.";
    return "";
  }
  return info.fingerprint_function();
}
