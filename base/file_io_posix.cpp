// File access on POSIX systems (the native test build).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_io.h"

namespace bv {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

// write may take fewer bytes than asked, so the loop drops what was taken and sends the rest; a
// call interrupted by a signal is repeated.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::error_code ReplaceFileContents(const std::string& path, std::string_view bytes) {
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return LastError();
  std::error_code result;
  // The data is flushed before the rename, or a crash could leave the final name on incomplete
  // content.
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) result = LastError();
  // The file is closed even after a failure, and the first error is the one kept.
  if (::close(fd) != 0 && !result) result = LastError();
  if (!result && ::rename(temp.c_str(), path.c_str()) != 0) result = LastError();
  // The error is already stored, so unlink may change errno without losing it.
  if (result) ::unlink(temp.c_str());
  return result;
}

InputFile InputFile::Open(const std::string& path, std::error_code* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = LastError();
    return {};
  }
  struct stat st {};
  // Opening a folder read-only succeeds on POSIX, so the kind has to be checked on the descriptor.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    if (error) *error = std::make_error_code(std::errc::is_a_directory);
    ::close(fd);
    return {};
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return InputFile(fd);
}

std::optional<std::size_t> InputFile::Read(void* buffer, std::size_t size) {
  if (!IsOpen()) return std::nullopt;
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    // Only an interrupted call is repeated; a short read goes back to the caller as it is.
    if (errno != EINTR) return std::nullopt;
  }
}

void InputFile::Close() {
  if (IsOpen()) ::close(static_cast<int>(handle_));
  handle_ = kInvalid;
}

}  // namespace bv
