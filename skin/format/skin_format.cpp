/*
 * Turns the text of a skin file into a Skin and back, and does the colour arithmetic for contrast
 * and blending. Reading and writing both run over the table that ColourSlots builds, so they share
 * one set of key names and one order. ParseSkin writes each colour through that table into a local
 * Skin and returns at the first error, without a skin. Nothing is kept between calls.
 */
#include "skin/format/skin_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

namespace bv::skin {

namespace {

// Compared with the whole first line, so another version number is refused as well.
constexpr std::string_view kMagic = "BrimvaultSkin 1";

// Points into one particular Skin, which must stay in place for as long as the slot is used.
struct Slot {
    std::string_view key;
    Rgb* colour;
};

// Every colour of a skin under its key, in the order the file lists them.
std::vector<Slot> ColourSlots(Skin& s) {
    // A colour member left out of this table would be neither read nor written, nor reported as
    // missing.
    return {
        {"window.top", &s.window.top}, {"window.bottom", &s.window.bottom},
        {"window.text", &s.windowText},
        {"page.top", &s.page.top}, {"page.bottom", &s.page.bottom}, {"page.text", &s.pageText},
        {"tab.top", &s.tab.top}, {"tab.bottom", &s.tab.bottom}, {"tab.text", &s.tabText},
        {"tab.active.top", &s.tabActive.top}, {"tab.active.bottom", &s.tabActive.bottom},
        {"tab.active.text", &s.tabActiveText}, {"tab.border", &s.tabBorder},
        {"group.border", &s.groupBorder}, {"group.text", &s.groupText},
        {"button.top", &s.button.top}, {"button.bottom", &s.button.bottom},
        {"button.hot.top", &s.buttonHot.top}, {"button.hot.bottom", &s.buttonHot.bottom},
        {"button.pressed.top", &s.buttonPressed.top}, {"button.pressed.bottom", &s.buttonPressed.bottom},
        {"button.border", &s.buttonBorder}, {"button.text", &s.buttonText},
        {"check.box", &s.checkBox}, {"check.border", &s.checkBorder}, {"check.mark", &s.checkMark},
        {"field", &s.field}, {"field.text", &s.fieldText}, {"field.border", &s.fieldBorder},
        {"selection", &s.selection}, {"selection.text", &s.selectionText},
        {"progress.track", &s.progressTrack},
        {"progress.top", &s.progressBar.top}, {"progress.bottom", &s.progressBar.bottom},
        {"panel.top", &s.panel.top}, {"panel.bottom", &s.panel.bottom},
        {"panel.border", &s.panelBorder}, {"panel.text", &s.panelText},
        {"menu", &s.menu}, {"menu.text", &s.menuText}, {"menu.border", &s.menuBorder},
        {"link", &s.link}, {"link.hot", &s.linkHot},
        {"disabled.text", &s.disabledText},
    };
}

// Counting '\r' as a blank lets files with CRLF and with LF line ends parse alike. The result is a
// view into the same text.
std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Needs exactly seven characters. "#A9DB93" gives 10 * 16 + 9 = 169, 13 * 16 + 11 = 219 and 9 * 16
// + 3 = 147.
std::optional<Rgb> ParseColour(std::string_view v) {
    if (v.size() != 7 || v[0] != '#') return std::nullopt;
    int d[6];
    for (int i = 0; i < 6; ++i) {
        d[i] = HexDigit(v[i + 1]);
        if (d[i] < 0) return std::nullopt;
    }
    return Rgb{static_cast<std::uint8_t>(d[0] * 16 + d[1]), static_cast<std::uint8_t>(d[2] * 16 + d[3]),
               static_cast<std::uint8_t>(d[4] * 16 + d[5])};
}

std::optional<Texture> ParseTexture(std::string_view v) {
    if (v == "none") return Texture::None;
    if (v == "brushed") return Texture::Brushed;
    if (v == "glass") return Texture::Glass;
    return std::nullopt;
}

// Must return the words ParseTexture accepts, or a written skin could not be read back.
std::string_view TextureName(Texture t) {
    switch (t) {
    case Texture::Brushed: return "brushed";
    case Texture::Glass: return "glass";
    case Texture::None: break;
    }
    return "none";
}

ParseResult Fail(int line, std::string_view what) {
    return {std::nullopt, "line " + std::to_string(line) + ": " + std::string(what)};
}

// Undoes the sRGB curve: 0 gives 0 and 255 gives 1. Channels up to 10 take the straight part,
// since 10 / 255 is about 0.0392.
double Linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Rounds first and limits afterwards, so 258 becomes 255 and -3 becomes 0 instead of wrapping
// around.
std::uint8_t Clamp(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

ParseResult ParseSkin(std::string_view text) {
    // A UTF-8 byte order mark would otherwise belong to the first line and make the magic word
    // fail.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Skin skin;
    // The slots point into `skin`, so it must not be moved before the last colour is stored.
    std::vector<Slot> slots = ColourSlots(skin);
    // std::less<> allows lookups with a string_view without building a string.
    std::set<std::string, std::less<>> seen;
    bool magicSeen = false;
    int lineNo = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        // A last line without '\n' is taken whole and empties the text, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank lines and comments count too, so the number matches what an editor shows.
        ++lineNo;
        if (!magicSeen) {
            if (line != kMagic) return Fail(lineNo, "not a skin file (expected \"BrimvaultSkin 1\")");
            magicSeen = true;
            continue;
        }
        if (line.empty() || line.front() == ';') continue;
        // The first '=' splits the line, so a name may itself contain one: "name = a=b" gives
        // "a=b".
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) return Fail(lineNo, "expected key = value");
        const std::string_view key = Trim(line.substr(0, eq));
        const std::string_view value = Trim(line.substr(eq + 1));
        // Checked before the key is looked up, so the name and the texture are covered as well as
        // the colours.
        if (!seen.insert(std::string(key)).second) return Fail(lineNo, "repeated key " + std::string(key));
        if (key == "name") {
            if (value.empty()) return Fail(lineNo, "empty name");
            skin.name = std::string(value);
        } else if (key == "window.texture") {
            const auto t = ParseTexture(value);
            if (!t) return Fail(lineNo, "unknown texture " + std::string(value));
            skin.windowTexture = *t;
        } else {
            const auto slot = std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.key == key; });
            if (slot == slots.end()) return Fail(lineNo, "unknown key " + std::string(key));
            const auto colour = ParseColour(value);
            if (!colour) return Fail(lineNo, "bad colour " + std::string(value) + " (expected #RRGGBB)");
            *slot->colour = *colour;
        }
    }
    if (!magicSeen) return Fail(lineNo, "empty file");
    // A file without window.texture is accepted and keeps Texture::None; the name and the colours
    // are required.
    if (!seen.contains("name")) return Fail(lineNo, "missing key name");
    for (const Slot& s : slots)
        if (!seen.contains(s.key)) return Fail(lineNo, "missing key " + std::string(s.key));
    return {std::move(skin), {}};
}

