/*
 * Writes and reads a set's file list as text, and works out which files a new set has to save. The
 * text ends in a line with the file count and a CRC of all before it, which lets the parser tell a
 * truncated or altered list from a whole one. Parsing stops at the first fault and hands out no
 * partial list. PlanFolder compares a folder's present state with the base's list; its result
 * becomes writable as text once the CRCs of the saved files are filled in.
 */
#include "base/file_list.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "base/case_folding.h"
#include "base/set_index.h"
#include "base/utf8.h"

namespace bv {

namespace {

constexpr std::string_view kHeader = "[Brimvault file list 1]\r\n";

std::uint32_t Crc32Of(std::string_view bytes) {
    uLong crc = crc32(0, nullptr, 0);
    while (!bytes.empty()) {
        // zlib takes a 32-bit length, so longer input is fed in pieces, each continuing the CRC of
        // the last.
        const uInt n = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), n);
        bytes.remove_prefix(n);
    }
    return static_cast<std::uint32_t>(crc);
}

std::string Hex8(std::uint32_t value) {
    // Eight digits and the terminator. Leading zeros are kept because the parser insists on eight
    // characters.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // Runs one step past the end to close the last field. Even an empty line gives one empty
    // field, so fields[0] always exists.
    for (std::size_t i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == '\t') {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    return fields;
}

template <typename T>
bool Number(std::string_view text, T& value, int base = 10) {
    if (text.empty() || text.size() > 20 || text.front() == '+') return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The number must use up the whole text: "12x" converts to 12 but is refused because "x" is
    // left over.
    return error == std::errc() && end == text.data() + text.size();
}

// A path below its folder that stays there: levels separated by "/", none empty, "." or "..",
// no drive or stream (":"), no "\", no control character, well-formed UTF-8.
bool IsPlainPath(std::string_view path) {
    if (path.empty() || !IsValidUtf8(path)) return false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size()) {
            const unsigned char c = static_cast<unsigned char>(path[i]);
            if (c < 0x20 || c == 0x7F || c == '\\' || c == ':') return false;
            // Only "/" or the end of the path falls through to the level check, so "a//b", "/a"
            // and "a/" fail on an empty level and "a/../b" on "..".
            if (c != '/') continue;
        }
        const std::string_view level = path.substr(start, i - start);
        if (level.empty() || level == "." || level == "..") return false;
        start = i + 1;
    }
    return true;
}

bool IsPlainText(std::string_view text) {
    if (!IsValidUtf8(text)) return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

}  // namespace

std::string FileListText(const FileList& list) {
    std::string text(kHeader);
    std::size_t files = 0;
    for (const FolderList& folder : list.folders) {
        text += "folder\t" + folder.identifier + "\t" + folder.source + "\r\n";
        for (const ListedFile& file : folder.files) {
            text += "file\t" + file.path + "\t" + std::to_string(file.state.size) + "\t" +
                    std::to_string(file.state.writeTime) + "\t" + std::to_string(file.state.changeTime) + "\t" +
                    std::to_string(file.state.attributes) + "\t" + Hex8(file.crc) + "\t" + file.holder + "\r\n";
            ++files;
        }
    }
    // Taken before the end line is added, so it covers the header and every folder and file line,
    // line breaks included.
    const std::uint32_t crc = Crc32Of(text);
    text += "end\t" + std::to_string(files) + "\t" + Hex8(crc) + "\r\n";
    return text;
}

