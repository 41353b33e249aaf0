#include "update/update_server.h"

#include "base/ini_document.h"

namespace bv {

namespace {

// The file-name part of a path (after the last "\" or "/").
std::string_view FileNameOf(std::string_view path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// `path` without the extension of its file name.
std::string_view WithoutExtension(std::string_view path) {
  std::string_view name = FileNameOf(path);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return path;
  return path.substr(0, path.size() - (name.size() - dot));
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string DescriptorUrl(std::string_view serverBase) {
  while (!serverBase.empty() && serverBase.back() == '/') serverBase.remove_suffix(1);
  return std::string(serverBase) + std::string(kDescriptorPath);
}

std::string SignatureUrl(std::string_view serverBase) {
  return DescriptorUrl(serverBase) + std::string(kSignatureSuffix);
}

bool IsUpdateServerAddress(std::string_view address) {
  size_t scheme = StartsWithNoCase(address, "https://") ? 8 : StartsWithNoCase(address, "http://") ? 7 : 0;
  if (scheme == 0 || address.size() == scheme) return false;
  if (address[scheme] == '/') return false;  // no host
  for (char c : address) {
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
  return std::string(workFolder) + std::string(WithoutExtension(FileNameOf(programPath))) + "_updater.exe";
}

std::string SettingsPathFor(std::string_view programPath) {
  return std::string(WithoutExtension(programPath)) + ".ini";
}

}  // namespace bv
