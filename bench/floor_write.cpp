// The floor a restore is measured against: creates the folders and files of an archive and
// writes as many bytes into each as it holds, without reading or inflating anything.
//   floor files=<n> bytes=<n> seconds=<s>
// Usage: floor_write <archive> <folder> [beside]
// With "beside" each file is written under a temporary name next to its target and then
// renamed, as a restore that never writes straight to the final name would.
#include "file_system.h"
#include "zip_directory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

int main(int argc, char** argv) {
    using namespace bv::zip;
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <archive> <folder> [beside]\n", argv[0]);
        return 2;
    }
    bool beside = argc > 3 && std::string(argv[3]) == "beside";
    std::string error;
    File archive = OpenForReading(argv[1], &error);
    Directory directory;
    if (!archive.isOpen() || !ReadDirectory(archive, directory, error)) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    archive.close();
    std::string base = argv[2];
    CreateFolder(base);
    std::vector<unsigned char> block(256 * 1024, 'x');
    std::unordered_set<std::string> made;
    int files = 0;
    unsigned long long bytes = 0;
    auto start = std::chrono::steady_clock::now();
    for (const DirectoryEntry& entry : directory.entries) {
        if (entry.name.empty() || entry.name.back() == '/') continue;
        for (std::size_t cut = entry.name.find('/'); cut != std::string::npos; cut = entry.name.find('/', cut + 1)) {
            std::string level = entry.name.substr(0, cut);
            if (made.insert(level).second && !CreateFolder(JoinPath(base, level))) {
                std::fprintf(stderr, "cannot make %s\n", level.c_str());
                return 1;
            }
        }
        std::string target = JoinPath(base, entry.name);
        std::string path = beside ? target + ".part" : target;
        File out = CreateNewForWriting(path);
        if (!out.isOpen() && KindOf(target) == PathKind::File) continue;  // a name that differs only in case
        if (!out.isOpen()) {
            std::fprintf(stderr, "cannot create %s\n", path.c_str());
            return 1;
        }
        for (std::uint64_t at = 0; at < entry.size; at += block.size()) {
            std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), entry.size - at));
            if (!out.writeAt(at, block.data(), n)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
        if (!out.close() || (beside && !MoveReplacing(path, target))) {
            std::fprintf(stderr, "cannot finish %s\n", target.c_str());
            return 1;
        }
        ++files;
        bytes += entry.size;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("floor files=%d bytes=%llu seconds=%.2f\n", files, bytes, seconds);
    return 0;
}
