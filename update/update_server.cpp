/*
 * Works out the addresses and file names of the update check as plain text, without touching the
 * network or the disk, and compares versions.
 */
#include "update/update_server.h"

#include "base/ini_document.h"
#include "base/path_text.h"
#include "base/utf8.h"

namespace bv {

std::string DescriptorUrl(std::string_view serverBase) {
  while (!serverBase.empty() && serverBase.back() == '/') serverBase.remove_suffix(1);
  return std::string(serverBase) + std::string(kDescriptorPath);
}

std::string SignatureUrl(std::string_view serverBase) {
  return DescriptorUrl(serverBase) + std::string(kSignatureSuffix);
}

bool IsUpdateServerAddress(std::string_view address) {
  size_t scheme = StartsWithIgnoreAsciiCase(address, "https://") ? 8 : StartsWithIgnoreAsciiCase(address, "http://") ? 7 : 0;
  if (scheme == 0 || address.size() == scheme) return false;
  if (address[scheme] == '/') return false;  // no host
  for (char c : address) {
    // A "?" or "#" would push the descriptor path appended later out of the path part. The cast
    // keeps bytes above 127 from counting as negative and being refused as blanks.
    if (static_cast<unsigned char>(c) <= ' ' || c == '#' || c == '?') return false;
  }
  return true;
}

std::string UpdateServerFrom(const IniDocument& settings, std::string_view builtIn) {
  std::string named = settings.GetOr("General", "UpdateServer", "");
  return IsUpdateServerAddress(named) ? named : std::string(builtIn);
}

bool IsNewerVersion(const Version& offered, const Version& running) { return offered > running; }

std::string UpdaterPathFor(std::string_view workFolder, std::string_view programPath) {
  return std::string(workFolder) + ChangeFileExt(ExtractFileName(programPath), "_updater.exe");
}

std::string SettingsPathFor(std::string_view programPath) {
  return ChangeFileExt(programPath, ".ini");
}

}  // namespace bv
