// The update descriptor as fetched from the server: any body parses or is refused, and the
// version texts it offers parse or are refused, without reading past the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/ansi_codec.h"
#include "fuzz/fuzz_check.h"
#include "update/update_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto descriptor = bv::ParseUpdateDescriptor(body, bv::Windows1252Codec());
  const auto items = bv::CutItems(body, '#');
  if (descriptor) {
    for (const std::string* value : {&descriptor->NewVer, &descriptor->FileToDown, &descriptor->FileSize,
                                     &descriptor->FileMD5, &descriptor->Author, &descriptor->Mail,
                                     &descriptor->WebPage}) {
      // Values are single items: no separator, no blank, no NUL.
      for (const char c : *value) BV_FUZZ_CHECK(static_cast<unsigned char>(c) > 32);
      BV_FUZZ_CHECK(value->find('#') == std::string::npos);
    }
    (void)bv::ParseVersion(descriptor->NewVer);
  }
  (void)bv::ParseVersion(body);
  // The item rule never makes more items than the text has characters, plus the final empty one.
  BV_FUZZ_CHECK(items.size() <= body.size() + 1);
  return 0;
}
