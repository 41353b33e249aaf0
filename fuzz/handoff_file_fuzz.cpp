// The updater handoff file: any file beside the updater reads into TConf with its limits
// kept, and TConf written back by the main program's writer reads the same again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ansi_codec.h"
#include "base/utf8.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_folder.h"
#include "update/handoff_file.h"

namespace {

std::size_t CodePoints(const std::string& text) {
  // FirstCodePoints of the whole text at growing counts: the count at which it stops growing.
  std::size_t n = 0;
  while (bv::FirstCodePoints(text, n).size() < text.size()) ++n;
  return n;
}

// The INI reader drops blanks at the ends of a value, and a short text cut to its capacity
// may end in blanks: those are the only difference a second reading may show.
std::string Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

bool ReadsBackAs(const bv::TConf& first, const bv::TConf& again) {
  return Trimmed(first.ActualVer) == again.ActualVer && Trimmed(first.NewVer) == again.NewVer &&
         first.FileToDown == again.FileToDown && first.FileSize == again.FileSize && first.SizeKo == again.SizeKo &&
         first.FileMD5 == again.FileMD5 && Trimmed(first.Author) == again.Author &&
         Trimmed(first.Mail) == again.Mail && first.WebPage == again.WebPage &&
         first.OldFilePath == again.OldFilePath && Trimmed(first.Language) == again.Language &&
         first.Skin == again.Skin;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bv::AnsiCodec& codec = bv::Windows1252Codec();
  const std::string updater = bv::fuzz::ScratchFolder() + "Brimvault_updater.exe";
  bv::fuzz::WriteScratchFile("Brimvault_updater.ini", std::string_view(reinterpret_cast<const char*>(data), size));
  const bv::TConf conf = bv::ReadConf(updater, codec);

  BV_FUZZ_CHECK(CodePoints(conf.ActualVer) <= 15);
  BV_FUZZ_CHECK(CodePoints(conf.NewVer) <= 15);
  BV_FUZZ_CHECK(CodePoints(conf.Author) <= 50);
  BV_FUZZ_CHECK(CodePoints(conf.Mail) <= 100);
  BV_FUZZ_CHECK(CodePoints(conf.Language) <= 3);
  BV_FUZZ_CHECK(conf.FileSize >= 0);
  BV_FUZZ_CHECK(conf.SizeKo == std::to_string(conf.FileSize / 1024));
  BV_FUZZ_CHECK(conf.FileMD5 == bv::AsciiUpper(conf.FileMD5));
  BV_FUZZ_CHECK(conf.Language == bv::AsciiLower(conf.Language));

  // What was read, handed over again by the writer, reads back the same.
  const std::string second = bv::fuzz::ScratchFolder() + "second_updater.exe";
  bv::HandoffValues values;
  values.ActualVer = conf.ActualVer;
  values.Offer.NewVer = conf.NewVer;
  values.Offer.FileToDown = conf.FileToDown;
  values.Offer.FileSize = std::to_string(conf.FileSize);
  values.Offer.FileMD5 = conf.FileMD5;
  values.Offer.Author = conf.Author;
  values.Offer.Mail = conf.Mail;
  values.Offer.WebPage = conf.WebPage;
  values.OldFilePath = conf.OldFilePath;
  values.Language = conf.Language;
  values.Skin = conf.Skin;
  bv::fuzz::EmptyFolder(bv::fuzz::ScratchFolder());
  BV_FUZZ_CHECK(bv::WriteHandoffFile(second, values, codec));
  const bv::TConf again = bv::ReadConf(second, codec);
  BV_FUZZ_CHECK(ReadsBackAs(conf, again));
  BV_FUZZ_CHECK(again.UpdateAtRun);
  return 0;
}
