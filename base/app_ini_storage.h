#pragma once
// Values of an INI document addressed by path, the way the settings file stores them.
//
// A path is "Branch\Name" or "Branch\Sub\Name": everything before the last "\" is the
// section, the rest the key. A path without "\" goes to the default section.
// Booleans are read from TRUE, YES, Y and FALSE, NO, N (any case) and written TRUE or
// FALSE. A text that begins or ends with a blank, or is itself enclosed in double quotes,
// is written enclosed in double quotes, and one pair of enclosing quotes is dropped on
// reading, so every text reads back as it was written.
// A list of lines under a path is the section of that path with "Count" and "Item0",
// "Item1", ... in order. Reading takes the lines the section holds below the count, in
// number order; a count far beyond them (a damaged file) costs nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ini_document.h"

namespace bv {

class AppIniStorage {
 public:
  AppIniStorage(IniDocument& document, std::string defaultSection)
      : document_(document), defaultSection_(std::move(defaultSection)) {}

  // nullopt when the file has no such value (or, for the typed forms, no value of that type).
  std::optional<std::string> ReadString(std::string_view path) const;
  std::optional<bool> ReadBool(std::string_view path) const;
  std::optional<std::int32_t> ReadInteger(std::string_view path) const;
  std::optional<std::vector<std::string>> ReadList(std::string_view path) const;

  void WriteString(std::string_view path, std::string_view value);
  void WriteBool(std::string_view path, bool value);
  void WriteInteger(std::string_view path, std::int32_t value);
  // Replaces the whole list: lines of a longer earlier list do not remain.
  void WriteList(std::string_view path, const std::vector<std::string>& lines);

 private:
  struct Place {
    std::string section;
    std::string key;
  };
  Place PlaceOf(std::string_view path) const;

  IniDocument& document_;
  std::string defaultSection_;
};

}  // namespace bv
