#include "tools/dict_builder/staged_output.h"

#include <errno.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "absl/strings/str_cat.h"
#include "translating/native_app/dictionary/dict_file.h"
#include "translating/native_app/dictionary/language_codes.h"

namespace translating::dict_builder {

namespace md = native_app::mergeddict;

std::vector<std::string> DictionaryFilePaths(const std::string& dir, const std::string& source,
                                             const std::string& target) {
  const std::string lower = std::min(source, target), higher = std::max(source, target);
  std::vector<std::string> paths;
  for (int kind : {md::kBothFile, md::kFromSourceFile, md::kUpdateFile}) {
    paths.push_back(md::JoinPath(dir, md::DictFileName(kind, lower, higher, source, "25")));
  }
  return paths;
}

StagedOutput::~StagedOutput() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool StagedOutput::Create(std::string* error) {
  std::string tmpl = md::JoinPath(output_dir_, ".build_dictionary-XXXXXX");
  errno = 0;
  if (mkdtemp(tmpl.data()) == nullptr) {
    *error = absl::StrCat("cannot make a working folder in ", output_dir_, " (--output-dir): ",
                          std::strerror(errno));
    return false;
  }
  path_ = tmpl;
  return true;
}

bool StagedOutput::Install(const std::vector<std::string>& names, std::string* error) {
  for (const std::string& name : names) {
    const std::string from = md::JoinPath(path_, name), to = md::JoinPath(output_dir_, name);
    if (std::rename(from.c_str(), to.c_str()) != 0) {
      *error = absl::StrCat("cannot move ", from, " to ", to, ": ", std::strerror(errno));
      return false;
    }
  }
  return true;
}

}  // namespace translating::dict_builder
