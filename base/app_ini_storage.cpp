/*
 * Maps backslash paths onto sections and keys of an IniDocument that the caller owns and that must
 * outlive the storage. Single values go through PlaceOf, and the typed readers and writers build
 * on ReadString and WriteString, so quoting is handled in one place. Lists treat the whole path as
 * a section and store numbered lines in it.
 */
#include "base/app_ini_storage.h"

#include <algorithm>
#include <utility>

#include "base/ini_values.h"
#include "base/utf8.h"

namespace bv {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsQuoted(std::string_view text) { return text.size() >= 2 && text.front() == '"' && text.back() == '"'; }

// The INI reader drops blanks at the ends of a value; quotes keep them.
bool NeedsQuotes(std::string_view text) {
  // Text that already has quotes gets a second pair, since reading strips one: "a" is stored as
  // ""a"" and comes back as "a" with its quotes. A lone quote character is too short to count as
  // quoted and is stored as it is.
  return !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()) || IsQuoted(text));
}

std::string ItemKey(size_t index) { return "Item" + std::to_string(index); }

std::string Unquoted(std::string value) { return IsQuoted(value) ? value.substr(1, value.size() - 2) : value; }

// The number of a list line's key, as ItemKey writes it: "Item" (any case) and a decimal
// number without sign or leading zero.
std::optional<std::int32_t> ItemIndexOf(std::string_view key) {
  constexpr std::string_view kPrefix = "Item";
  if (key.size() <= kPrefix.size() || !EqualsIgnoreAsciiCase(key.substr(0, kPrefix.size()), kPrefix)) {
    return std::nullopt;
  }
  std::string_view digits = key.substr(kPrefix.size());
  // The length test above guarantees at least one character here. Refusing leading zeros keeps
  // Item01 from passing for Item1, while Item0 itself is accepted.
  if (digits.front() < '0' || digits.front() > '9' || (digits.front() == '0' && digits.size() > 1)) return std::nullopt;
  return ParseDecimalInt32(digits);
}

}  // namespace

AppIniStorage::Place AppIniStorage::PlaceOf(std::string_view path) const {
  // The last backslash splits the path, so A\B\C becomes section A\B and key C.
  size_t last = path.rfind('\\');
  if (last == std::string_view::npos) return {defaultSection_, std::string(path)};
  std::string section(path.substr(0, last));
  // A path such as \Name has an empty section part and falls back to the default section.
  if (section.empty()) section = defaultSection_;
  return {section, std::string(path.substr(last + 1))};
}

std::optional<std::string> AppIniStorage::ReadString(std::string_view path) const {
  Place place = PlaceOf(path);
  std::optional<std::string> value = document_.Get(place.section, place.key);
  if (value) *value = Unquoted(std::move(*value));
  return value;
}

std::optional<bool> AppIniStorage::ReadBool(std::string_view path) const {
  // Going through ReadString drops enclosing quotes first, so a quoted "TRUE" is parsed like a
  // bare one.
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
  // Only the lines the file holds are looked at, so a damaged count costs nothing. A line
  // missing from a hand-edited file is skipped rather than read as empty; of two lines with
  // the same number the first counts.
  std::vector<std::pair<std::int32_t, std::string>> numbered;
  // With Count=3 and the lines Item2, Item0, Item2 and Item7, the result is Item0 and then the
  // first Item2; Item7 is not below the count.
  for (const IniEntry& entry : document_.Entries(section)) {
    std::optional<std::int32_t> index = ItemIndexOf(entry.key);
    if (index && *index < *count) numbered.emplace_back(*index, Unquoted(entry.value));
  }
  // The sort must be stable: lines with equal numbers keep their file order, and the loop below
  // relies on that to keep the first.
  std::stable_sort(numbered.begin(), numbered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> result;
  result.reserve(numbered.size());
  for (size_t i = 0; i < numbered.size(); ++i) {
    // Only the text is moved out; the numbers stay intact for comparison with the next element.
    if (i == 0 || numbered[i].first != numbered[i - 1].first) result.push_back(std::move(numbered[i].second));
  }
  return result;
}

void AppIniStorage::WriteString(std::string_view path, std::string_view value) {
  Place place = PlaceOf(path);
  if (NeedsQuotes(value)) {
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted += '"';
    quoted += value;
    quoted += '"';
    document_.Set(place.section, place.key, quoted);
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
  // Erasing comes first, as Set alone would leave the higher-numbered items of a longer list in
  // the section.
  document_.EraseSection(section);
  document_.Set(section, "Count", std::to_string(lines.size()));
  // A second storage on the same document, with the list's section as its default. ItemKey has no
  // backslash, so each line lands in that section and gets the same quoting as a single value.
  AppIniStorage items(document_, section);
  for (size_t i = 0; i < lines.size(); ++i) items.WriteString(ItemKey(i), lines[i]);
}

}  // namespace bv
