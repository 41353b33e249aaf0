/*
 * Thin layer over OpenSet and ReadArchive: it copies the fields callers need out of their results
 * and leaves the rest, such as entry identifiers, behind. The two time functions at the end
 * convert in opposite directions between Unix seconds and Windows file times. The cached time zone
 * is the one piece of state kept between calls.
 */
#include "engine/set_contents.h"

#include <windows.h>

#include <cstdio>

#include "engine/set_model.h"
#include "win/long_path.h"

namespace bv {

SetFiles ReadSetFiles(const std::string& indexPath) {
    const Set read = OpenSet(indexPath, false);
    SetFiles set;
    set.backupFolder = read.summary.folder;
    // An unsound index still counts as found: the fault then tells why both lists stay empty,
    // since OpenSet stops before filling them.
    set.indexFound = read.verdict != SetIndex::Verdict::Missing;
    set.fault = read.fault;
    set.incremental = read.summary.kind == SetIndex::Kind::Incremental;
    for (const SetFolder& folder : read.folders) set.folders.push_back({folder.source, folder.archivePath});
    for (const SetKey& key : read.keys) set.keys.push_back({key.keyPath, key.exportPath});
    return set;
}

bool ReadArchiveDirectory(const std::string& archivePath, zip::Directory& directory, std::string& error) {
    ArchiveReading reading = ReadArchive(archivePath);
    directory = std::move(reading.directory);
    error = reading.fault;
    return reading.read;
}

std::string LocalTimeText(std::int64_t unixTime) {
    ULARGE_INTEGER ticks;
    // File times count 100 ns ticks from 1601, so the seconds between 1601 and 1970 are added
    // first: unixTime 0 becomes 116444736000000000 ticks.
    ticks.QuadPart = std::uint64_t(unixTime + 11644473600LL) * 10000000ULL;
    FILETIME utc{ticks.LowPart, ticks.HighPart};
    SYSTEMTIME universal{}, local{};
    // The zone is asked once: each asking reads the zone's rules again (a file read under Wine).
    static const TIME_ZONE_INFORMATION zone = [] {
        TIME_ZONE_INFORMATION info{};
        GetTimeZoneInformation(&info);
        return info;
    }();
    if (!FileTimeToSystemTime(&utc, &universal) || !SystemTimeToTzSpecificLocalTime(&zone, &universal, &local))
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", local.wYear, local.wMonth, local.wDay, local.wHour,
                  local.wMinute, local.wSecond);
    return text;
}

bool FileSizeAndTime(const std::string& path, std::uint64_t& size, std::int64_t& unixTime) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(LongPathForm(path).c_str(), GetFileExInfoStandard, &data)) return false;
    // Widened before the shift, which a 32-bit value could not take: high 1 and low 0 give
    // 4294967296 bytes.
    size = (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    ULARGE_INTEGER ticks{};
    ticks.LowPart = data.ftLastWriteTime.dwLowDateTime;
    ticks.HighPart = data.ftLastWriteTime.dwHighDateTime;
    unixTime = std::int64_t(ticks.QuadPart / 10000000ULL) - 11644473600LL;
    return true;
}

}  // namespace bv
