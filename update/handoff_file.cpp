#include "update/handoff_file.h"

#include "base/ini_document.h"
#include "base/ini_values.h"
#include "base/path_text.h"
#include "base/utf8.h"

namespace bv {
namespace {

constexpr std::string_view kSection = "Main";

}  // namespace

std::string HandoffFilePath(std::string_view updater_path) { return ChangeFileExt(updater_path, ".ini"); }

bool WriteHandoffFile(std::string_view updater_path, const HandoffValues& v, const AnsiCodec& codec) {
  const auto size = ParseDecimalInt32(v.Offer.FileSize);
  if (!size) return false;
  IniDocument doc = IniDocument::Open(HandoffFilePath(updater_path), codec);
  doc.Set(kSection, "ActualVer", v.ActualVer);
  doc.Set(kSection, "NewVer", v.Offer.NewVer);
  doc.Set(kSection, "FileToDown", v.Offer.FileToDown);
  doc.Set(kSection, "FileSize", std::to_string(*size));
  doc.Set(kSection, "FileMD5", v.Offer.FileMD5);
  doc.Set(kSection, "Author", v.Offer.Author);
  doc.Set(kSection, "Mail", v.Offer.Mail);
  doc.Set(kSection, "WebPage", v.Offer.WebPage);
  doc.Set(kSection, "OldFilePath", v.OldFilePath);
  doc.Set(kSection, "Language", v.Language);
  doc.Set(kSection, "Skin", v.Skin);
  doc.Set(kSection, "UpdateAtRun", "1");
  return !doc.Commit();
}

TConf ReadConf(std::string_view updater_path, const AnsiCodec& codec) {
  const IniDocument doc = IniDocument::Open(HandoffFilePath(updater_path), codec);
  const auto text = [&](std::string_view key, std::string_view fallback) { return doc.GetOr(kSection, key, fallback); };
  TConf c;
  c.ActualVer = FirstCodePoints(text("ActualVer", ""), 15);
  c.NewVer = FirstCodePoints(text("NewVer", ""), 15);
  c.FileToDown = text("FileToDown", "nothing");
  const auto size = ParseDecimalInt32(text("FileSize", "0"));
  c.FileSize = size && *size > 0 ? *size : 0;  // a negative size would make no sense as a byte count
  c.SizeKo = std::to_string(c.FileSize / 1024);
  c.FileMD5 = AsciiUpper(text("FileMD5", "XXXXXXX"));
  c.Author = FirstCodePoints(text("Author", ""), 50);
  c.Mail = FirstCodePoints(text("Mail", ""), 100);
  c.WebPage = text("WebPage", "");
  c.OldFilePath = text("OldFilePath", "nothing");
  c.Language = FirstCodePoints(AsciiLower(text("Language", "fra")), 3);
  c.Skin = text("Skin", "");
  const auto update_at_run = ParseDecimalInt32(text("UpdateAtRun", "0"));
  c.UpdateAtRun = update_at_run && *update_at_run != 0;
  return c;
}

}  // namespace bv
