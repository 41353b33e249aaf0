/*
 * Holds an INI file as an ordered list of sections, each with an ordered list of entries, and
 * searches both from the front without regard to ASCII case. Open decodes the file's bytes and
 * hands the text to FromText. Edits then change memory only, until Commit checks the document,
 * builds the text with ToText, encodes it with the codec and replaces the file.
 */
#include "base/ini_document.h"

#include <algorithm>
#include <unordered_map>

#include "base/file_io.h"
#include "base/file_text.h"
#include "base/utf8.h"

namespace bv {
namespace {

std::string_view TrimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// A template so that Get can search a const list and Set or EraseKey a mutable one. Parsing
// doesn't merge repeated keys, so the first of them is the one found.
template <typename Entries>
auto FindEntry(Entries& entries, std::string_view key) {
  return std::find_if(entries.begin(), entries.end(),
                      [&](const IniEntry& e) { return EqualsIgnoreAsciiCase(e.key, key); });
}

}  // namespace

bool IsWritableKey(std::string_view key) {
  // An empty key passes: its line "=v" parses back to an empty key with the value "v".
  return !HasLineBreak(key) && key.find('=') == std::string_view::npos && TrimBlanks(key) == key &&
         (key.empty() || (key.front() != ';' && key.front() != '['));
}

IniDocument IniDocument::FromText(std::string_view text) {
  IniDocument doc;
  // Points into doc.sections_, which may move when a section is added. Each section line therefore
  // sets it again right after the push_back.
  IniSection* current = nullptr;
  // Sections by their lower-case name, so a file of many sections reads in linear time.
  std::unordered_map<std::string, std::size_t> sectionIndex;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    std::string_view line = TrimBlanks(text.substr(0, end));
    if (end == std::string_view::npos) {
      text = {};
    } else {
      // CR LF counts as one line break, and a lone CR or LF also ends a line.
      const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
      text.remove_prefix(end + (crlf ? 2 : 1));
    }
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      // "[ Main ] x" gives "Main": whatever follows the bracket is dropped. Without a closing
      // bracket the rest of the line is the name.
      const std::string_view name = TrimBlanks(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
      // The current size is the index a new section is about to get. For a name already seen,
      // try_emplace keeps the old index, so its entries join the earlier section.
      const auto [place, added] = sectionIndex.try_emplace(AsciiLower(name), doc.sections_.size());
      if (added) doc.sections_.push_back(IniSection{std::string(name), {}});
      current = &doc.sections_[place->second];
      continue;
    }
    // Only the first "=" splits the line: "a=b=c" is key "a" with value "b=c". A value may
    // therefore hold "=", a key may not.
    const std::size_t eq = line.find('=');
    if (!current || eq == std::string_view::npos) continue;
    current->entries.push_back({std::string(TrimBlanks(line.substr(0, eq))), std::string(TrimBlanks(line.substr(eq + 1)))});
  }
  return doc;
}

IniDocument IniDocument::Open(std::string path, const AnsiCodec& codec) {
  IniDocument doc;
  std::error_code error;
  if (FileExists(path)) {
    if (auto bytes = ReadWholeFile(path, &error)) {
      doc = FromText(DecodeFileText(*bytes, codec));
    } else {
      // Falls back to a general I/O error when the read gave no code, because an empty load_error_
      // would let Commit overwrite the unread file.
      doc.load_error_ = error ? error : std::make_error_code(std::errc::io_error);
    }
  }
  // Path and codec are set last because assigning the result of FromText replaces the whole
  // document, these two members included.
  doc.path_ = std::move(path);
  doc.codec_ = &codec;
  return doc;
}

// The pointer leads into sections_, so it must not be kept across adding or erasing a section.
IniSection* IniDocument::FindSection(std::string_view name) {
  for (auto& s : sections_) {
    if (EqualsIgnoreAsciiCase(s.name, name)) return &s;
  }
  return nullptr;
}

