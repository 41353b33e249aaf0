/*
 * Turns the result of a backup or restore run into the text of the set's log and writes it out.
 * BackupLogLines and RestoreLogLines build plain lines without line ends, taking the reason for
 * each problem from ProblemText; WriteLog and AppendToLog then join them and put them on disk. The
 * wording comes from the string table, while the file count line and the restore switches are
 * fixed text. Both builders read the outcome and durations from the result, so these must be final
 * before the call, as RestoreSet does in its closing step.
 */
#include "engine/backup_log.h"

#include <windows.h>

#include "base/elapsed_time.h"
#include "base/file_io.h"
#include "base/logged_file_counts.h"
#include "base/path_text.h"
#include "engine/chain_msg.h"
#include "engine/engine_msg.h"
#include "engine/faults_msg.h"
#include "win/string_table.h"
#include "win/text.h"
#include "win/unique_handle.h"

namespace bv {

namespace {

// The three bytes of the UTF-8 byte-order mark. They belong only at the very start of a file, so
// WriteLog puts them before its text and AppendToLog does so only for an empty file.
constexpr char kBom[] = "\xEF\xBB\xBF";

std::string Duration(double seconds) {
    return ElapsedTimeText(std::chrono::milliseconds(static_cast<long long>(seconds * 1000 + 0.5)));
}

// Ends every line with CR LF, the last one included, so a section appended later starts on a line
// of its own. An empty string in the list becomes a blank line.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The problem that concerns an item line, if any.
const Problem* ProblemOf(const RunResult& result, const std::string& source) {
    // The first match wins, in the order the problems were added. Left-out files are passed over
    // because they do not explain why an item failed, and BackupLogLines gives them lines of their
    // own.
    for (const Problem& problem : result.problems)
        if (problem.item == source && problem.kind != Problem::Kind::FileLeftOut) return &problem;
    return nullptr;
}

// The patterns of a run, as listed, or the word for none.
std::string PatternsText(const std::vector<std::string>& patterns) {
    std::string text;
    for (const std::string& pattern : patterns) {
        if (!text.empty()) text += "  ";
        text += pattern;
    }
    return text.empty() ? LoadMsg(IDS_LOG_NO_EXCLUSION) : text;
}

}  // namespace

// Only a dot after the last separator starts an extension. "D:\b\set.ini" gives "D:\b\set.log",
// but in "D:\b.old\set" the last hit is the backslash, so nothing is cut and the result is
// "D:\b.old\set.log".
std::string LogPathOf(const std::string& indexPath) {
    std::string path = indexPath;
    size_t dot = path.find_last_of(".\\/");
    if (dot != std::string::npos && path[dot] == '.') path.erase(dot);
    return path + ".log";
}

// What the detail holds depends on the kind: a number or path to fit into a message, or a whole
// sentence shown as it is. Kinds without a case here, such as PrivilegeFailed, show their detail
// alone, so whoever adds such a problem must put readable text there.
std::string ProblemText(const Problem& problem) {
    using K = Problem::Kind;
    switch (problem.kind) {
    case K::FolderMissing: return LoadMsg(IDS_REASON_FOLDER_MISSING);
    case K::KeyMissing: return LoadMsg(IDS_REASON_KEY_MISSING);
    case K::FolderEmpty: return LoadMsg(IDS_REASON_EMPTY);
    case K::FolderSkipped:
        // The limit as the user raised it; the default one keeps its own words.
        return problem.detail.empty() || problem.detail == std::to_string(kFileLimit)
                   ? LoadMsg(IDS_REASON_SKIPPED)
                   : FormatMsg(LoadMsg(IDS_REASON_SKIPPED_OVER), {problem.detail});
    case K::FileLeftOut: return problem.detail.empty() ? LoadMsg(IDS_REASON_UNREADABLE) : problem.detail;
    case K::DiskFull: return LoadMsg(IDS_REASON_DISK_FULL);
    case K::ExportFailed: return FormatMsg(LoadMsg(IDS_REASON_EXPORT_FAILED), {problem.detail});
    case K::ArchiveFailed:
    case K::IndexFailed:
    case K::DestinationFailed: return FormatMsg(LoadMsg(IDS_REASON_WRITE_FAILED), {problem.detail});
    case K::IndexMissing: return LoadMsg(IDS_REASON_INDEX_MISSING);
    case K::NotRemoved: return LoadMsg(IDS_REASON_NOT_REMOVED);
    case K::ExtractErrors: return LoadMsg(IDS_REASON_EXTRACT_ERRORS);
    case K::FolderNotMade: return FormatMsg(LoadMsg(IDS_REASON_FOLDER_NOT_MADE), {problem.detail});
    case K::FileSkipped: return LoadMsg(IDS_REASON_CANNOT_OVERWRITE);
    case K::KeyImportFailed: return FormatMsg(LoadMsg(IDS_REASON_EXPORT_FAILED), {problem.detail});
    case K::ToolNotStarted: return problem.detail.empty() ? LoadMsg(IDS_REASON_TOOL_NOT_STARTED) : problem.detail;
    case K::FileUnsound:
    case K::IndexUnsound:
    case K::PatternRefused: return problem.detail;
    case K::AllFilesExist: return LoadMsg(IDS_REASON_ALL_FILES_EXIST);
    case K::EmptiedForGood: return LoadMsg(IDS_REASON_EMPTIED_FOR_GOOD);
    case K::ExportUnsound:
        return problem.detail.empty() ? LoadMsg(IDS_REASON_EXPORT_UNSOUND)
                                      : FormatMsg(LoadMsg(IDS_REASON_FOREIGN_KEY), {problem.detail});
    // The item is worked into this text when there is one, which is why both log builders print an
    // unexpected problem without naming its item again.
    case K::Unexpected:
        return problem.item.empty() ? FormatMsg(LoadMsg(IDS_REASON_UNEXPECTED_NO_STEP), {problem.detail})
                                    : FormatMsg(LoadMsg(IDS_REASON_UNEXPECTED), {problem.item, problem.detail});
    default: return problem.detail;
    }
}

std::vector<std::string> BackupLogLines(const BackupRequest& request, const RunResult& result,
                                        const std::string& when) {
    std::vector<std::string> lines;
    lines.push_back(FormatMsg(LoadMsg(IDS_LOG_TITLE), {request.name}));
    lines.push_back(FormatMsg(LoadMsg(IDS_LOG_WHEN), {when}));
    lines.push_back(FormatMsg(LoadMsg(IDS_LOG_VERSION), {request.programVersion}));
    lines.push_back(FormatMsg(LoadMsg(IDS_LOG_SETTINGS), {request.settingsSource}));
    lines.push_back(FormatMsg(LoadMsg(IDS_LOG_DESTINATION), {request.destination}));
    lines.push_back(FormatMsg(LoadMsg(IDS_LOG_LEVEL), {std::to_string(request.level)}));
    lines.push_back(FormatMsg(LoadMsg(IDS_LOG_EXCLUSIONS), {PatternsText(request.exclusions)}));
    if (!result.setKind.empty()) lines.push_back(LoadMsg(IDS_LOG_SET_KIND) + result.setKind);
    lines.emplace_back();

    // These totals take in saved items only. The total line sets the saved count against the
    // number of all items, so two saved out of three shows as 2 and 3.
    int saved = 0;
    long long files = 0;
    std::uint64_t before = 0, after = 0;
    for (const ItemReport& item : result.items) {
        const bool folder = item.kind == ItemReport::Kind::Folder;
        if (item.saved) {
            ++saved;
            files += item.files;
            before += item.bytesBefore;
            after += item.bytesAfter;
            if (folder) {
                lines.push_back(FormatMsg(LoadMsg(IDS_LOG_FOLDER_SAVED),
                                          {item.source, std::to_string(item.files), std::to_string(item.bytesBefore),
                                           std::to_string(item.bytesAfter), Duration(item.seconds)}));
                // The count a check or a restore compares with, in a form no language changes.
                if (!item.file.empty()) lines.push_back(FileCountLine(ExtractFileName(item.file), item.files));
            } else
                lines.push_back(FormatMsg(LoadMsg(IDS_LOG_KEY_SAVED),
                                          {item.source, std::to_string(item.bytesAfter), Duration(item.seconds)}));
        } else {
            // The reason is looked up by the item's source text. When no problem names that
            // source, the line is still written, with an empty reason.
            const Problem* problem = ProblemOf(result, item.source);
            std::string why = problem ? ProblemText(*problem) : std::string();
            lines.push_back(FormatMsg(LoadMsg(folder ? IDS_LOG_FOLDER_NOT_SAVED : IDS_LOG_KEY_NOT_SAVED), {item.source, why}));
        }
        // Written for saved and unsaved items alike, directly under the item's own line.
        for (const ExclusionCount& count : item.excluded)
            lines.push_back(FormatMsg(LoadMsg(IDS_LOG_EXCLUDED), {count.pattern, std::to_string(count.files),
                                                                 std::to_string(count.folders), std::to_string(count.bytes)}));
    }
    // A second pass for problems that need a line of their own: files left out, and trouble with
    // the privilege, the tool or an unexpected error. The reason an item was not saved already
    // stands on its line above.
    for (const Problem& problem : result.problems) {
        if (problem.kind == Problem::Kind::FileLeftOut)
            lines.push_back(FormatMsg(LoadMsg(IDS_LOG_FILE_LEFT_OUT), {problem.item, ProblemText(problem)}));
        else if (problem.kind == Problem::Kind::PrivilegeFailed || problem.kind == Problem::Kind::ToolNotStarted ||
                 problem.kind == Problem::Kind::Unexpected)
            lines.push_back(FormatMsg(LoadMsg(IDS_LOG_PROBLEM), {ProblemText(problem)}));
    }
    // What the run says that went as asked (a folder saved whole in a set of only what changed).
    for (const Problem& note : result.notes) lines.push_back(note.item + " : " + ProblemText(note));
    lines.emplace_back();
    lines.push_back(FormatMsg(LoadMsg(IDS_LOG_TOTAL),
                              {std::to_string(saved), std::to_string(result.items.size()), std::to_string(files),
                               std::to_string(before), std::to_string(after), Duration(result.seconds)}));
    if (request.verify) lines.push_back(FormatMsg(LoadMsg(IDS_LOG_VERIFY_TIME), {Duration(result.verifySeconds)}));
    lines.push_back(FormatMsg(LoadMsg(IDS_LOG_EXIT_CODE), {std::to_string(int(result.outcome))}));
    return lines;
}

std::vector<std::string> RestoreLogLines(const RestoreRequest& request, const RunResult& result,
                                         const std::string& when) {
    std::string options;
    const RestoreOptions& o = request.options;
    // Lists the switches that are on, with one space between them: cleaning folders and
    // overwriting keys gives "/cleandirs /overwritekeys". With none on, the text stays empty and a
    // word from the string table replaces it below.
    for (auto [on, name] : {std::pair{o.cleanFolders, "/cleandirs"}, std::pair{o.overwriteFiles, "/overwritefiles"},
                            std::pair{o.cleanKeys, "/cleankeys"}, std::pair{o.overwriteKeys, "/overwritekeys"}})
        if (on) options += (options.empty() ? "" : " ") + std::string(name);
    std::vector<std::string> lines;
    // The blank line sets this section apart from what the log already holds.
    lines.emplace_back();
    lines.push_back(FormatMsg(LoadMsg(IDS_LOG_RESTORE_TITLE), {when}));
    lines.push_back(FormatMsg(LoadMsg(IDS_LOG_VERSION), {request.programVersion}));
    lines.push_back(FormatMsg(LoadMsg(IDS_LOG_RESTORE_OPTIONS), {options.empty() ? LoadMsg(IDS_LOG_RESTORE_NO_OPTION) : options}));
    // Notes come before problems, and both lists share one form of line.
    for (const auto* list : {&result.notes, &result.problems})
        for (const Problem& problem : *list)
            lines.push_back(problem.kind == Problem::Kind::Unexpected
                                ? FormatMsg(LoadMsg(IDS_LOG_PROBLEM), {ProblemText(problem)})
                                : FormatMsg(LoadMsg(IDS_LOG_RESTORE_ITEM), {problem.item, ProblemText(problem)}));
    lines.push_back(FormatMsg(LoadMsg(IDS_LOG_RESTORE_DURATION), {Duration(result.seconds)}));
    lines.push_back(FormatMsg(LoadMsg(IDS_LOG_EXIT_CODE), {std::to_string(int(result.outcome))}));
    return lines;
}

std::error_code WriteLog(const std::string& path, const std::vector<std::string>& lines) {
    return ReplaceFileContents(path, kBom + Joined(lines));
}

std::error_code AppendToLog(const std::string& path, const std::vector<std::string>& lines) {
    // With append access alone, every write lands at the end of the file, so earlier sections
    // cannot be overwritten. Others may read the log meanwhile but not write to it. OPEN_ALWAYS
    // creates a missing file, though RestoreSet calls this only when the log exists.
    UniqueFile file(CreateFileW(Widen(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::error_code(int(GetLastError()), std::system_category());
    LARGE_INTEGER size{};
    GetFileSizeEx(file.get(), &size);
    std::string bytes = (size.QuadPart == 0 ? std::string(kBom) : std::string()) + Joined(lines);
    DWORD written = 0;
    // The section goes out in a single write, and success is reported only once the flush has
    // succeeded too. The empty error code returned then tests as false, so callers read
    // "!AppendToLog(...)" as success.
    if (!WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) || written != bytes.size() ||
        !FlushFileBuffers(file.get()))
        return std::error_code(int(GetLastError()), std::system_category());
    return {};
}

}  // namespace bv
