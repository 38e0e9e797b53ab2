// Puts a build's files into the output directory only once they are known
// to be usable, all of them or none, one build at a time.
//
// Create() takes the lock on the output directory (an flock on its
// ".build_dictionary.lock", kept until the object goes; a second build
// waits for it; anything but a regular file there is refused, see
// CheckLockFile()), repairs what builds that died left behind (see below)
// and makes a fresh working folder (".build_dictionary-XXXXXX") inside the
// directory, so that the final renames stay within one file system. The
// caller writes and checks the files there; until Install() the output
// directory's own files are untouched.
//
// Install() first keeps the files it is about to replace as hard links (or
// copies) in the folder's "undo" folder (with an empty NAME.absent for a
// name that has no old file) and proves that each name can be replaced
// (the kept file trades places with it and back); a name that cannot be
// (an immutable file, a directory) ends the install before any file is
// replaced. It then flushes the new files, renames them over their
// namesakes in order and flushes the directory. When a step fails, or
// SIGINT/SIGTERM/SIGHUP arrives before the last step (see
// termination_signals.h), it puts back every old file it replaced, going
// on past one that fails, and removes the new ones without an old
// namesake: the directory is as it was. The install commits by renaming
// "undo" to "done"; a signal after that no longer ends the process.
//
// A build killed during its install leaves a working folder with an "undo"
// folder; the next build into the directory, holding the lock and thus
// sure that no live build owns any working folder, puts those old files
// back and removes every working folder. Between the two a reader may find
// old and new files side by side: the load refuses the mix (every file
// carries its build's id, see translating/native_app/dictionary/build_id.h).
#ifndef TOOLS_DICT_BUILDER_STAGED_OUTPUT_H_
#define TOOLS_DICT_BUILDER_STAGED_OUTPUT_H_

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace translating::dict_builder {

// The paths of the three files a build of source -> target writes into dir.
std::vector<std::string> DictionaryFilePaths(const std::string& dir, const std::string& source,
                                             const std::string& target);

class StagedOutput {
 public:
  // True when output_dir has no lock file yet or a regular one; false with
  // *error naming it otherwise (a named pipe, a symbolic link, ...). For
  // a check before the long work; Create() refuses the same.
  static bool CheckLockFile(const std::string& output_dir, std::string* error);

  explicit StagedOutput(std::string output_dir) : output_dir_(std::move(output_dir)) {}
  // Removes the working folder (unless it holds the only copies of old
  // files) and then releases the lock.
  ~StagedOutput();
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // Takes the lock (calling note once with a line that says it waits when
  // another build holds it), repairs what dead builds left and makes the
  // folder; false with *error naming the output directory or the folder.
  bool Create(const std::function<void(const std::string&)>& note, std::string* error);
  // The folder the files are written into.
  const std::string& path() const { return path_; }
  // Replaces output_dir/name by path()/name for every name given, all or
  // none; false with *error naming the step that failed.
  bool Install(const std::vector<std::string>& names, std::string* error);

 private:
  bool TakeLock(const std::function<void(const std::string&)>& note, std::string* error);
  bool RepairDeadBuilds(const std::function<void(const std::string&)>& note, std::string* error);
  bool KeepOldFile(const std::string& name, const std::string& folder, std::string* entry,
                   std::string* error);
  bool PutBackEntry(const std::string& undo, const std::string& entry, std::string* error);
  bool PutBack(const std::string& undo, const std::vector<std::string>& entries,
               std::string* error);
  bool RollBack(const std::string& reason, const std::vector<std::string>& replaced,
                std::string* error);

  std::string output_dir_;
  std::string path_;
  int lock_fd_ = -1;
  bool installed_ = false;
  // A rollback failed: the folder holds old files the next build puts back.
  bool keep_folder_ = false;
};

}  // namespace translating::dict_builder

#endif  // TOOLS_DICT_BUILDER_STAGED_OUTPUT_H_
