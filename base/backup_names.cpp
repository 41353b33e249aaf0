#include "base/backup_names.h"

#include <cmath>

#include "base/ini_document.h"
#include "base/path_text.h"

namespace bv {
namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr std::int64_t kDaysFrom18991230To19700101 = 25569;

}  // namespace

double DaysSince18991230(const LocalDateTime& t) {
  const std::int64_t days = DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) +
                            kDaysFrom18991230To19700101;
  // Kept in memory as doubles so that x87 builds round like the others.
  volatile double fraction =
      static_cast<double>(t.hour * 3600000 + t.minute * 60000 + t.second * 1000 + t.millisecond) / 86400000.0;
  volatile double moment = static_cast<double>(days) + fraction;
  return moment;
}

std::int64_t BackupSetNumber(const LocalDateTime& t) {
  volatile double seconds = (DaysSince18991230(t) - static_cast<double>(kDaysFrom18991230To19700101)) * 86400.0;
  return static_cast<std::int64_t>(std::nearbyint(seconds));  // default rounding: halves to even
}

std::string BackupFolder(std::string_view destination_text) { return WithTrailingSeparator(destination_text); }

std::string BackupStem(std::string_view name, std::int64_t set_number) {
  return std::string(name) + "-" + std::to_string(set_number);
}

std::string EntryIdentifier(std::string_view stem, std::size_t position) {
  return std::string(stem) + std::to_string(position);
}

std::string IndexFilePath(std::string_view folder, std::string_view stem) {
  return std::string(folder) + std::string(stem) + ".ini";
}

std::string FolderArchivePath(std::string_view folder, std::string_view stem, std::size_t position) {
  return std::string(folder) + EntryIdentifier(stem, position) + ".zip";
}

std::string KeyExportPath(std::string_view folder, std::string_view stem, std::size_t position) {
  return std::string(folder) + EntryIdentifier(stem, position) + ".reg";
}

std::string ArchivePathOfEntry(std::string_view index_path, std::string_view identifier) {
  return ExtractFileDir(index_path) + std::string(identifier) + ".zip";
}

std::string ExportPathOfEntry(std::string_view index_path, std::string_view identifier) {
  return ExtractFileDir(index_path) + std::string(identifier) + ".reg";
}

std::string StemOfIndexFile(std::string_view index_path) { return ChangeFileExt(ExtractFileName(index_path), ""); }

bool IsDeviceName(std::string_view name) {
  // Windows reads the name up to its first dot, less the blanks before that dot (or the
  // trailing dots and blanks of a name without one).
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string lower;
  for (const char c : base) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"}) {
    if (lower == device) return true;
  }
  if (lower.size() < 4 || (lower.compare(0, 3, "com") != 0 && lower.compare(0, 3, "lpt") != 0)) return false;
  const std::string_view number = std::string_view(lower).substr(3);
  if (number.size() == 1) return number[0] >= '0' && number[0] <= '9';
  // The superscript digits, in UTF-8: U+00B9, U+00B2, U+00B3.
  return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

bool IsUsableBackupName(std::string_view name) {
  if (name.empty()) return false;  // a set without a name is never listed, so never restored
  if (IsDeviceName(name)) return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return IsWritableKey(BackupStem(name, 0));
}

}  // namespace bv
