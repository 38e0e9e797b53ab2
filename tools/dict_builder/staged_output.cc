#include "tools/dict_builder/staged_output.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "tools/dict_builder/termination_signals.h"
#include "translating/native_app/dictionary/dict_file.h"
#include "translating/native_app/dictionary/language_codes.h"

namespace translating::dict_builder {

namespace fs = std::filesystem;
namespace md = native_app::mergeddict;

namespace {

constexpr char kLockName[] = ".build_dictionary.lock";
constexpr char kFolderPrefix[] = ".build_dictionary-";
// In a working folder: the old files while they are being kept, while the
// install may have replaced some of them, and once it is done.
constexpr char kUndoPending[] = "undo.tmp";
constexpr char kUndo[] = "undo";
constexpr char kDone[] = "done";
// Beside the kept files: NAME had no old file, so the new one is removed.
constexpr char kAbsentSuffix[] = ".absent";

std::string Reason(int error_number) { return std::strerror(error_number); }

// Flushes a file or a directory (its entries) to the disk.
bool Flush(const std::string& path, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && fsync(fd) == 0) {
    close(fd);
    return true;
  }
  const int error_number = errno;
  if (fd >= 0) close(fd);
  *error = absl::StrCat("cannot flush ", path, " to the disk: ", Reason(error_number));
  return false;
}

bool IsDirectory(const std::string& path) {
  std::error_code ignored;
  return fs::symlink_status(path, ignored).type() == fs::file_type::directory;
}

// The names in dir, listed before any of them is moved.
bool ListNames(const std::string& dir, std::vector<std::string>* names, std::string* error) {
  std::error_code code;
  for (fs::directory_iterator it(dir, code), end; !code && it != end; it.increment(code)) {
    names->push_back(it->path().filename().string());
  }
  if (code) *error = absl::StrCat("cannot list ", dir, ": ", code.message());
  return !code;
}

}  // namespace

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
  {
    std::lock_guard<std::mutex> lock(TerminationMutex());
    SetTerminationCleanup(nullptr);
    if (!path_.empty() && !keep_folder_) {
      std::error_code ignored;
      fs::remove_all(path_, ignored);
    }
  }
  // Only now may another build look at the working folders.
  if (lock_fd_ >= 0) close(lock_fd_);
}

bool StagedOutput::Create(const std::function<void(const std::string&)>& note,
                          std::string* error) {
  if (!TakeLock(note, error)) return false;
  std::lock_guard<std::mutex> lock(TerminationMutex());
  SetTerminationCleanup([this] {
    if (installed_) return false;
    if (!path_.empty() && !keep_folder_) {
      std::error_code ignored;
      fs::remove_all(path_, ignored);
    }
    return true;
  });
  if (!RepairDeadBuilds(note, error)) return false;
  std::string tmpl = md::JoinPath(output_dir_, absl::StrCat(kFolderPrefix, "XXXXXX"));
  errno = 0;
  if (mkdtemp(tmpl.data()) == nullptr) {
    *error = absl::StrCat("cannot make a working folder in ", output_dir_, " (--output-dir): ",
                          Reason(errno));
    return false;
  }
  path_ = tmpl;
  return true;
}

