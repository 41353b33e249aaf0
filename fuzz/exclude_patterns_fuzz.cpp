// Exclusion patterns: any list of lines parses or is refused, and any path is matched against
// what parsed without fault. Input: pattern lines, an empty line, then path lines (a path
// ending in a separator is matched as a folder).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/exclude_patterns.h"
#include "fuzz/fuzz_check.h"

namespace {

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t split = bytes.find("\n\n");
    const std::vector<std::string> patternLines = Lines(bytes.substr(0, split));
    const std::vector<std::string> paths =
        split == std::string_view::npos ? std::vector<std::string>{} : Lines(bytes.substr(split + 2));

    bv::ParsedPatterns parsed = bv::ParseExcludePatterns(patternLines);
    if (!parsed.ok()) {
        BV_FUZZ_CHECK(parsed.patterns.empty());
        bv::PatternFault fault;
        BV_FUZZ_CHECK(!bv::ParseExcludePattern(parsed.refused, fault) && fault == parsed.fault);
        // What is left of the list after the refused line is still read one by one.
        for (const std::string& line : patternLines)
            if (bv::ParseExcludePattern(line, fault)) parsed.patterns.push_back(*bv::ParseExcludePattern(line, fault));
    }
    bv::FolderExclusions exclusions(parsed.patterns, "C:\\Users\\me\\");
    for (const std::string& path : paths) {
        const bool folder = !path.empty() && IsSeparator(path.back());
        if (auto match = exclusions.Match(path, folder)) BV_FUZZ_CHECK(*match < parsed.patterns.size());
    }
    // A pattern without wildcards, relative to the saved folder, matches the path it spells.
    for (size_t i = 0; i < parsed.patterns.size(); ++i) {
        const bv::ExcludePattern& pattern = parsed.patterns[i];
        if (pattern.fullPath || pattern.text.find_first_of("*?") != std::string::npos) continue;
        std::string_view path = pattern.text;
        while (!path.empty() && IsSeparator(path.front())) path.remove_prefix(1);
        while (!path.empty() && IsSeparator(path.back())) path.remove_suffix(1);
        bool doubled = false;
        for (size_t k = 1; k < path.size(); ++k) doubled = doubled || (IsSeparator(path[k]) && IsSeparator(path[k - 1]));
        if (doubled) continue;
        const std::vector<bv::ExcludePattern> one{pattern};
        BV_FUZZ_CHECK(bv::FolderExclusions(one, "C:\\Users\\me\\").Match(path, pattern.folders).has_value());
    }
    return 0;
}