const IniSection* IniDocument::FindSection(std::string_view name) const {
  // The other overload only searches, which is what lets the const_cast share it.
  return const_cast<IniDocument*>(this)->FindSection(name);
}

void IniDocument::AddSection(std::string_view section) {
  if (!FindSection(section)) sections_.push_back({std::string(section), {}});
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  IniSection* s = FindSection(section);
  if (!s) s = &sections_.emplace_back(IniSection{std::string(section), {}});
  const auto it = FindEntry(s->entries, key);
  if (it != s->entries.end()) {
    // Only the value changes; the key keeps the spelling and place it already had.
    it->value = value;
  } else {
    s->entries.push_back({std::string(key), std::string(value)});
  }
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
  const IniSection* s = FindSection(section);
  if (!s) return std::nullopt;
  const auto it = FindEntry(s->entries, key);
  if (it == s->entries.end()) return std::nullopt;
  return it->value;
}

// The fallback stands in for a missing section or key only. A key with an empty value returns the
// empty string.
std::string IniDocument::GetOr(std::string_view section, std::string_view key, std::string_view fallback) const {
  auto value = Get(section, key);
  return value ? std::move(*value) : std::string(fallback);
}

bool IniDocument::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

bool IniDocument::HasKey(std::string_view section, std::string_view key) const { return Get(section, key).has_value(); }

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  for (const auto& s : sections_) names.push_back(s.name);
  return names;
}

// An unknown section gives an empty list, the same as one without entries; HasSection tells them
// apart.
std::vector<std::string> IniDocument::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  if (const IniSection* s = FindSection(section)) {
    for (const auto& e : s->entries) keys.push_back(e.key);
  }
  return keys;
}

std::vector<IniEntry> IniDocument::Entries(std::string_view section) const {
  const IniSection* s = FindSection(section);
  return s ? s->entries : std::vector<IniEntry>{};
}

bool IniDocument::EraseKey(std::string_view section, std::string_view key) {
  IniSection* s = FindSection(section);
  if (!s) return false;
  const auto it = FindEntry(s->entries, key);
  if (it == s->entries.end()) return false;
  s->entries.erase(it);
  return true;
}

bool IniDocument::EraseSection(std::string_view section) {
  const auto it = std::find_if(sections_.begin(), sections_.end(),
                               [&](const IniSection& s) { return EqualsIgnoreAsciiCase(s.name, section); });
  if (it == sections_.end()) return false;
  sections_.erase(it);
  return true;
}

std::string IniDocument::ToText() const {
  std::string text;
  for (const auto& s : sections_) {
    if (s.entries.empty()) continue;
    text += '[';
    text += s.name;
    text += "]\r\n";
    for (const auto& e : s.entries) {
      text += e.key;
      text += '=';
      text += e.value;
      text += "\r\n";
    }
    text += "\r\n";
  }
  return text;
}

std::string IniDocument::ToBytes() const { return EncodeFileText(ToText(), *codec_); }

bool IniDocument::IsWritable() const {
  // Anything that would read back differently is refused rather than written.
  for (const auto& s : sections_) {
    // A "]" would cut the name short on reading: "[a]b]" comes back as "a".
    if (HasLineBreak(s.name) || s.name.find(']') != std::string::npos) return false;
    for (const auto& e : s.entries) {
      if (!IsWritableKey(e.key) || HasLineBreak(e.value)) return false;
    }
  }
  return true;
}

std::error_code IniDocument::Commit() const {
  if (path_.empty()) return std::make_error_code(std::errc::invalid_argument);
  // Checked before anything is written, since after a failed load the document doesn't hold what
  // the file contains.
  if (load_error_) return load_error_;
  if (!IsWritable()) return std::make_error_code(std::errc::invalid_argument);
  return ReplaceFileContents(path_, ToBytes());
}

// Path, codec and load error stay, so a Commit after a failed load is still refused, and otherwise
// writes a document without sections.
void IniDocument::Discard() { sections_.clear(); }

}  // namespace bv
