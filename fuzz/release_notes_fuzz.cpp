// The release notes file: any file beside the updater reads as lines, and any notes text
// written by the main program reads back exactly (plus the closing CR LF).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ansi_codec.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_folder.h"
#include "update/release_notes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bv::AnsiCodec& codec = bv::Windows1252Codec();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string updater = bv::fuzz::ScratchFolder() + "Brimvault_updater.exe";

  // The input as a file found beside the updater.
  bv::fuzz::WriteScratchFile("Brimvault_updater.diz", bytes);
  const auto lines = bv::ReadReleaseNotes(updater, codec);
  BV_FUZZ_CHECK(lines.has_value());
  for (const bv::NoteLine& line : *lines) BV_FUZZ_CHECK(line.Text.find_first_of("\r\n") == std::string::npos);

  // The input as notes text taken from a descriptor: written, then read as the same lines.
  BV_FUZZ_CHECK(bv::WriteReleaseNotes(updater, bytes, codec));
  const auto back = bv::ReadReleaseNotes(updater, codec);
  BV_FUZZ_CHECK(back == bv::SplitReleaseNotes(std::string(bytes) + "\r\n"));
  return 0;
}
