// The AES header and trailer of an archive entry: any extra field 0x9901 and any bytes for
// the salt, the password check, the data and the code, read by the check and by a restore
// with the password "secret". Every input is refused or read, never a crash, and nothing
// that fails its code is left on disk.
//   Input: one byte N (the field's length, taken mod 16), N bytes of field, two bytes of
//   declared size (little-endian), then the entry's data as it lies in the archive.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_folder.h"
#include "zip_engine.h"
#include "zip_verify.h"

namespace {

void Le16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Le32(std::string& s, std::uint32_t v) {
  Le16(s, v & 0xFFFF);
  Le16(s, v >> 16);
}

// One entry "f" of method 99 with the given field and data.
std::string Archive(std::string_view field, std::uint32_t size, std::string_view data) {
  std::string extra;
  Le16(extra, 0x9901);
  Le16(extra, static_cast<std::uint32_t>(field.size()));
  extra += field;
  auto common = [&](std::string& h) {
    Le16(h, 51); Le16(h, 1); Le16(h, 99); Le16(h, 0); Le16(h, 0x21);
    Le32(h, 0); Le32(h, static_cast<std::uint32_t>(data.size())); Le32(h, size);
    Le16(h, 1); Le16(h, static_cast<std::uint32_t>(extra.size()));
  };
  std::string body, directory, end;
  Le32(body, 0x04034b50);
  common(body);
  body += "f" + extra;
  body += data;
  Le32(directory, 0x02014b50);
  Le16(directory, 63);
  common(directory);
  Le16(directory, 0); Le16(directory, 0); Le16(directory, 0); Le32(directory, 0); Le32(directory, 0);
  directory += "f" + extra;
  Le32(end, 0x06054b50); Le16(end, 0); Le16(end, 0); Le16(end, 1); Le16(end, 1);
  Le32(end, static_cast<std::uint32_t>(directory.size())); Le32(end, static_cast<std::uint32_t>(body.size()));
  Le16(end, 0);
  return body + directory + end;
}

const std::string& OutFolder() {
  static const std::string out = [] {
    std::string path = bv::fuzz::ScratchFolder() + "out/";
    std::filesystem::create_directories(path);
    return path;
  }();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) return 0;
  std::size_t fieldSize = static_cast<unsigned char>(input[0]) % 16;
  if (input.size() < 1 + fieldSize + 2) return 0;
  std::string_view field = input.substr(1, fieldSize);
  std::uint32_t declared = static_cast<unsigned char>(input[1 + fieldSize]) |
                           (static_cast<std::uint32_t>(static_cast<unsigned char>(input[2 + fieldSize])) << 8);
  std::string_view entry = input.substr(3 + fieldSize);
  const std::string archive = bv::fuzz::WriteScratchFile("aes.zip", Archive(field, declared, entry));

  const bv::zip::ArchiveCheck check = bv::zip::VerifyArchive(archive, {}, {}, "secret");
  const bv::zip::ExtractResult result = bv::zip::ExtractAll(archive, OutFolder(), true, {}, "secret");
  BV_FUZZ_CHECK(result.ok);
  BV_FUZZ_CHECK(result.extracted + static_cast<int>(result.failed.size()) == 1);
  // Sound for the check exactly when restored, and a refused entry leaves no file.
  BV_FUZZ_CHECK(check.sound == (result.extracted == 1));
  BV_FUZZ_CHECK(std::filesystem::exists(OutFolder() + "f") == (result.extracted == 1));
  if (!check.sound) BV_FUZZ_CHECK(check.entry == "f" || check.fault == bv::zip::ArchiveFault::Unreadable);
  bv::fuzz::EmptyFolder(OutFolder());
  return 0;
}
