#include "tools/dict_builder/staged_output.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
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
#include "absl/strings/str_join.h"
#include "base/file/file_helpers.h"
#include "tools/common/flush_to_disk.h"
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

// Why the lock file at path, of that mode, is refused.
std::string LockFileRefusal(const std::string& path, mode_t mode) {
  return absl::StrCat("the lock file ", path, " (--output-dir) ",
                      S_ISLNK(mode) ? "is a symbolic link, not a regular file"
                                    : file::NotRegularFileReason(mode),
                      ": remove it, then build again");
}

// What to run when path carries a flag that forbids replacing it, as " (it
// is immutable: ...)"; empty when it carries none or they cannot be read.
std::string ReplaceBlockingFlagsFix(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return "";
  int flags = 0;
  const bool got = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  close(fd);
  if (!got) return "";
  const bool immutable = (flags & FS_IMMUTABLE_FL) != 0, append = (flags & FS_APPEND_FL) != 0;
  if (!immutable && !append) return "";
  return absl::StrCat(" (it is ", immutable ? "immutable" : "", immutable && append ? " and " : "",
                      append ? "append-only" : "", ": run `chattr", immutable ? " -i" : "",
                      append ? " -a" : "", " ", path, "` as root, then build again)");
}

// True when a rename can later replace old, proven with no change a reader
// can see: kept (a hard link to the same file, or a copy of it) trades
// places with old and back. A file system without that exchange is asked
// for the flags that forbid a rename instead.
bool CheckReplaceable(const std::string& old, const std::string& kept, std::string* error) {
  const auto exchange = [&] {
    return renameat2(AT_FDCWD, kept.c_str(), AT_FDCWD, old.c_str(), RENAME_EXCHANGE) == 0;
  };
  if (exchange() && exchange()) return true;
  int error_number = errno;
  std::string fix = ReplaceBlockingFlagsFix(old);
  if (error_number == EINVAL || error_number == ENOSYS) {
    if (fix.empty()) return true;
    error_number = EPERM;
  }
  if (fix.empty()) fix = " (make it a file this user may replace, or move it away)";
  *error = absl::StrCat("cannot replace ", old, ": ", Reason(error_number), fix);
  return false;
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
    // Once the install stood, a signal lets the process finish with exit 0.
    if (installed_) {
      SetTerminationCleanup([] { return false; });
    } else {
      SetTerminationCleanup(nullptr);
    }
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

bool StagedOutput::CheckLockFile(const std::string& output_dir, std::string* error) {
  const std::string lock_path = md::JoinPath(output_dir, kLockName);
  struct stat st;
  if (lstat(lock_path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return true;
  *error = LockFileRefusal(lock_path, st.st_mode);
  return false;
}

bool StagedOutput::TakeLock(const std::function<void(const std::string&)>& note,
                            std::string* error) {
  const std::string lock_path = md::JoinPath(output_dir_, kLockName);
  // Neither waits on a named pipe nor follows a link to a file elsewhere.
  lock_fd_ = open(lock_path.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC,
                  0666);
  if (lock_fd_ < 0) {
    *error = errno == ELOOP ? LockFileRefusal(lock_path, S_IFLNK)
                            : absl::StrCat("cannot open the lock file ", lock_path,
                                           " (--output-dir): ", Reason(errno));
    return false;
  }
  struct stat st;
  std::string refusal;
  if (fstat(lock_fd_, &st) != 0) {
    refusal = absl::StrCat("cannot read the lock file ", lock_path, " (--output-dir): ",
                           Reason(errno));
  } else if (!S_ISREG(st.st_mode)) {
    refusal = LockFileRefusal(lock_path, st.st_mode);
  }
  if (!refusal.empty()) {
    *error = refusal;
    close(lock_fd_);
    lock_fd_ = -1;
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
      // Every entry: the build may have replaced any of them.
      std::vector<std::string> entries;
      std::string reason;
      if (!ListNames(undo, &entries, &reason) || !PutBack(undo, entries, &reason)) {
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

// Puts output_dir/NAME back from undo: renames the kept old file over the
// new one, or removes the new one for NAME.absent.
bool StagedOutput::PutBackEntry(const std::string& undo, const std::string& entry,
                                std::string* error) {
  const std::string kept = md::JoinPath(undo, entry);
  if (absl::EndsWith(entry, kAbsentSuffix)) {
    const std::string added =
        md::JoinPath(output_dir_, entry.substr(0, entry.size() - strlen(kAbsentSuffix)));
    if (unlink(added.c_str()) != 0 && errno != ENOENT) {
      *error = absl::StrCat("cannot remove ", added, ": ", Reason(errno));
      return false;
    }
    return true;
  }
  // A file not replaced yet is the kept file itself; renaming one link of
  // a file over another does nothing.
  const std::string old = md::JoinPath(output_dir_, entry);
  if (std::rename(kept.c_str(), old.c_str()) != 0) {
    *error = absl::StrCat("cannot move ", kept, " back to ", old, ": ", Reason(errno));
    return false;
  }
  return true;
}

// Puts back the given entries of undo, each one even when another fails,
// and flushes the directory; false with every failure in *error.
bool StagedOutput::PutBack(const std::string& undo, const std::vector<std::string>& entries,
                           std::string* error) {
  std::vector<std::string> failures;
  for (const std::string& entry : entries) {
    std::string failure;
    if (!PutBackEntry(undo, entry, &failure)) failures.push_back(failure);
  }
  if (std::string failure; !tools::FlushToDisk(output_dir_, &failure)) {
    failures.push_back(failure);
  }
  *error = absl::StrJoin(failures, "; ");
  return failures.empty();
}

// Puts back the entries of the names this install replaced.
bool StagedOutput::RollBack(const std::string& reason, const std::vector<std::string>& replaced,
                            std::string* error) {
  const std::string undo = md::JoinPath(path_, kUndo);
  std::string failures;
  if (PutBack(undo, replaced, &failures)) {
    *error = absl::StrCat(reason, "; ", output_dir_, " is left as it was");
    return false;
  }
  keep_folder_ = true;
  *error = absl::StrCat(reason, "; putting the old files back failed too (", failures,
                        "): the next build into ", output_dir_, " puts them back from ", undo);
  return false;
}

// Keeps output_dir/name in folder as *entry: a hard link (a copy on a file
// system without them), or NAME.absent when there is no old file; then
// makes sure the name can be replaced.
bool StagedOutput::KeepOldFile(const std::string& name, const std::string& folder,
                               std::string* entry, std::string* error) {
  const std::string old = md::JoinPath(output_dir_, name);
  const std::string kept = md::JoinPath(folder, name);
  *entry = name;
  if (link(old.c_str(), kept.c_str()) == 0) return CheckReplaceable(old, kept, error);
  const int link_error = errno;
  if (link_error == ENOENT) {
    *entry = name + kAbsentSuffix;
    const int fd = open(md::JoinPath(folder, *entry).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 && close(fd) == 0) return true;
  } else if (std::error_code code;
             fs::symlink_status(old, code).type() == fs::file_type::regular) {
    // Hard links refused (a file system without them, an immutable file):
    // keep a copy.
    if (fs::copy_file(old, kept, code) && tools::FlushToDisk(kept, error)) {
      return CheckReplaceable(old, kept, error);
    }
  }
  *error = IsDirectory(old)
               ? absl::StrCat("cannot replace ", old, ": it is a directory (move it away)")
               : absl::StrCat("cannot replace ", old, ": keeping it in ", folder,
                              " until the install is done failed: ", Reason(link_error));
  return false;
}

bool StagedOutput::Install(const std::vector<std::string>& names, std::string* error) {
  std::lock_guard<std::mutex> lock(TerminationMutex());
  // Keep the old files until all new ones are in, each name known to be
  // replaceable before any is replaced.
  const std::string pending = md::JoinPath(path_, kUndoPending);
  const std::string undo = md::JoinPath(path_, kUndo);
  if (mkdir(pending.c_str(), 0700) != 0) {
    *error = absl::StrCat("cannot make ", pending, ": ", Reason(errno));
    return false;
  }
  std::vector<std::string> entries(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    if (!KeepOldFile(names[i], pending, &entries[i], error)) return false;
  }
  if (!tools::FlushToDisk(pending, error)) return false;
  if (std::rename(pending.c_str(), undo.c_str()) != 0) {
    *error = absl::StrCat("cannot move ", pending, " to ", undo, ": ", Reason(errno));
    return false;
  }
  // The entries of the names replaced so far.
  std::vector<std::string> replaced;
  if (!tools::FlushToDisk(path_, error)) return RollBack(*error, replaced, error);
  for (const std::string& name : names) {
    if (!tools::FlushToDisk(md::JoinPath(path_, name), error)) {
      return RollBack(*error, replaced, error);
    }
  }

  for (size_t i = 0; i < names.size(); ++i) {
    if (PendingTerminationSignal() != 0) {
      return RollBack(absl::StrCat("stopped by signal ", PendingTerminationSignal()), replaced,
                      error);
    }
    const std::string from = md::JoinPath(path_, names[i]);
    const std::string to = md::JoinPath(output_dir_, names[i]);
    if (std::rename(from.c_str(), to.c_str()) != 0) {
      return RollBack(absl::StrCat("cannot move ", from, " to ", to, ": ", Reason(errno)),
                      replaced, error);
    }
    replaced.push_back(entries[i]);
  }
  if (!tools::FlushToDisk(output_dir_, error)) return RollBack(*error, replaced, error);
  if (PendingTerminationSignal() != 0) {
    return RollBack(absl::StrCat("stopped by signal ", PendingTerminationSignal()), replaced,
                    error);
  }
  const std::string done = md::JoinPath(path_, kDone);
  if (std::rename(undo.c_str(), done.c_str()) != 0) {
    return RollBack(absl::StrCat("cannot move ", undo, " to ", done, ": ", Reason(errno)),
                    replaced, error);
  }
  // The install stands (the commit): from here a signal no longer ends the
  // process, see the cleanup set in Create() and the destructor.
  installed_ = true;
  // Should this flush not reach the disk before a power loss, the next
  // build puts the old files back: whole either way.
  std::string ignored;
  tools::FlushToDisk(path_, &ignored);
  return true;
}

}  // namespace translating::dict_builder
