// The settings file's values and lists: any file reads without walking to a count it claims,
// and a list written back reads as it was read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ansi_codec.h"
#include "base/app_ini_storage.h"
#include "base/file_text.h"
#include "base/ini_document.h"
#include "base/ini_values.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr const char* kListPaths[] = {"Main\\lbDirForSave.Items", "Main\\lbKeyForSave.Items"};
constexpr const char* kValuePaths[] = {"Main\\eNameForSave.Text", "Main\\PageControl.TabIndex",
                                       "Main\\cbUseCorbeille.Checked", "Main\\Left", "Loose"};

std::size_t EntriesOf(const bv::IniDocument& doc, std::string_view section) { return doc.Entries(section).size(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  bv::IniDocument doc = bv::IniDocument::FromText(bv::DecodeFileText(bytes, bv::Windows1252Codec()));
  bv::AppIniStorage storage(doc, "General");

  for (const char* path : kValuePaths) {
    (void)storage.ReadString(path);
    (void)storage.ReadBool(path);
    (void)storage.ReadInteger(path);
  }
  // Every section may be read as a list, as a hand-edited file may hold one anywhere.
  std::vector<std::string> sections;
  for (const auto& s : doc.Sections()) sections.push_back(s.name);
  for (const char* path : kListPaths) sections.push_back(path);

  for (const std::string& section : sections) {
    const auto lines = storage.ReadList(section);
    if (!lines) continue;
    const auto count = bv::ParseDecimalInt32(*doc.Get(section, "Count"));
    BV_FUZZ_CHECK(count && *count >= 0);
    BV_FUZZ_CHECK(lines->size() <= static_cast<std::size_t>(*count));
    BV_FUZZ_CHECK(lines->size() < EntriesOf(doc, section));  // "Count" is one of the entries

    // Written back, the list reads the same, in memory and from the written file.
    bv::IniDocument copy = doc;
    bv::AppIniStorage writer(copy, "General");
    writer.WriteList(section, *lines);
    BV_FUZZ_CHECK(writer.ReadList(section) == lines);
    bv::IniDocument reread = bv::IniDocument::FromText(copy.ToText());
    bv::AppIniStorage reader(reread, "General");
    BV_FUZZ_CHECK(reader.ReadList(section) == lines);
  }
  return 0;
}
