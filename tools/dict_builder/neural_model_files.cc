#include "tools/dict_builder/neural_model_files.h"

#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "base/file/file_helpers.h"
#include "base/log_escape.h"
#include "nlp/lexmora/vesk/nmt_decoder/nmt_decoder_options.pb.h"
#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"
#include "util/text_input/text_input.h"

namespace translating::dict_builder {
namespace {

namespace md = native_app::mergeddict;

// On failure the message is the path followed by the reader's reason.
bool ReadAll(const std::string& path, std::string* bytes, std::string* error) {
  std::string why;
  if (file::ReadFileToString(path, bytes, &why)) return true;
  *error = path + " " + why;
  return false;
}

// A text file as every text input is read: a leading byte-order mark
// dropped, bytes that are not UTF-8 refused with "path:line: reason".
bool ReadText(const std::string& path, std::string* text, std::string* error) {
  if (!ReadAll(path, text, error)) return false;
  absl::string_view checked = *text;
  // CheckTextInput may narrow the view, e.g. past a byte-order mark, and names the path in its
  // error.
  if (!util::CheckTextInput(&checked, path, error)) return false;
  // The string is rebuilt only when the check shortened the view.
  if (checked.size() != text->size()) *text = std::string(checked);
  return true;
}

bool SetNmtOption(absl::string_view name, absl::string_view value, nlp::NMTDecoderOptions* o) {
  int32_t i = 0;
  float f = 0;
  // Both parses run on every value, and each option accepts only the kind it needs. So "num_lstms:
  // 2.5" is refused, while "max_length_factor: 2" is accepted because SimpleAtof reads "2".
  const bool is_int = absl::SimpleAtoi(value, &i);
  const bool is_float = absl::SimpleAtof(value, &f);
  // An unknown name, or a value of the wrong kind, falls through to the final else and returns
  // false.
  if (name == "num_lstms" && is_int) o->set_num_lstms(i);
  else if (name == "num_nodes" && is_int) o->set_num_nodes(i);
  else if (name == "src_vocab_size" && is_int) o->set_src_vocab_size(i);
  else if (name == "trg_vocab_size" && is_int) o->set_trg_vocab_size(i);
  else if (name == "max_length_factor" && is_float) o->set_max_length_factor(f);
  else if (name == "num_buckets" && is_int) o->set_num_buckets(i);
  else if (name == "min_length" && is_int) o->set_min_length(i);
  else if (name == "log_length_factor" && is_float) o->set_log_length_factor(f);
  else if (name == "batch_size" && is_int) o->set_batch_size(i);
  else return false;
  return true;
}

md::fixtures::SegmentSpec Sized(uint16_t type, const std::string& data) {
  md::fixtures::SegmentSpec spec;
  spec.type = type;
  spec.payload = md::fixtures::SizedPayload(data);
  return spec;
}

}  // namespace

std::string NeuralTodo(i18n::languages::Language source_lang, bool period_piece) {
  // Only an English source gets the b2a step, and only there does a period piece add the
  // add_period30 step.
  if (source_lang != i18n::languages::ENGLISH) return "upp_noseg:lc:wpm";
  return period_piece ? "upp_noseg:b2a:lc:wpm:add_period30" : "upp_noseg:b2a:lc:wpm";
}

bool HasPeriodPiece(absl::string_view vocab) {
  for (absl::string_view line : absl::StrSplit(vocab, '\n')) {
    // The trailing CR is removed before comparing, so a vocabulary with CRLF line ends still
    // matches.
    absl::ConsumeSuffix(&line, "\r");
    if (line == kPeriodPiece) return true;
  }
  return false;
}

bool ReadNeuralModelDir(const std::string& dir, i18n::languages::Language source_lang,
                        NeuralModelFiles* model, std::string* error) {
  std::string text;
  // Files are read in this order and reading stops at the first that fails, so the error names
  // that file.
  if (!ReadAll(dir + "/model.img", &model->graph, error) ||
      !ReadText(dir + "/src_vocab.txt", &model->src_vocab, error) ||
      !ReadText(dir + "/trg_vocab.txt", &model->trg_vocab, error) ||
      !ReadAll(dir + "/src_wordpiece_model.pb", &model->wpm, error) ||
      !ReadText(dir + "/options.txt", &text, error)) {
    return false;
  }
  nlp::NMTDecoderOptions nmt;
  nmt.set_src_lang(source_lang);
  nmt.set_preproc_todo(NeuralTodo(source_lang, HasPeriodPiece(model->src_vocab)));
  int line_number = 0;
  for (absl::string_view line : absl::StrSplit(text, '\n')) {
    ++line_number;
    // Only truly empty lines are skipped. A line of spaces alone has no ':' and is refused below.
    if (line.empty()) continue;
    // The line is split at its first colon only, so a value may itself contain ':'. Both parts are
    // stripped of surrounding whitespace, including a CR, before SetNmtOption.
    std::vector<absl::string_view> kv = absl::StrSplit(line, absl::MaxSplits(':', 1));
    if (kv.size() != 2 ||
        !SetNmtOption(absl::StripAsciiWhitespace(kv[0]), absl::StripAsciiWhitespace(kv[1]), &nmt)) {
      *error = absl::StrCat(dir, "/options.txt:", line_number,
                            ": not a \"name: value\" line of a known option: ",
                            base::EscapeForLog(line));
      return false;
    }
  }
  model->options = nmt.SerializeAsString();
  return true;
}

// Always five segments, in this order: word-piece model, source vocabulary, target vocabulary,
// options, network.
std::vector<md::fixtures::SegmentSpec> NeuralModelSegments(const NeuralModelFiles& model) {
  return {Sized(md::kSegSrcWPMModelLangA, model.wpm),
          Sized(md::kSegSrcWPMVocabLangA, model.src_vocab),
          Sized(md::kSegTrgWPMVocabLangA, model.trg_vocab),
          Sized(md::kSegNMTDecOptionsLangA, model.options),
          Sized(md::kSegNMTGraphLangA, model.graph)};
}

}  // namespace translating::dict_builder
