/*
 * Judges whether a text is a plain web or mail address and builds the target for a mail link,
 * without trimming, decoding or correcting anything. IsWebAddress removes the scheme, checks the
 * characters of the rest, then passes the part before the path to IsHostAndPort. IsMailAddress
 * checks each side of the single at sign by itself. MailLinkTarget does not check its argument, so
 * that is left to the caller.
 */
#include "updater/logic/links.h"

#include "base/utf8.h"

namespace bv::updater {

namespace {

bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A host name, an IPv4 address, or a bracketed IPv6 address, with an optional port.
bool IsHostAndPort(std::string_view authority) {
    if (authority.empty()) return false;
    if (authority.find('@') != std::string_view::npos) return false;  // no user:password@
    std::string_view host = authority;
    size_t colon = authority.rfind(':');
    // The last colon may lie inside the brackets, so the port colon is set again here. For
    // "[::1]:80" close is 4, the inner text is "::1" and colon becomes 5, which leaves "80" as the
    // port.
    if (authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        for (char c : authority.substr(1, close - 1))
            if (!(IsAsciiLetterOrDigit(c) || c == ':' || c == '.')) return false;
        std::string_view rest = authority.substr(close + 1);
        if (rest.empty()) return true;
        if (rest.front() != ':') return false;
        colon = close + 1;
        host = {};
    } else if (colon != std::string_view::npos) {
        host = authority.substr(0, colon);
    }
    if (colon != std::string_view::npos) {
        std::string_view port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5) return false;
        for (char c : port)
            if (c < '0' || c > '9') return false;
    }
    if (authority.front() == '[') return true;
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    for (char c : host)
        if (!(IsAsciiLetterOrDigit(c) || c == '-' || c == '.')) return false;
    return true;
}

}  // namespace

bool IsWebAddress(std::string_view text) {
    std::string_view rest;
    if (StartsWithIgnoreAsciiCase(text, "http://")) rest = text.substr(7);
    else if (StartsWithIgnoreAsciiCase(text, "https://")) rest = text.substr(8);
    else return false;
    if (text.size() > 2048) return false;
    for (char c : rest) {
        // A plain char may be signed; the cast makes bytes from 128 up compare as large values, so
        // UTF-8 text is refused.
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 32 || u >= 127) return false;
        if (c == '"' || c == '<' || c == '>' || c == '\\' || c == '`' || c == '^' || c == '{' || c == '}' || c == '|')
            return false;
    }
    // Without a path, query or fragment, end is npos and substr takes the whole rest.
    size_t end = rest.find_first_of("/?#");
    return IsHostAndPort(rest.substr(0, end));
}

bool IsMailAddress(std::string_view text) {
    size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0 || text.find('@', at + 1) != std::string_view::npos) return false;
    std::string_view local = text.substr(0, at);
    std::string_view domain = text.substr(at + 1);
    for (char c : local)
        if (!(IsAsciiLetterOrDigit(c) || c == '.' || c == '_' || c == '+' || c == '-')) return false;
    if (local.front() == '.' || local.back() == '.') return false;
    size_t labels = 0;
    size_t start = 0;
    while (true) {
        size_t dot = domain.find('.', start);
        // An empty domain, a doubled dot and a dot at the end each give an empty label, which is
        // refused below.
        std::string_view label = domain.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (label.empty() || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!(IsAsciiLetterOrDigit(c) || c == '-')) return false;
        ++labels;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return labels >= 2;
}

std::string MailLinkTarget(std::string_view mail) {
    std::string target = "mailto://";
    target += mail;
    // The prefix takes 9 characters, which leaves 100 for the address.
    if (target.size() > 109) target.resize(109);
    return target;
}

}  // namespace bv::updater
