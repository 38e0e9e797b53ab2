// Puts a build's files into the output directory only once they are known
// to be usable, and never leaves an earlier build half-replaced by a failed
// one. The files are written into a fresh folder inside the output
// directory (so that the final renames stay within one file system), the
// caller checks them there, and Install() renames each over its namesake.
// Until Install() the output directory's own files are untouched; the
// folder and whatever is left in it are removed when the object goes.
//
// Each rename is atomic, so every file is whole, old or new. A crash
// between two of Install()'s renames leaves new and old files side by side:
// the load refuses the mix (every file carries its build's id, see
// translating/native_app/dictionary/build_id.h) until the next build
// replaces all three. The working folder such a crash leaves behind
// is hidden (".build_dictionary-XXXXXX") and read by nothing.
#ifndef TOOLS_DICT_BUILDER_STAGED_OUTPUT_H_
#define TOOLS_DICT_BUILDER_STAGED_OUTPUT_H_

#include <string>
#include <utility>
#include <vector>

namespace translating::dict_builder {

// The paths of the three files a build of source -> target writes into dir.
std::vector<std::string> DictionaryFilePaths(const std::string& dir, const std::string& source,
                                             const std::string& target);

class StagedOutput {
 public:
  explicit StagedOutput(std::string output_dir) : output_dir_(std::move(output_dir)) {}
  ~StagedOutput();
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // Makes the folder; false with *error naming the output directory.
  bool Create(std::string* error);
  // The folder the files are written into.
  const std::string& path() const { return path_; }
  // Renames path()/name over output_dir/name for every name given, in
  // order; false with *error at the first that fails.
  bool Install(const std::vector<std::string>& names, std::string* error);

 private:
  std::string output_dir_;
  std::string path_;
};

}  // namespace translating::dict_builder

#endif  // TOOLS_DICT_BUILDER_STAGED_OUTPUT_H_
