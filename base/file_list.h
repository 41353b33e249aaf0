#pragma once
// A set's list of files: for each saved folder, every file present when the set was made, with
// what tells whether it changed since (size, last-write time, change time), its attributes, its
// CRC and the set whose archive holds its data. A set that saves only what changed since its base
// holds the data of its new and changed files; the list names, for every other file, the set of
// the chain that holds it. So the list alone is the state at its set: deleted and renamed files
// are known, and a listing or a restore of that state opens no older list. Portable.
//
// The text (UTF-8, CR LF):
//   [Brimvault file list 1]
//   folder <TAB> entry identifier <TAB> the saved folder as the index gives it
//   file <TAB> path <TAB> size <TAB> write time <TAB> change time <TAB> attributes <TAB> crc <TAB> holder
//   ...
//   end <TAB> number of file lines <TAB> CRC-32 of every byte before this line
// Paths are entry names below their folder ("/" between levels); times are Windows file times
// (100 ns since 1601, UTC) in decimal; the CRC is 8 hexadecimal digits; the holder is the entry
// identifier of the archive that holds the data, "<stem of its set><position>": the file
// "<holder>.zip" beside the list, under the path given (compared without regard to case: a name
// whose case alone changed keeps its data where it was).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bv {

// What the listing of a folder gives of a file, without opening it.
struct FileState {
    std::uint64_t size = 0;
    std::int64_t writeTime = 0;   // last write, Windows file time
    std::int64_t changeTime = 0;  // last change of data or attributes (not the creation time)
    std::uint32_t attributes = 0;
};

struct ListedFile {
    std::string path;  // below the saved folder, "/" between levels
    FileState state;
    std::uint32_t crc = 0;
    std::string holder;  // the entry identifier of the archive that holds the data
};

struct FolderList {
    std::string identifier;  // the entry identifier of this folder in the set's index
    std::string source;      // the saved folder
    std::vector<ListedFile> files;
};

struct FileList {
    std::vector<FolderList> folders;
};

std::string FileListText(const FileList& list);

// The list a text holds; nothing (with the reason in `error`) when it is damaged, cut short, or
// names a path that would leave its folder ("..", a drive, a separator at its start, an empty
// level), the same path twice in a folder (in any case), or a holder or identifier that is no
// plain name of the set's folder.
std::optional<FileList> ParseFileList(std::string_view text, std::string& error);

// A file has changed when its size, its last-write time or its change time differs: a tool that
// puts the write time back still moves the change time. Attributes alone do not make new data.
bool HasChanged(const FileState& before, const FileState& now);

// What a new set saves of one folder, from what its base listed (`before`, or none for a full
// set) and what the folder holds now (`now`: path and state, paths "/" between levels). Files
// new or changed are held by the new set's archive `identifier` (their CRC is the writer's to
// fill in); unchanged ones keep their base's holder and CRC. Paths compare as Windows compares
// names (base/case_folding.h).
struct FolderPlan {
    FolderList list;                 // the new set's list of the folder, in the order of `now`
    std::vector<std::size_t> saved;  // the files of `list` whose data the new set holds
};
FolderPlan PlanFolder(const FolderList* before, std::string identifier, std::string source,
                      const std::vector<std::pair<std::string, FileState>>& now);

}  // namespace bv
