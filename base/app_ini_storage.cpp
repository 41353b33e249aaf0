#include "base/app_ini_storage.h"

#include "base/ini_values.h"

namespace bv {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsQuoted(std::string_view text) { return text.size() >= 2 && text.front() == '"' && text.back() == '"'; }

// The INI reader drops blanks at the ends of a value; quotes keep them.
bool NeedsQuotes(std::string_view text) {
  return !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()) || IsQuoted(text));
}

std::string ItemKey(size_t index) { return "Item" + std::to_string(index); }

}  // namespace

AppIniStorage::Place AppIniStorage::PlaceOf(std::string_view path) const {
  size_t last = path.rfind('\\');
  if (last == std::string_view::npos) return {defaultSection_, std::string(path)};
  std::string section(path.substr(0, last));
  if (section.empty()) section = defaultSection_;
  return {section, std::string(path.substr(last + 1))};
}

std::optional<std::string> AppIniStorage::ReadString(std::string_view path) const {
  Place place = PlaceOf(path);
  std::optional<std::string> value = document_.Get(place.section, place.key);
  if (value && IsQuoted(*value)) *value = value->substr(1, value->size() - 2);
  return value;
}

std::optional<bool> AppIniStorage::ReadBool(std::string_view path) const {
  std::optional<std::string> text = ReadString(path);
  if (!text) return std::nullopt;
  return ParseIniBool(*text);
}

std::optional<std::int32_t> AppIniStorage::ReadInteger(std::string_view path) const {
  std::optional<std::string> text = ReadString(path);
  if (!text) return std::nullopt;
  return ParseDecimalInt32(*text);
}

std::optional<std::vector<std::string>> AppIniStorage::ReadList(std::string_view path) const {
  std::string section(path);
  std::optional<std::string> countText = document_.Get(section, "Count");
  if (!countText) return std::nullopt;
  std::optional<std::int32_t> count = ParseDecimalInt32(*countText);
  if (!count || *count < 0) return std::nullopt;
  AppIniStorage lines(document_, section);
  std::vector<std::string> result;
  for (std::int32_t i = 0; i < *count; ++i) {
    // A line missing from a hand-edited file is skipped rather than read as empty.
    if (std::optional<std::string> line = lines.ReadString(ItemKey(size_t(i)))) result.push_back(std::move(*line));
  }
  return result;
}

void AppIniStorage::WriteString(std::string_view path, std::string_view value) {
  Place place = PlaceOf(path);
  if (NeedsQuotes(value)) {
    document_.Set(place.section, place.key, "\"" + std::string(value) + "\"");
  } else {
    document_.Set(place.section, place.key, value);
  }
}

void AppIniStorage::WriteBool(std::string_view path, bool value) { WriteString(path, IniBoolText(value)); }

void AppIniStorage::WriteInteger(std::string_view path, std::int32_t value) {
  WriteString(path, std::to_string(value));
}

void AppIniStorage::WriteList(std::string_view path, const std::vector<std::string>& lines) {
  std::string section(path);
  document_.EraseSection(section);
  document_.Set(section, "Count", std::to_string(lines.size()));
  AppIniStorage items(document_, section);
  for (size_t i = 0; i < lines.size(); ++i) items.WriteString(ItemKey(i), lines[i]);
}

}  // namespace bv
