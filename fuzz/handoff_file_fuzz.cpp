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

bool SameConf(const bv::TConf& a, const bv::TConf& b) {
  return a.ActualVer == b.ActualVer && a.NewVer == b.NewVer && a.FileToDown == b.FileToDown &&
         a.FileSize == b.FileSize && a.SizeKo == b.SizeKo && a.FileMD5 == b.FileMD5 && a.Author == b.Author &&
         a.Mail == b.Mail && a.WebPage == b.WebPage && a.OldFilePath == b.OldFilePath && a.Language == b.Language &&
         a.Skin == b.Skin;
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
  BV_FUZZ_CHECK(SameConf(conf, again));
  BV_FUZZ_CHECK(again.UpdateAtRun);
  return 0;
}
