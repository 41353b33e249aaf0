#pragma once
// Plain file access with UTF-8 paths (wide calls on Windows). Writes that replace a
// file go to a new file beside it first and are renamed over it, so a crash or a
// full disk never leaves a half-written file behind.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace bv {

// True when `path` names an existing file that is not a folder.
bool FileExists(const std::string& path);

// Whole content of a file; nullopt with the reason in *error when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path, std::error_code* error = nullptr);

// Writes `bytes` to `path` + ".tmp", flushes it to disk and renames it over `path`.
// On failure `path` is left as it was and the temporary file is removed.
std::error_code ReplaceFileContents(const std::string& path, std::string_view bytes);

// A file open for sequential reading. Move-only; closes on destruction.
class InputFile {
 public:
  InputFile() = default;
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Opens for reading with a sequential-scan hint; others may keep reading and writing it.
  static InputFile Open(const std::string& path, std::error_code* error = nullptr);

  bool IsOpen() const { return handle_ != kInvalid; }
  // Bytes read into `buffer` (0 at the end of the file); nullopt on a read error.
  std::optional<std::size_t> Read(void* buffer, std::size_t size);
  void Close();

 private:
  static constexpr std::intptr_t kInvalid = -1;
  explicit InputFile(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_ = kInvalid;
};

}  // namespace bv
