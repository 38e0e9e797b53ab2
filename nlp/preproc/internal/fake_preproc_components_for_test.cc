/*
 * Defines the fake components the preprocessor tests build from spec lists and registers each
 * under its spec name during static initialization, before any test runs. Each records its calls
 * as "shortname.call" in the process-wide FakeCalls() list, which keeps its contents across tests
 * until a test clears it. Mark and Options check options twice: Init ends the process on an
 * unknown key, while ValidateOptions reports the same key as an error string. Modes are set with
 * SetMode inside Init; Arbitrary takes no options at all.
 */
#include "nlp/preproc/internal/fake_preproc_components_for_test.h"

#include <memory>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "base/logging.h"
#include "nlp/components/component_utilities.h"

namespace nlp_test {
namespace {

using Segments = std::vector<std::unique_ptr<PreprocSegment>>;

// The short name comes from the spec entry, so "PreprocFakeUpper/up" records "up.Tokenize".
void Record(const nlp::PreprocComponent& component, const std::string& what) {
  FakeCalls().push_back(absl::StrCat(component.GetShortName(), ".", what));
}

class FakeUpper : public nlp::PreprocComponent {
 public:
  // The options go into the record, so an empty option string records "Init()".
  void Init(const std::string& options) override { Record(*this, "Init(" + options + ")"); }
  void Tokenize(const ExtendedPreprocOptions&, Segments* segments) override {
    Record(*this, "Tokenize");
    for (auto& segment : *segments) {
      for (int i = 0; i < segment->NumTokens(); ++i) {
        // Only ASCII letters change; other bytes pass through unchanged.
        segment->SetTokenText(i, absl::AsciiStrToUpper(segment->GetToken(i)->text()));
      }
    }
  }
};

class FakeSplit : public nlp::PreprocComponent {
 public:
  void Tokenize(const ExtendedPreprocOptions&, Segments* segments) override {
    Record(*this, "Tokenize");
    for (auto& segment : *segments) {
      std::vector<std::vector<std::string>> lists;
      for (int i = 0; i < segment->NumTokens(); ++i) {
        std::vector<std::string> parts =
            absl::StrSplit(segment->GetToken(i)->text(), '-', absl::SkipEmpty());
        // A token with no text besides dashes, such as "-" or "", is kept as it is rather than
        // removed.
        if (parts.empty()) parts.push_back(segment->GetToken(i)->text());
        lists.push_back(parts);
      }
      // One list per token, in token order; the extended preprocessor test shows the split tokens
      // keep the whole word's byte span.
      segment->SplitTokens(lists);
    }
  }
};

class FakeDrop : public nlp::PreprocComponent {
 public:
  void Tokenize(const ExtendedPreprocOptions&, Segments* segments) override {
    Record(*this, "Tokenize");
    // Removes every segment, so later components and the caller see an empty vector.
    segments->clear();
  }
};

class FakeMark : public nlp::PreprocComponent {
 public:
  void Init(const std::string& options) override {
    ComponentOptionPairs pairs;
    ParseComponentOptions(options, &pairs);
    for (const auto& [key, value] : pairs) {
      // Any key but mark ends the process; a repeated mark overwrites, so the last value wins.
      CHECK(key == "mark") << "Unknown option \"" << key << "\"";
      mark_ = value;
    }
    // Set after reading options; the extended preprocessor uses this mode to refuse tokenizers
    // placed after it.
    SetMode(nlp::PREPROC_ANNOTATE);
  }
  bool ValidateOptions(const std::string& options, std::string* error) const override {
    ComponentOptionPairs pairs;
    // Parse errors from ParseComponentOptions pass through in *error.
    if (!ParseComponentOptions(options, &pairs, error)) return false;
    for (const auto& [key, value] : pairs) {
      if (key != "mark") {
        *error = absl::StrCat("Unknown option \"", key, "\"");
        return false;
      }
    }
    return true;
  }
  void Annotate(const ExtendedPreprocOptions&, Segments* segments) override {
    Record(*this, "Annotate");
    for (auto& segment : *segments) {
      // Segments without tokens get nothing; the mark goes on the last token only.
      if (segment->NumTokens() > 0) segment->AddAppendedTextLabel(segment->NumTokens() - 1, mark_);
    }
  }

