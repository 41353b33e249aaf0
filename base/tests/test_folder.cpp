/*
 * Gives a test its own folder under the system's temporary directory and plain file access beside
 * it. The constructor makes the folder and the destructor deletes it with its contents, so the
 * object must outlive every path taken from it. Paths cross the interface as UTF-8 and are
 * converted on each filesystem call.
 */
#include "base/tests/test_folder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace bv::test {
namespace {

// Going through char8_t makes the path read the bytes as UTF-8; plain chars would be taken in the
// platform's narrow encoding.
fs::path FromUtf8(std::string_view utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string ToUtf8(const fs::path& path) {
  const std::u8string s = path.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

}  // namespace

TestFolder::TestFolder() {
  // Tells apart folders made by one process within the same clock tick.
  static std::atomic<int> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const fs::path folder = fs::temp_directory_path() /
                          ("bv-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  fs::create_directories(folder);
  path_ = ToUtf8(folder);
  // operator/ appends a name directly, so the separator must already be here.
  path_ += static_cast<char>(fs::path::preferred_separator);
}

TestFolder::~TestFolder() {
  // The overload taking an error code reports failure without throwing, which would end the
  // program inside a destructor.
  std::error_code ignored;
  fs::remove_all(FromUtf8(path_), ignored);
}

void WriteBytes(const std::string& utf8_path, std::string_view bytes) {
  std::ofstream out(FromUtf8(utf8_path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + utf8_path);
}

std::string ReadBytes(const std::string& utf8_path) {
  std::ifstream in(FromUtf8(utf8_path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + utf8_path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& utf8_path) { return fs::exists(FromUtf8(utf8_path)); }

void MakeFolder(const std::string& utf8_path) { fs::create_directories(FromUtf8(utf8_path)); }

std::string ListFolder(const std::string& utf8_path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(FromUtf8(utf8_path))) names.push_back(ToUtf8(entry.path().filename()));
  // Directory iteration has no set order; sorting lets a test compare the text.
  std::sort(names.begin(), names.end());
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : " ") + n;
  return list;
}

}  // namespace bv::test
