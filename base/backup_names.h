#pragma once
// Names of the files of one backup set and the keys of its index file.
//
// A set in destination folder D with name N, numbered T, has the stem S = N + "-" + T.
// Its index file is D + S + ".ini"; the archive of the folder at list position i is
// D + S + i + ".zip"; the export of the key at list position j is D + S + j + ".reg".
// The entry identifier S + i (or S + j) is the key of the entry in the index file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/local_date_time.h"

namespace bv {

inline constexpr std::string_view kIndexSectionDirs = "Dirs";
inline constexpr std::string_view kIndexSectionKeys = "Keys";
inline constexpr std::string_view kIndexSectionGeneral = "General";
inline constexpr std::string_view kIndexKeyName = "Name";
inline constexpr std::string_view kIndexKeyDate = "Date";
// A set made with a file list says so in its General section ("FileList=1"); a set of only what
// changed keeps its name, date, base and entries in sections of its own, which a reader that
// knows only whole sets does not read: it finds no name and date there, and lists it as nothing.
inline constexpr std::string_view kIndexKeyFileList = "FileList";
inline constexpr std::string_view kIndexSectionIncremental = "Incremental";
inline constexpr std::string_view kIndexSectionIncrementalDirs = "Incremental.Dirs";
inline constexpr std::string_view kIndexSectionIncrementalKeys = "Incremental.Keys";
inline constexpr std::string_view kIndexKeyBase = "Base";

// The moment as a day count since 1899-12-30 plus the elapsed fraction of its day.
double DaysSince18991230(const LocalDateTime& moment);

// Set number T: seconds from 1970-01-01 00:00:00 to `moment`, both on the local clock:
// (days since 1899-12-30 - 25569) * 86400, rounded to nearest with halves to even.
std::int64_t BackupSetNumber(const LocalDateTime& moment);

// Destination folder D: the text with "\" appended unless it ends with a separator.
std::string BackupFolder(std::string_view destination_text);

std::string BackupStem(std::string_view name, std::int64_t set_number);
std::string EntryIdentifier(std::string_view stem, std::size_t position);

std::string IndexFilePath(std::string_view folder, std::string_view stem);
std::string FolderArchivePath(std::string_view folder, std::string_view stem, std::size_t position);
std::string KeyExportPath(std::string_view folder, std::string_view stem, std::size_t position);

// What readers rebuild from an index file path and an entry identifier.
std::string ArchivePathOfEntry(std::string_view index_path, std::string_view identifier);
std::string ExportPathOfEntry(std::string_view index_path, std::string_view identifier);
// The stem of a set as readers take it: the index file name without its extension.
std::string StemOfIndexFile(std::string_view index_path);

// True for a name Windows keeps for a device, whatever follows it: CON, PRN, AUX, NUL, COM0 to
// COM9, LPT0 to LPT9 (also with the superscript digits 1, 2 and 3), CONIN$ and CONOUT$, in any
// case, alone or before an extension, with trailing dots or blanks ("nul.x", "Com1 .txt",
// "CON."). A file so named opens the device instead.
bool IsDeviceName(std::string_view name);

// False for a backup name that cannot make a set that reads back: an empty one, one holding a
// character a file name cannot contain (\ / : * ? " < > | or a control character), a device
// name (IsDeviceName), or one that would change its index keys when read back ("=", a blank at
// either end, a leading ";" or "[").
bool IsUsableBackupName(std::string_view name);

}  // namespace bv