bool StagedOutput::TakeLock(const std::function<void(const std::string&)>& note,
                            std::string* error) {
  const std::string lock_path = md::JoinPath(output_dir_, kLockName);
  lock_fd_ = open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  if (lock_fd_ < 0) {
    *error = absl::StrCat("cannot open the lock file ", lock_path, " (--output-dir): ",
                          Reason(errno));
    return false;
  }
  if (flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno == EWOULDBLOCK) {
    note(absl::StrCat("waiting for another build into ", output_dir_, " to finish"));
    int result;
    while ((result = flock(lock_fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (result == 0) return true;
  }
  *error = absl::StrCat("cannot lock ", lock_path, " (--output-dir): ", Reason(errno));
  return false;
}

// With the lock held no live build owns a working folder: each one left is
// a dead build's. One that ended inside its install still has "undo".
bool StagedOutput::RepairDeadBuilds(const std::function<void(const std::string&)>& note,
                                    std::string* error) {
  std::vector<std::string> names;
  if (!ListNames(output_dir_, &names, error)) return false;
  for (const std::string& name : names) {
    const std::string folder = md::JoinPath(output_dir_, name);
    if (!absl::StartsWith(name, kFolderPrefix) || !IsDirectory(folder)) continue;
    const std::string undo = md::JoinPath(folder, kUndo);
    if (IsDirectory(undo)) {
      std::string reason;
      if (!PutBack(undo, &reason) || !Flush(output_dir_, &reason)) {
        *error = absl::StrCat("cannot put back the files a build that ended during its "
                              "install replaced in ",
                              output_dir_, ": ", reason);
        return false;
      }
      note(absl::StrCat("put back the files in ", output_dir_,
                        " that a build which ended during its install had replaced"));
    }
    std::error_code code;
    fs::remove_all(folder, code);
    if (code) {
      *error = absl::StrCat("cannot remove ", folder, ", the working folder of a build that ",
                            "ended: ", code.message(), " (remove it, then build again)");
      return false;
    }
  }
  return true;
}

bool StagedOutput::PutBack(const std::string& undo, std::string* error) {
  std::vector<std::string> names;
  if (!ListNames(undo, &names, error)) return false;
  for (const std::string& name : names) {
    const std::string kept = md::JoinPath(undo, name);
    if (absl::EndsWith(name, kAbsentSuffix)) {
      const std::string added =
          md::JoinPath(output_dir_, name.substr(0, name.size() - strlen(kAbsentSuffix)));
      if (unlink(added.c_str()) != 0 && errno != ENOENT) {
        *error = absl::StrCat("cannot remove ", added, ": ", Reason(errno));
        return false;
      }
    } else {
      // A file not replaced yet is the kept file itself; renaming one link
      // of a file over another does nothing.
      const std::string old = md::JoinPath(output_dir_, name);
      if (std::rename(kept.c_str(), old.c_str()) != 0) {
        *error = absl::StrCat("cannot move ", kept, " back to ", old, ": ", Reason(errno));
        return false;
      }
    }
  }
  return true;
}

bool StagedOutput::RollBack(const std::string& reason, std::string* error) {
  std::string failure;
  if (PutBack(md::JoinPath(path_, kUndo), &failure) && Flush(output_dir_, &failure)) {
    *error = absl::StrCat(reason, "; ", output_dir_, " is left as it was");
    return false;
  }
  keep_folder_ = true;
  *error = absl::StrCat(reason, "; putting the old files back failed too (", failure,
                        "): the next build into ", output_dir_, " puts them back from ",
                        md::JoinPath(path_, kUndo));
  return false;
}

bool StagedOutput::Install(const std::vector<std::string>& names, std::string* error) {
  std::lock_guard<std::mutex> lock(TerminationMutex());
  // Keep the old files until all new ones are in.
  const std::string pending = md::JoinPath(path_, kUndoPending);
  const std::string undo = md::JoinPath(path_, kUndo);
  if (mkdir(pending.c_str(), 0700) != 0) {
    *error = absl::StrCat("cannot make ", pending, ": ", Reason(errno));
    return false;
  }
  for (const std::string& name : names) {
    const std::string old = md::JoinPath(output_dir_, name);
    const std::string kept = md::JoinPath(pending, name);
    if (link(old.c_str(), kept.c_str()) == 0) continue;
    const int link_error = errno;
    if (link_error == ENOENT) {
      const int fd = open((kept + kAbsentSuffix).c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd >= 0 && close(fd) == 0) continue;
    } else if (std::error_code code;
               fs::symlink_status(old, code).type() == fs::file_type::regular) {
      // A file system without hard links: keep a copy.
      if (fs::copy_file(old, kept, code) && Flush(kept, error)) continue;
    }
    *error = IsDirectory(old)
                 ? absl::StrCat("cannot replace ", old, ": it is a directory (move it away)")
                 : absl::StrCat("cannot replace ", old, ": keeping it in ", pending,
                                " until the install is done failed: ", Reason(link_error));
    return false;
  }
  if (!Flush(pending, error)) return false;
  if (std::rename(pending.c_str(), undo.c_str()) != 0) {
    *error = absl::StrCat("cannot move ", pending, " to ", undo, ": ", Reason(errno));
    return false;
  }
  if (!Flush(path_, error)) return RollBack(*error, error);
  for (const std::string& name : names) {
    if (!Flush(md::JoinPath(path_, name), error)) return RollBack(*error, error);
  }

  for (const std::string& name : names) {
    if (PendingTerminationSignal() != 0) {
      return RollBack(absl::StrCat("stopped by signal ", PendingTerminationSignal()), error);
    }
    const std::string from = md::JoinPath(path_, name), to = md::JoinPath(output_dir_, name);
    if (std::rename(from.c_str(), to.c_str()) != 0) {
      return RollBack(absl::StrCat("cannot move ", from, " to ", to, ": ", Reason(errno)), error);
    }
  }
  if (!Flush(output_dir_, error)) return RollBack(*error, error);
  if (PendingTerminationSignal() != 0) {
    return RollBack(absl::StrCat("stopped by signal ", PendingTerminationSignal()), error);
  }
  const std::string done = md::JoinPath(path_, kDone);
  if (std::rename(undo.c_str(), done.c_str()) != 0) {
    return RollBack(absl::StrCat("cannot move ", undo, " to ", done, ": ", Reason(errno)), error);
  }
  installed_ = true;
  // The install stands. Should this flush not reach the disk before a power
  // loss, the next build puts the old files back: whole either way.
  std::string ignored;
  Flush(path_, &ignored);
  return true;
}

}  // namespace translating::dict_builder
