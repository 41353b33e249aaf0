// Backup time with exclusion patterns, natively: the tree walked with the patterns as a backup
// walks it (an excluded folder never entered, an excluded file never opened), then archived
// from that listing. Prints one line of figures:
//   exclude seconds=<s> walk=<s> files=<n> excluded_files=<n> excluded_folders=<n>
// Usage: exclude_bench <folder> <archive> [pattern...]
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/exclude_patterns.h"
#include "zip_engine.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: exclude_bench <folder> <archive> [pattern...]\n");
        return 2;
    }
    const std::vector<std::string> lines(argv + 3, argv + argc);
    const bv::ParsedPatterns parsed = bv::ParseExcludePatterns(lines);
    if (!parsed.ok()) {
        std::fprintf(stderr, "refused pattern: %s\n", parsed.refused.c_str());
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const bv::FolderExclusions exclusions(parsed.patterns, argv[1]);
    long long excludedFiles = 0, excludedFolders = 0, files = 0;
    bv::zip::FolderListing listing;
    listing.folder = argv[1];
    listing.listed = bv::zip::ForEachFile(
        argv[1],
        [&](const bv::zip::WalkItem& item) {
            if (item.kind == bv::zip::WalkKind::File) {
                if (exclusions.Match(item.relative, false)) {
                    ++excludedFiles;
                    return true;
                }
                ++files;
            }
            listing.items.push_back(item);
            return true;
        },
        [&](const bv::zip::WalkItem& folder) {
            if (!exclusions.Match(folder.relative, true)) return true;
            ++excludedFolders;
            return false;
        });
    const double walk = SecondsSince(start);
    const bv::zip::AddResult added = bv::zip::AddFolder(listing, argv[2], 9, "");
    const double seconds = SecondsSince(start);
    std::printf("exclude seconds=%.3f walk=%.3f files=%lld excluded_files=%lld excluded_folders=%lld\n", seconds, walk,
                files, excludedFiles, excludedFolders);
    return added.ok ? 0 : 1;
}
