/*
 * Turns lm_builder's parsed flags into LmBuildOptions, starting from the defaults and overwriting
 * only the options that were given. Each option is first checked alone against its range or
 * choices. The combinations that depend on the table kind come last, because they need --table
 * resolved and the bit widths, given or default. The first failed check stops with a message
 * naming the option and the value given.
 */
#include "tools/lm_builder/lm_options.h"

#include <cstdint>
#include <map>

#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"

namespace tools {
namespace {

namespace fx = ::nlp::fixtures;

// Reads --name as a whole number in [min, max] into *value when given.
// `range` says what is allowed ("from 1 to 32", "1 or 8").
bool IntOption(const OptionValues& flags, const std::string& name, int64_t min, int64_t max,
               const std::string& range, int* value, std::string* error) {
  // An absent option leaves the default in *value untouched.
  auto it = flags.find(name);
  if (it == flags.end()) return true;
  int64_t v = 0;
  // Parsed as 64-bit, so a value such as 5000000000 is reported by the range check rather than
  // wrapping; non-numeric text fails SimpleAtoi.
  if (!absl::SimpleAtoi(it->second, &v) || v < min || v > max) {
    *error = absl::StrCat("--", name, " must be ", range, ", not '", it->second, "'");
    return false;
  }
  *value = static_cast<int>(v);
  return true;
}

std::string Range(int64_t min, int64_t max) {
  return absl::StrCat("a whole number from ", min, " to ", max);
}

bool Fail(std::string* error, const std::string& message) {
  *error = message;
  return false;
}

const std::map<std::string, fx::TableKind>& TableKinds() {
  static const auto* kinds = new std::map<std::string, fx::TableKind>{
      {"bloomier1", fx::TableKind::kBloomier1}, {"bloomier2", fx::TableKind::kBloomier2},
      {"bloomier3", fx::TableKind::kBloomier3}, {"bloomier4", fx::TableKind::kBloomier4},
      {"unary", fx::TableKind::kUnary},         {"test", fx::TableKind::kTest}};
  return *kinds;
}

}  // namespace

bool LmOptionsFromFlags(const OptionValues& flags, fx::LmBuildOptions* options,
                        std::string* error) {
  *options = fx::LmBuildOptions();
  fx::TableOptions& tables = options->map.tables;
  if (!IntOption(flags, "padding", 1, 8, "1 or 8", &options->padding_factor, error)) {
    return false;
  }
  // The range check above lets 2 to 7 through; this refuses them, for example --padding=4.
  if (options->padding_factor != 1 && options->padding_factor != 8) {
    return Fail(error, absl::StrCat("--padding must be 1 or 8, not '", flags.at("padding"), "'"));
  }
  if (!IntOption(flags, "quantizer_bits", 1, 32, Range(1, 32), &options->quantizer_bits,
                 error) ||
      !IntOption(flags, "id_bits", 3, 32, Range(3, 32), &options->id_bits, error) ||
      !IntOption(flags, "fingerprint_bits", 0, 63, Range(0, 63), &tables.fingerprint_bits,
                 error) ||
      !IntOption(flags, "misassignment_bits", 1, 16, Range(1, 16), &tables.misassignment_bits,
                 error) ||
      !IntOption(flags, "tables_per_set", 1, kMaxTablesPerSet,
                 absl::StrCat("a power of two from 1 to ", kMaxTablesPerSet),
                 &tables.tables_per_set, error)) {
    return false;
  }
  const int per_set = tables.tables_per_set;
  // x & (x - 1) clears the lowest set bit, so it is zero only for a power of two: 64 & 63 = 0, but
  // 48 & 47 = 32.
  if ((per_set & (per_set - 1)) != 0) {
    return Fail(error, absl::StrCat("--tables_per_set must be a power of two from 1 to ",
                                    kMaxTablesPerSet, ", not '", per_set, "'"));
  }
  // Parsed straight into the 64-bit seed, so a negative or too-large value fails.
  if (flags.count("seed") && !absl::SimpleAtoi(flags.at("seed"), &options->map.seed)) {
    return Fail(error, absl::StrCat("--seed must be a whole number from 0 to ", UINT64_MAX,
                                    ", not '", flags.at("seed"), "'"));
  }
  // Runs whether or not --seed was given, so the tables' seed always follows the n-gram seed, made
  // different from it by XOR with a fixed constant.
  tables.seed = options->map.seed ^ 0x5eed;
  if (flags.count("mask_digits")) {
    const std::string& mask = flags.at("mask_digits");
    if (mask != "true" && mask != "false") {
      return Fail(error, "--mask_digits must be true or false, not '" + mask + "'");
    }
    options->mask_digits = mask == "true";
  }
  if (flags.count("direction")) {
    const std::string& direction = flags.at("direction");
    if (direction != "suffix" && direction != "prefix") {
      return Fail(error, "--direction must be suffix or prefix, not '" + direction + "'");
    }
    options->map.direction = direction == "suffix" ? 1 : 0;
  }
  // Only the name used in messages; without --table, tables.kind keeps its LmBuildOptions default.
  std::string table = "bloomier2";
  if (flags.count("table")) {
    table = flags.at("table");
    auto it = TableKinds().find(table);
    if (it == TableKinds().end()) {
      return Fail(error, "--table must be bloomier1, bloomier2, bloomier3, bloomier4, unary or "
                         "test, not '" + table + "'");
    }
    tables.kind = it->second;
  }

  // What each kind of table can hold.
  const int fingerprint = tables.fingerprint_bits, quantizer = options->quantizer_bits;
  // Uses the given widths or the defaults, so --table=unary alone fails only if the default widths
  // break its limits, and --quantizer_bits=13 with it is refused.
  switch (tables.kind) {
    case fx::TableKind::kUnary:
      if (fingerprint < 1) {
        return Fail(error, "--fingerprint_bits must be at least 1 with --table=unary (the hash "
                           "bits that prove a key is stored)");
      }
      if (quantizer > 12) {
        return Fail(error, absl::StrCat("--quantizer_bits must be at most 12 with --table=unary "
                                        "(it codes at most 4096 values), not '", quantizer,
                                        "'"));
      }
      break;
    case fx::TableKind::kTest:
      break;
    default: {
      const int width_limit = tables.kind == fx::TableKind::kBloomier1 ? 64 : 56;
      // For example, with --quantizer_bits=8, --fingerprint_bits=50 gives 58, which is refused for
      // bloomier2 to bloomier4 but allowed for bloomier1.
      if (fingerprint + quantizer > width_limit) {
        return Fail(error, absl::StrCat(
                               "--fingerprint_bits plus --quantizer_bits must be at most ",
                               width_limit, " with --table=", table, " (the width of its array "
                               "elements), not ", fingerprint, " + ", quantizer));
      }
    }
  }
  // These test whether the option was given, not its value, so even a value equal to the default
  // is refused with the wrong table.
  if (flags.count("misassignment_bits") && tables.kind != fx::TableKind::kUnary) {
    return Fail(error, "--misassignment_bits applies to --table=unary only");
  }
  if (flags.count("fingerprint_bits") && tables.kind == fx::TableKind::kTest) {
    return Fail(error, "--fingerprint_bits does not apply to --table=test (it stores keys "
                       "exactly)");
  }
  return true;
}

}  // namespace tools
