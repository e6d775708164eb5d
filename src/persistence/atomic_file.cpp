/*
 * Replaces files through a temporary neighbour and cleans up neighbours left by processes that are
 * gone. A write goes through a fixed order: create, write and sync, set the time, close, call the
 * hook, rename, sync the folder. The TemporaryFile object owns the descriptor and the name until
 * the rename succeeds. FileWriter puts the same operations behind virtual methods, so callers can
 * be given another implementation.
 */
#include "persistence/atomic_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/log.hpp"

namespace User::Data {
namespace {

// Reads errno, so it has to be called directly after the system call that failed, before anything
// else can change the value.
[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

// Closes the descriptor and removes the temporary file unless the write went through.
class TemporaryFile {
 public:
  // Truncating matters when a file with this process's id in its name already exists: no old bytes
  // may remain behind shorter new content.
  explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) Fail("cannot create", path_);
  }
  ~TemporaryFile() {
    Close();
    // After Keep the temporary name has been renamed away, so there is nothing left to remove.
    if (!kept_) {
      std::error_code ignored;
      std::filesystem::remove(path_, ignored);
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // A write may take fewer bytes than asked: if 4 of 10 are taken, the loop goes on with the
  // remaining 6. An interrupted call is simply repeated.
  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        Fail("cannot write", path_);
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    // The content must reach the disk before the rename; otherwise a crash could leave the
    // target's name on incomplete data.
    if (::fsync(fd_) != 0) Fail("cannot sync", path_);
  }
  // Needs the open descriptor and must follow Write, since writing would change the time again.
  void SetModified(engine::DateTime when) {
    const auto since_epoch = when.time_since_epoch();
    // Rounding down keeps the nanoseconds from being negative for times before the epoch: -0.5 s
    // becomes -1 s plus 500,000,000 ns.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds);
    const timespec times[2] = {{seconds.count(), nanoseconds.count()},
                               {seconds.count(), nanoseconds.count()}};
    ::futimens(fd_, times);  // only the backup's age depends on it; a failure is harmless
  }
  void Close() {
    if (fd_ >= 0) {
      const int result = ::close(fd_);
      // Cleared before the result is checked, so the destructor does not close the same descriptor
      // again after a failure.
      fd_ = -1;
      if (result != 0 && !kept_) Fail("cannot close", path_);
    }
  }
  void Keep() { kept_ = true; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  bool kept_ = false;
};

// A rename is a change to the folder, so it may be lost in a crash until the folder itself is
// synced.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open folder", folder);
  const int result = ::fsync(fd);
  ::close(fd);
  if (result != 0) Fail("cannot sync folder", folder);
}

}  // namespace

void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::optional<engine::DateTime> modified,
                         const BeforeReplaceHook& before_replace) {
  std::filesystem::path folder = file.parent_path();
  // A bare file name has no parent path; its folder is the working directory.
  if (folder.empty()) folder = ".";
  TemporaryFile temporary(file.string() + ".tmp-" + std::to_string(::getpid()));
  temporary.Write(bytes);
  if (modified) temporary.SetModified(*modified);
  temporary.Close();
  if (before_replace) before_replace(temporary.path(), file);
  // Both names are in one folder, hence on one file system, which rename needs to swap the file in
  // a single step. If the folder sync below throws, the new content is already in place.
  if (::rename(temporary.path().c_str(), file.c_str()) != 0) Fail("cannot replace", file);
  temporary.Keep();  // it is the file now
  SyncFolder(folder);
}

namespace {

// The process id of a temporary file's name "<name>.tmp-<pid>"; 0 for any other name.
pid_t TemporaryFileOwner(const std::string& name) {
  static constexpr std::string_view kMark = ".tmp-";
  // The last mark counts: "a.tmp-1.tmp-42" belongs to process 42. A name that starts with the mark
  // has no file name before it and is refused.
  const std::size_t mark = name.rfind(kMark);
  if (mark == std::string::npos || mark == 0) return 0;
  const std::string_view digits = std::string_view(name).substr(mark + kMark.size());
  // Ten digits are enough for a 32-bit process id and cannot overflow a 64-bit long; 3000000000
  // passes here but is refused by the range check at the end.
  if (digits.empty() || digits.size() > 10) return 0;
  long pid = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? static_cast<pid_t>(pid) : 0;
}

// Signal 0 delivers nothing and only tests whether the process exists. EPERM means that it exists
// but may not be signalled. An id that another process has since taken over also counts as
// running, so its file is kept.
bool ProcessRuns(pid_t pid) {
  return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

int RemoveStaleTemporaryFiles(const std::filesystem::path& folder) {
  int removed = 0;
  std::error_code error;
  // A folder that cannot be opened gives 0; an error while advancing ends the scan with the count
  // so far.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const pid_t owner = TemporaryFileOwner(it->path().filename().string());
    std::error_code status_error;
    // The link check is separate because is_regular_file follows links and would accept one that
    // points to a regular file.
    if (owner == 0 || !it->is_regular_file(status_error) || it->is_symlink(status_error) ||
        ProcessRuns(owner)) {
      continue;
    }
    std::error_code remove_error;
    // A file that vanished in the meantime returns false without an error, so it is neither
    // counted nor logged.
    if (std::filesystem::remove(it->path(), remove_error)) {
      engine::Log("[Save] Removed " + it->path().string() + ", left by a run that ended early");
      ++removed;
    } else if (remove_error) {
      engine::LogWarning("[Save] Cannot remove " + it->path().string() + ": " +
                         remove_error.message());
    }
  }
  return removed;
}

void FileWriter::Replace(const std::filesystem::path& file, std::string_view bytes,
                         std::optional<engine::DateTime> modified,
                         const BeforeReplaceHook& before_replace) const {
  WriteFileAtomically(file, bytes, modified, before_replace);
}

void FileWriter::Rename(const std::filesystem::path& from, const std::filesystem::path& to,
                        std::error_code& error) const {
  std::filesystem::rename(from, to, error);
}

const FileWriter& FileWriter::System() {
  static const FileWriter system;
  return system;
}

}  // namespace User::Data
