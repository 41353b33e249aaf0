#pragma once
// An INI file held in memory: read whole, changed, written whole.
//
// Written form: every line ends with CR LF; each section is "[name]", its lines
// "key=value" (no blanks around "="), then one empty line. Sections and keys keep the
// order in which they were read or first set; a section without entries is not written.
// The file is in the ANSI code page, or UTF-8 with a BOM when a value needs it.
//
// Reading rules: section and key names match without regard to ASCII case; blanks
// around names and values and at the ends of a line are dropped; a value is one line;
// lines before the first section, lines without "=" and lines starting with ";" are
// ignored; a repeated section continues the first one of that name.
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/ansi_codec.h"

namespace bv {

struct IniEntry {
  std::string key;
  std::string value;
};

struct IniSection {
  std::string name;
  std::vector<IniEntry> entries;
};

// False for a key that would read back as another one: it holds a line break or "=",
// begins or ends with a blank, or begins with ";" or "[".
bool IsWritableKey(std::string_view key);

class IniDocument {
 public:
  // An empty document bound to no file (Commit then fails).
  IniDocument() = default;

  // A document bound to `path`; an existing file is read into it first. A missing
  // file gives an empty document. A file that exists but cannot be read gives an
  // empty document with LoadError() set, and Commit refuses to overwrite that file.
  // `codec` (kept by reference, so it must outlive the document) reads and writes it.
  static IniDocument Open(std::string path, const AnsiCodec& codec = DefaultAnsiCodec());

  // A document parsed from UTF-8 text (no file).
  static IniDocument FromText(std::string_view text);

  const std::string& Path() const { return path_; }
  std::error_code LoadError() const { return load_error_; }

  // Sets a value: an existing key has its value replaced where it stands, a new key
  // is appended to its section, a new section is appended to the document.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // Adds an empty section now, to fix its place in the order of sections.
  void AddSection(std::string_view section);

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  std::string GetOr(std::string_view section, std::string_view key, std::string_view fallback) const;
  bool HasSection(std::string_view section) const;
  bool HasKey(std::string_view section, std::string_view key) const;

  // Names and entries in file order.
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> Keys(std::string_view section) const;
  std::vector<IniEntry> Entries(std::string_view section) const;
  const std::vector<IniSection>& Sections() const { return sections_; }

  bool EraseKey(std::string_view section, std::string_view key);
  bool EraseSection(std::string_view section);

  // The written form as UTF-8 text, and as the bytes that Commit writes.
  std::string ToText() const;
  std::string ToBytes() const;

  // Writes the whole document to Path(), replacing the file in one step. Fails without
  // touching the file when something would not read back as it is held (a line break
  // in a name or value, a key that IsWritableKey refuses), or when the load failed.
  std::error_code Commit() const;
  // Drops all content without writing.
  void Discard();

 private:
  IniSection* FindSection(std::string_view name);
  const IniSection* FindSection(std::string_view name) const;
  bool IsWritable() const;

  std::string path_;
  const AnsiCodec* codec_ = &DefaultAnsiCodec();
  std::error_code load_error_;
  std::vector<IniSection> sections_;
};

}  // namespace bv
