#pragma once
// Whether a registry export may be imported for the key an index file names: a real export
// (the header of the registry editor, in UTF-16LE with its byte order mark or in the ANSI code
// page), that key itself as its first key, every later key it writes or deletes at or below
// that key, and every value line well formed
// (a quoted name or "@", "=", then a quoted string, dword:8 hex digits, hex or hex(n): bytes
// continued over lines ending in "\", or "-"). Portable.
#include <string>
#include <string_view>

#include "base/ansi_codec.h"

namespace bv {

struct RegExportCheck {
    bool sound = false;
    std::string offendingKey;  // a first key that is not the recorded one, or a later one not below it
    std::string badLine;       // the first value line that is not well formed (or stands before any key)
};

// `bytes`: the whole export file. `keyPath`: the key recorded in the index ("HKEY_CURRENT_USER\x"
// or the short root "HKCU\x"). Keys are compared without regard to ASCII case, roots by meaning.
RegExportCheck CheckRegExport(std::string_view bytes, std::string_view keyPath, const AnsiCodec& ansi);

}  // namespace bv
