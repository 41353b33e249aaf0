// The registry export check: any bytes, checked for a key path given by the input's first line;
// a sound export names no bad line and no foreign key, and the check gives the same answer twice.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/ansi_codec.h"
#include "base/reg_export_check.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\n');
  const std::string_view key = cut == std::string_view::npos ? std::string_view("HKCU\\Software\\Bv") : input.substr(0, cut);
  const std::string_view bytes = cut == std::string_view::npos ? input : input.substr(cut + 1);
  const bv::AnsiCodec& codec = bv::Windows1252Codec();

  bv::RegExportCheck check = bv::CheckRegExport(bytes, key, codec);
  if (check.sound) BV_FUZZ_CHECK(check.badLine.empty() && check.offendingKey.empty());
  bv::RegExportCheck again = bv::CheckRegExport(bytes, key, codec);
  BV_FUZZ_CHECK(again.sound == check.sound && again.badLine == check.badLine && again.offendingKey == check.offendingKey);
  return 0;
}
