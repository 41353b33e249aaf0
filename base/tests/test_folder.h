#pragma once
// A fresh folder for one test, removed with everything in it at the end.
// Paths are UTF-8 texts, as the code under test takes them.
#include <string>
#include <string_view>

namespace bv::test {

class TestFolder {
 public:
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // The folder's path with a trailing separator.
  const std::string& Path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + std::string(name); }

 private:
  std::string path_;
};

// Independent of the code under test: plain standard-library file access.
void WriteBytes(const std::string& utf8_path, std::string_view bytes);
std::string ReadBytes(const std::string& utf8_path);
bool Exists(const std::string& utf8_path);
void MakeFolder(const std::string& utf8_path);
// Names of the entries of a folder, sorted.
std::string ListFolder(const std::string& utf8_path);

}  // namespace bv::test
