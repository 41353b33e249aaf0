#pragma once
// The two links of the details window come from the update server. The shell opens
// whatever it is given, a program path included, so only plain web and mail addresses
// are handed to it.
#include <string>
#include <string_view>

namespace bv::updater {

// An http or https address with a host name, made of printable ASCII without blanks,
// quotes or angle brackets.
bool IsWebAddress(std::string_view text);

// A plain mail address: local part of letters, digits and . _ + -, one "@", a domain of
// at least two dot-separated labels of letters, digits and hyphens. No "?" or other
// characters that would carry headers or a second address into the mail program.
bool IsMailAddress(std::string_view text);

// What the shell is asked to open for the mail link: "mailto://" and the address, at most
// 109 characters in all.
std::string MailLinkTarget(std::string_view mail);

}  // namespace bv::updater
