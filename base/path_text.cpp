/*
 * Splits and joins path texts as text alone; one helper finds where the last component starts, and
 * the folder, name and extension cuts all rely on it.
 */
#include "base/path_text.h"

namespace bv {

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

std::string WithTrailingSeparator(std::string_view path) {
  std::string out(path);
  if (!out.empty() && !IsPathSeparator(out.back())) out += '\\';
  return out;
}

namespace {

std::size_t NameStart(std::string_view path) {
  // A colon also ends the folder part, so "C:x" splits into "C:" and "x".
  const std::size_t last = path.find_last_of("\\/:");
  return last == std::string_view::npos ? 0 : last + 1;
}

}  // namespace

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
  const std::size_t dot = path.rfind('.');
  // A dot in a folder name does not count: "a.b\c" with ".x" gives "a.b\c.x".
  std::string out(path.substr(0, dot != std::string_view::npos && dot >= NameStart(path) ? dot : path.size()));
  out += extension;
  return out;
}

std::string ExtractFileDir(std::string_view path) { return std::string(path.substr(0, NameStart(path))); }

std::string ExtractFileName(std::string_view path) { return std::string(path.substr(NameStart(path))); }

}  // namespace bv
