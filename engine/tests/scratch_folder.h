#pragma once
// A fresh folder under the temporary folder for one test, removed with everything in it.
#include <string>

namespace bv::test {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& leaf = "bv engine test");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }  // ends with "\"

private:
    std::string path_;
};

// Whole content of a file, as bytes.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace bv::test
