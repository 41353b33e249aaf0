#pragma once
// The updater handoff file: written by the main program beside the updater it has
// just put on disk (same path, ".ini"), read once by the updater at start.
//
// One section "Main" with the keys, in this order: ActualVer, NewVer, FileToDown,
// FileSize, FileMD5, Author, Mail, WebPage, OldFilePath, Language, Skin, UpdateAtRun.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ansi_codec.h"
#include "update/update_descriptor.h"

namespace bv {

// The handoff values as the updater holds them.
struct TConf {
  std::string ActualVer;   // at most 15 characters
  std::string NewVer;      // at most 15 characters
  std::string FileToDown;  // "nothing" when absent
  std::int32_t FileSize = 0;
  std::string SizeKo;      // FileSize / 1024 in decimal (remainder dropped)
  std::string FileMD5;     // upper case; "XXXXXXX" when absent
  std::string Author;      // at most 50 characters
  std::string Mail;        // at most 100 characters
  std::string WebPage;
  std::string OldFilePath;  // "nothing" when absent
  std::string Language;     // lower case, at most 3 characters; "fra" when absent
  std::string Skin;
  bool UpdateAtRun = false;
};

// What the main program hands over.
struct HandoffValues {
  std::string ActualVer;      // the running program's version text
  UpdateDescriptor Offer;     // the seven descriptor values (its Notes are not used here)
  std::string OldFilePath;    // full path of the running main program
  std::string Language;       // "eng" when the program speaks English, else empty
  std::string Skin;           // skin file written for the updater, or empty
};

// The updater's path with ".ini" in place of its extension.
std::string HandoffFilePath(std::string_view updater_path);

// Writes the handoff file beside the updater. A file already there is read first and
// updated key by key (existing keys keep their place, new ones are appended to "Main").
// Fails, writing nothing, when Offer.FileSize is not a decimal 32-bit integer; fails
// when the file cannot be written.
bool WriteHandoffFile(std::string_view updater_path, const HandoffValues& values,
                      const AnsiCodec& codec = DefaultAnsiCodec());

// Reads the handoff file beside the updater. Never fails: a missing file, section or
// key gives the defaults; over-long short texts are cut; a FileSize that is not a
// number, or is negative, reads as 0.
TConf ReadConf(std::string_view updater_path, const AnsiCodec& codec = DefaultAnsiCodec());

}  // namespace bv
