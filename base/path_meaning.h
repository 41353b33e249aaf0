#pragma once
// What a Windows folder path means, worked out from its text alone: the absolute form that
// "C:\a\.\b\..\c.. ", "C:/a/c" and "\\?\C:\a\c" all stand for. Used to tell whether a restore
// destination is a drive root or holds the backup folder, whatever spelling it was given in.
// Portable: the volume mount point of a path is asked of the system elsewhere.
#include <optional>
#include <string>
#include <string_view>

namespace bv {

// The absolute form of `path`: "C:\a\b" (drive root "C:\"), "\\server\share\a" (share root
// "\\server\share\"). Separators become "\", "." levels go, ".." removes the level before it
// (never above the root), trailing dots and blanks of each level go (as Windows drops them),
// and the "\\?\", "\\?\UNC\" and "\\.\" prefixes are read through. No trailing "\" except at a
// root. Nullopt for what does not name one folder by itself: an empty text, a relative path
// (".", "..\x", "x\y"), a drive-relative one ("C:x", "C:") or one rooted on the current drive
// ("\x"), a share without its share name, and any text holding a character no path can hold.
std::optional<std::string> AbsoluteFolderMeaning(std::string_view path);

// The root part of an absolute form: "C:\" or "\\server\share\".
std::string RootOfMeaning(std::string_view absolute);

// True when the absolute form is a root ("C:\", "\\server\share\").
bool IsRootMeaning(std::string_view absolute);

// True when `inner` is `outer` or lies below it; both absolute forms, compared without
// regard to ASCII case, level by level ("C:\ab" is not inside "C:\a").
bool IsSameOrInsideMeaning(std::string_view inner, std::string_view outer);

}  // namespace bv
