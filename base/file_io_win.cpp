// File access on Windows: UTF-8 paths through the wide calls.
#include <windows.h>

#include "base/file_io.h"

namespace bv {
namespace {

// The first call measures and the second converts. The byte count is passed explicitly, so the
// measured length includes no terminator; a failed conversion gives an empty path.
std::wstring WidePath(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::error_code LastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::error_code ReplaceFileContents(const std::string& path, std::string_view bytes) {
  const std::wstring target = WidePath(path);
  const std::wstring temp = target + L".tmp";
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  std::error_code result;
  while (!bytes.empty() && !result) {
    // WriteFile counts in a 32-bit DWORD, so large content goes out in pieces of at most 1 GiB:
    // 2.5 GiB takes three calls when each one writes in full.
    const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) result = LastError();
    bytes.remove_prefix(written);
  }
  if (!result && !FlushFileBuffers(file)) result = LastError();
  // The handle was opened without sharing, so it must be closed before the file can be renamed or
  // deleted.
  CloseHandle(file);
  if (!result && !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    result = LastError();
  }
  if (result) DeleteFileW(temp.c_str());
  return result;
}

InputFile InputFile::Open(const std::string& path, std::error_code* error) {
  // Delete sharing is not granted: while this handle is open the file cannot be deleted, renamed
  // or replaced through ReplaceFileContents.
  HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (error) *error = LastError();
    return {};
  }
  return InputFile(reinterpret_cast<std::intptr_t>(file));
}

std::optional<std::size_t> InputFile::Read(void* buffer, std::size_t size) {
  if (!IsOpen()) return std::nullopt;
  // A request above 1 GiB is cut to fit a DWORD, so callers must go by the returned count and not
  // expect a full buffer.
  const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!ReadFile(AsHandle(handle_), buffer, chunk, &got, nullptr)) return std::nullopt;
  return got;
}

void InputFile::Close() {
  if (IsOpen()) CloseHandle(AsHandle(handle_));
  handle_ = kInvalid;
}

}  // namespace bv
