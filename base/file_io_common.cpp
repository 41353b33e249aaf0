/*
 * Holds the part of file reading that needs no system call of its own: a move hands over the
 * handle and leaves its source closed, so a handle has one owner.
 */
#include "base/file_io.h"

#include <utility>

namespace bv {

InputFile::InputFile(InputFile&& other) noexcept : handle_(std::exchange(other.handle_, kInvalid)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, kInvalid);
  }
  return *this;
}

InputFile::~InputFile() { Close(); }

std::optional<std::string> ReadWholeFile(const std::string& path, std::error_code* error) {
  InputFile file = InputFile::Open(path, error);
  if (!file.IsOpen()) return std::nullopt;
  std::string bytes;
  constexpr std::size_t kChunk = 64 * 1024;
  for (;;) {
    const std::size_t used = bytes.size();
    // Grows the text before the read and cuts it to the bytes got, so short reads leave no gap.
    bytes.resize(used + kChunk);
    const auto got = file.Read(bytes.data() + used, kChunk);
    if (!got) {
      if (error) *error = std::make_error_code(std::errc::io_error);
      return std::nullopt;
    }
    bytes.resize(used + *got);
    if (*got == 0) break;
  }
  return bytes;
}

}  // namespace bv
