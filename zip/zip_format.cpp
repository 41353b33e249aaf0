/*
 * Converts between in-memory values and the forms a zip archive stores: little-endian integers,
 * packed DOS dates and times, and names in UTF-8 or code page 437. The wider Put and Get functions
 * are built from the 16-bit ones, so byte order is settled in one place. The time functions go
 * through the C library's local time, so the same stored stamp gives another Unix time in another
 * time zone. Nothing is kept between calls, and the functions can be called in any order.
 */
#include "zip_format.h"

#include <ctime>

namespace bv::zip::format {

void Put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// Low half first: 0x12345678 is appended as 78 56 34 12.
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

void Put64(std::string& out, std::uint64_t v) {
    Put32(out, static_cast<std::uint32_t>(v & 0xFFFFFFFFu));
    Put32(out, static_cast<std::uint32_t>(v >> 32));
}

// The caller must have two readable bytes at p, four for Get32 and eight for Get64; p needs no
// alignment, since single bytes are read.
std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const unsigned char* p) {
    // The upper half is widened before the shift; as a promoted int, a value from 0x8000 up would
    // be shifted into the sign bit.
    return static_cast<std::uint32_t>(Get16(p)) | (static_cast<std::uint32_t>(Get16(p + 2)) << 16);
}
std::uint64_t Get64(const unsigned char* p) {
    return static_cast<std::uint64_t>(Get32(p)) | (static_cast<std::uint64_t>(Get32(p + 4)) << 32);
}

void ToDosTime(std::int64_t unixTime, std::uint16_t& dosTime, std::uint16_t& dosDate) {
    std::time_t t = static_cast<std::time_t>(unixTime);
    std::tm local {};
#ifdef _WIN32
    bool ok = localtime_s(&local, &t) == 0;
#else
    bool ok = localtime_r(&t, &local) != nullptr;
#endif
    // A time the C library cannot convert also ends up here, as the earliest date.
    if (!ok || local.tm_year < 80) {  // DOS dates start in 1980
        dosTime = 0;
        dosDate = (1 << 5) | 1;        // 1980-01-01
        return;
    }
    // The year has seven bits: 2108 would give 128, which the cast to 16 bits drops, turning it
    // into 1980.
    if (local.tm_year > 207) {  // the last DOS day, 2107-12-31
        dosTime = (23 << 11) | (59 << 5) | 29;
        dosDate = (127 << 9) | (12 << 5) | 31;
        return;
    }
    // Seconds are stored in pairs, so an odd one is rounded down: 13:45:31 packs as 13, 45, 15 and
    // reads back as 13:45:30.
    dosTime = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    dosDate = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

std::int64_t FromDosTime(std::uint16_t dosTime, std::uint16_t dosDate) {
    std::tm local {};
    local.tm_year = ((dosDate >> 9) & 0x7F) + 80;
    // Fields are not range-checked: a stored month of 0 becomes -1, which mktime normalizes to
    // December of the year before.
    local.tm_mon = ((dosDate >> 5) & 0x0F) - 1;
    local.tm_mday = dosDate & 0x1F;
    local.tm_hour = (dosTime >> 11) & 0x1F;
    local.tm_min = (dosTime >> 5) & 0x3F;
    local.tm_sec = (dosTime & 0x1F) * 2;
    // DOS stamps carry no daylight saving flag; -1 lets mktime work it out for that date.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

bool IsAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t extra;
        char32_t cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
        else return false;
        // The last byte needed is at i + extra, so it must lie below the size before the loop
        // reads it.
        if (i + extra >= text.size()) return false;  // truncated sequence
        for (std::size_t k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms, surrogates and values past the Unicode range. C0 80 decodes to
        // 0, below the 0x80 a two-byte form must reach, so it fails.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::string Cp437ToUtf8(std::string_view text) {
    static constexpr char16_t kHigh[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
        0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
        0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
        0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
        0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
        0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
        0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
        0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
        0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x2208, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
        0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        char16_t cp = kHigh[c - 0x80];
        // Table values stay below 0x10000 and hold no surrogates, so two or three bytes are
        // enough: byte 0x80 maps to 0x00C7 and becomes C3 87.
        if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        }
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return out;
}

}  // namespace bv::zip::format