 private:
  std::string mark_ = "!";
};

class FakeArbitrary : public nlp::PreprocComponent {
 public:
  // Arbitrary mode makes the component run as the one before it did, as the ordering test shows.
  void Init(const std::string&) override { SetMode(nlp::PREPROC_ARBITRARY); }
  // Init ignores every option.
  void Tokenize(const ExtendedPreprocOptions&, Segments*) override { Record(*this, "Tokenize"); }
  void Annotate(const ExtendedPreprocOptions&, Segments*) override { Record(*this, "Annotate"); }
};

// Runs once during static initialization of this file; only the registrations matter, and each
// factory returns a new object per call.
const bool kRegistered = [] {
  nlp::RegisterNLPComponent("nlp::PreprocComponent", "PreprocFakeUpper",
                            []() -> RegistrableNLPComponent* { return new FakeUpper; });
  nlp::RegisterNLPComponent("nlp::PreprocComponent", "PreprocFakeSplit",
                            []() -> RegistrableNLPComponent* { return new FakeSplit; });
  nlp::RegisterNLPComponent("nlp::PreprocComponent", "PreprocFakeDrop",
                            []() -> RegistrableNLPComponent* { return new FakeDrop; });
  nlp::RegisterNLPComponent("nlp::PreprocComponent", "PreprocFakeMark",
                            []() -> RegistrableNLPComponent* { return new FakeMark; });
  nlp::RegisterNLPComponent("nlp::PreprocComponent", "PreprocFakeArbitrary",
                            []() -> RegistrableNLPComponent* { return new FakeArbitrary; });
  nlp::RegisterNLPComponent("nlp::PreprocComponent", "PreprocFakeOptions",
                            []() -> RegistrableNLPComponent* { return new FakeOptionsComponent; });
  return true;
}();

}  // namespace

std::vector<std::string>& FakeCalls() {
  // Allocated once and never deleted, so the list stays valid whatever the order of static
  // initialization and teardown.
  static auto* const calls = new std::vector<std::string>;
  return *calls;
}

void FakeOptionsComponent::Init(const std::string& options) {
  // Records "Init" without the options, so binary model bytes never enter the call list.
  Record(*this, "Init");
  ComponentOptionPairs pairs;
  ParseComponentOptions(options, &pairs);
  for (const auto& [key, value] : pairs) {
    if (key == "model") {
      // The value is kept byte for byte, NULs and commas included.
      model_ = value;
    } else if (key == "mode") {
      // ANNOTATE and TOKENIZE match in any ASCII case; any other value fails the CHECK.
      if (absl::EqualsIgnoreCase(value, "ANNOTATE")) {
        SetMode(nlp::PREPROC_ANNOTATE);
      } else {
        CHECK(absl::EqualsIgnoreCase(value, "TOKENIZE")) << "Unsupported mode: " << value;
        SetMode(nlp::PREPROC_TOKENIZE);
      }
    } else {
      LOG(FATAL) << "Unknown option \"" << key << "\"";
    }
  }
}

bool FakeOptionsComponent::ValidateOptions(const std::string& options, std::string* error) const {
  ComponentOptionPairs pairs;
  if (!ParseComponentOptions(options, &pairs, error)) return false;
  for (const auto& [key, value] : pairs) {
    // The mode value is checked before the key test below, so a bad mode reports "Unsupported
    // mode" rather than an unknown option.
    if (key == "mode" && !absl::EqualsIgnoreCase(value, "ANNOTATE") &&
        !absl::EqualsIgnoreCase(value, "TOKENIZE")) {
      *error = absl::StrCat("Unsupported mode: ", value);
      return false;
    }
    if (key != "model" && key != "mode") {
      *error = absl::StrCat("Unknown option \"", key, "\"");
      return false;
    }
  }
  return true;
}

}  // namespace nlp_test
