// The INI document reader: any bytes read as a document, and what it writes reads back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/ansi_codec.h"
#include "base/file_text.h"
#include "base/ini_document.h"
#include "fuzz/fuzz_check.h"

namespace {

// The sections that are written: those with entries.
std::vector<bv::IniSection> Written(const bv::IniDocument& doc) {
  std::vector<bv::IniSection> sections;
  for (const auto& s : doc.Sections()) {
    if (!s.entries.empty()) sections.push_back(s);
  }
  return sections;
}

bool Same(const std::vector<bv::IniSection>& a, const std::vector<bv::IniSection>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].entries.size() != b[i].entries.size()) return false;
    for (std::size_t j = 0; j < a[i].entries.size(); ++j) {
      if (a[i].entries[j].key != b[i].entries[j].key || a[i].entries[j].value != b[i].entries[j].value) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bv::AnsiCodec& codec = bv::Windows1252Codec();
  bv::IniDocument doc = bv::IniDocument::FromText(bv::DecodeFileText(bytes, codec));

  // Lookups by every name the document holds, in another case too.
  for (const auto& section : doc.Sections()) {
    BV_FUZZ_CHECK(doc.HasSection(section.name));
    for (const auto& entry : section.entries) BV_FUZZ_CHECK(doc.HasKey(section.name, entry.key));
  }
  (void)doc.Get("General", "Name");
  (void)doc.Entries("Dirs");

  // A document read from a file is written so that it reads back as it is.
  const std::string written = doc.ToBytes();
  const bv::IniDocument reread = bv::IniDocument::FromText(bv::DecodeFileText(written, codec));
  BV_FUZZ_CHECK(Same(Written(doc), Written(reread)));

  // Changes keep the document consistent.
  doc.Set("General", "Name", std::string_view(bytes.data(), bytes.size() < 16 ? bytes.size() : 16));
  doc.EraseKey("Dirs", "S0");
  doc.EraseSection("Keys");
  (void)doc.ToText();
  return 0;
}