std::string FormatSkin(const Skin& skin) {
    // ColourSlots needs a Skin it may change, so the slots point into a copy, which is only read.
    Skin copy = skin;
    std::string out = std::string(kMagic) + "\r\n";
    out += "name = " + skin.name + "\r\n";
    out += "window.texture = " + std::string(TextureName(skin.windowTexture)) + "\r\n";
    for (const Slot& s : ColourSlots(copy)) {
        // Room for '#', six digits and the closing zero.
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", s.colour->r, s.colour->g, s.colour->b);
        out += std::string(s.key) + " = " + hex + "\r\n";
    }
    return out;
}

double RelativeLuminance(Rgb c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }

// Takes the colours in either order. Black and white give 1.05 / 0.05 = 21, equal colours 1.
double ContrastRatio(Rgb a, Rgb b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Channels are widened to int, so a falling channel works too. Halfway from 0 to 255 is 127.5,
// which becomes 128.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {Clamp(a.r + (b.r - a.r) * t), Clamp(a.g + (b.g - a.g) * t), Clamp(a.b + (b.b - a.b) * t)};
}

Rgb Shift(Rgb c, int delta) {
    return {Clamp(c.r + delta), Clamp(c.g + delta), Clamp(c.b + delta)};
}

}  // namespace bv::skin