std::optional<FileList> ParseFileList(std::string_view text, std::string& error) {
    auto refuse = [&](std::string why) -> std::optional<FileList> {
        error = std::move(why);
        return std::nullopt;
    };
    if (text.substr(0, kHeader.size()) != kHeader) return refuse("not a file list");
    FileList list;
    std::unordered_set<std::string> paths;  // of the current folder, folded
    std::size_t files = 0;
    std::size_t pos = kHeader.size();
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        // Every line the writer makes ends in CR LF, so a last line without it means that the text
        // was truncated.
        if (end == std::string_view::npos) return refuse("cut short");
        const std::string_view line = text.substr(pos, end - pos);
        const std::vector<std::string_view> fields = Fields(line);
        if (fields[0] == "end") {
            std::size_t count = 0;
            std::uint32_t crc = 0;
            if (fields.size() != 3 || !Number(fields[1], count) || fields[2].size() != 8 || !Number(fields[2], crc, 16))
                return refuse("damaged end line");
            if (end + 2 != text.size()) return refuse("text after the end line");
            if (count != files) return refuse("cut short");
            // `pos` is still the start of the end line, so this hashes the same bytes as
            // FileListText did.
            if (crc != Crc32Of(text.substr(0, pos))) return refuse("damaged (its CRC differs)");
            return list;
        }
        if (fields[0] == "folder") {
            if (fields.size() != 3 || !IsPlainEntryIdentifier(fields[1]) || fields[1].empty() || !IsPlainText(fields[2]))
                return refuse("damaged folder line");
            list.folders.push_back({std::string(fields[1]), std::string(fields[2]), {}});
            // Paths need to be unique only within a folder; two folders may both list "a.txt".
            paths.clear();
        } else if (fields[0] == "file") {
            // Files are added to the last folder, so there has to be one.
            if (list.folders.empty()) return refuse("a file before any folder");
            ListedFile file;
            if (fields.size() != 8 || !Number(fields[2], file.state.size) || !Number(fields[3], file.state.writeTime) ||
                !Number(fields[4], file.state.changeTime) || !Number(fields[5], file.state.attributes) ||
                fields[6].size() != 8 || !Number(fields[6], file.crc, 16))
                return refuse("damaged file line");
            if (!IsPlainPath(fields[1])) return refuse("a path outside its folder: " + std::string(fields[1]));
            if (fields[7].empty() || !IsPlainEntryIdentifier(fields[7]) || !IsPlainText(fields[7]))
                return refuse("a holder that is no archive of the folder: " + std::string(fields[7]));
            file.path = std::string(fields[1]);
            file.holder = std::string(fields[7]);
            // The folded path is the key, so "A.txt" after "a.txt" is refused. PlanFolder looks
            // files up by the same key and could not tell them apart.
            if (!paths.insert(CaseFolded(file.path)).second) return refuse("a path listed twice: " + file.path);
            list.folders.back().files.push_back(std::move(file));
            ++files;
        } else {
            return refuse("damaged line");
        }
        pos = end + 2;
    }
    // The only way to succeed is through the end line; a text that stops between two lines arrives
    // here.
    return refuse("cut short");
}

bool HasChanged(const FileState& before, const FileState& now) {
    // Any difference counts, also a time that went backwards, as when an older copy is put in
    // place.
    return before.size != now.size || before.writeTime != now.writeTime || before.changeTime != now.changeTime;
}

FolderPlan PlanFolder(const FolderList* before, std::string identifier, std::string source,
                      const std::vector<std::pair<std::string, FileState>>& now) {
    FolderPlan plan;
    plan.list.identifier = std::move(identifier);
    plan.list.source = std::move(source);
    // The map points into `before`, which must stay unchanged during the call. Without a base it
    // is empty, and every file is saved.
    std::unordered_map<std::string, const ListedFile*> listed;
    if (before)
        for (const ListedFile& file : before->files) listed.emplace(CaseFolded(file.path), &file);
    plan.list.files.reserve(now.size());
    for (const auto& [path, state] : now) {
        ListedFile file;
        file.path = path;
        file.state = state;
        auto found = listed.find(CaseFolded(path));
        if (found != listed.end() && !HasChanged(found->second->state, state)) {
            // The state stored above is the present one, so a file with only new attributes gets
            // them in the list while its data stays with the older holder.
            file.crc = found->second->crc;
            file.holder = found->second->holder;
        } else {
            file.holder = plan.list.identifier;
            // The file is not yet in the list, so the list's present size is the index it will
            // get. Its CRC stays 0 until the writer sets it.
            plan.saved.push_back(plan.list.files.size());
        }
        plan.list.files.push_back(std::move(file));
    }
    return plan;
}

}  // namespace bv
