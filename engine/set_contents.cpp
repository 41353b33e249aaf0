#include "engine/set_contents.h"

#include <windows.h>

#include <cstdio>

#include "base/backup_names.h"
#include "base/file_io.h"
#include "base/ini_document.h"
#include "base/path_text.h"
#include "win/long_path.h"
#include "zip/file_system.h"

namespace bv {

SetFiles ReadSetFiles(const std::string& indexPath) {
    SetFiles set;
    set.backupFolder = WithTrailingSeparator(ExtractFileDir(indexPath));
    if (!FileExists(indexPath)) return set;
    set.indexFound = true;
    IniDocument index = IniDocument::Open(indexPath);
    for (const IniEntry& entry : index.Entries(kIndexSectionDirs))
        set.folders.push_back({entry.value, set.backupFolder + entry.key + ".zip"});
    for (const IniEntry& entry : index.Entries(kIndexSectionKeys))
        set.keys.push_back({entry.value, set.backupFolder + entry.key + ".reg"});
    return set;
}

bool ReadArchiveDirectory(const std::string& archivePath, zip::Directory& directory, std::string& error) {
    zip::File archive = zip::OpenForReading(archivePath, &error);
    if (!archive.isOpen()) return false;
    return zip::ReadDirectory(archive, directory, error);
}

std::string LocalTimeText(std::int64_t unixTime) {
    ULARGE_INTEGER ticks;
    ticks.QuadPart = std::uint64_t(unixTime + 11644473600LL) * 10000000ULL;
    FILETIME utc{ticks.LowPart, ticks.HighPart};
    SYSTEMTIME universal{}, local{};
    if (!FileTimeToSystemTime(&utc, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", local.wYear, local.wMonth, local.wDay, local.wHour,
                  local.wMinute, local.wSecond);
    return text;
}

bool FileSizeAndTime(const std::string& path, std::uint64_t& size, std::int64_t& unixTime) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(LongPathForm(path).c_str(), GetFileExInfoStandard, &data)) return false;
    size = (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    ULARGE_INTEGER ticks{};
    ticks.LowPart = data.ftLastWriteTime.dwLowDateTime;
    ticks.HighPart = data.ftLastWriteTime.dwHighDateTime;
    unixTime = std::int64_t(ticks.QuadPart / 10000000ULL) - 11644473600LL;
    return true;
}

}  // namespace bv
