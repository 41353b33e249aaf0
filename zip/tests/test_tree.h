#pragma once
// Small helpers for the archive tests: a scratch folder and whole-file reads and writes,
// with UTF-8 paths on every platform.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

namespace bv::zip::test {

namespace fs = std::filesystem;

inline fs::path U8(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
inline std::string Utf8Of(const fs::path& p) {
    auto s = p.u8string();
    return std::string(s.begin(), s.end());
}

// A fresh folder below the temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        static int counter = 0;
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("bvzip-" + std::to_string(rd()) + "-" + std::to_string(counter++));
        fs::create_directories(root_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::permissions(root_, fs::perms::all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    fs::path path(const std::string& relative = {}) const { return relative.empty() ? root_ : root_ / U8(relative); }
    std::string utf8(const std::string& relative = {}) const { return Utf8Of(path(relative)); }

private:
    fs::path root_;
};

inline void WriteFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(size, '\0');
    for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

inline std::string TextBytes(std::size_t size, unsigned seed) {
    static const char* words[] = {"sauvegarde ", "dossier ", "fichier ", "archive ", "le ", "la ", "des ",
                                  "restauration\n", "clef ", "registre ", "zip ", "niveau ", "9 ", "Brimvault "};
    std::mt19937 gen(seed);
    std::string s;
    s.reserve(size + 16);
    while (s.size() < size) s += words[gen() % 14];
    s.resize(size);
    return s;
}

// Every regular file below `root`: relative path ('/') -> content.
inline std::map<std::string, std::string> ReadTree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_symlink() || !it->is_regular_file()) continue;
        files[Utf8Of(fs::relative(it->path(), root).generic_u8string())] = ReadFile(it->path());
    }
    return files;
}

}  // namespace bv::zip::test

namespace bv::zip::test {

// Names of the files that differ between two trees (missing, extra or other content);
// empty when they are the same. Kept short so a failure never prints whole files.
inline std::string TreeDifferences(const fs::path& a, const fs::path& b) {
    auto left = ReadTree(a), right = ReadTree(b);
    std::string out;
    for (const auto& [name, content] : left) {
        auto it = right.find(name);
        if (it == right.end()) out += "only in first: " + name + "\n";
        else if (it->second != content)
            out += "differs: " + name + " (" + std::to_string(content.size()) + " vs " + std::to_string(it->second.size()) + " bytes)\n";
    }
    for (const auto& [name, content] : right)
        if (!left.count(name)) out += "only in second: " + name + "\n";
    return out;
}

}  // namespace bv::zip::test
