/*
 * Splits a key path into a predefined root handle and the sub-key below it, then tests for the key
 * by opening it. CheckKeyExists passes RootKeyOf a copy, because that function cuts the path it is
 * given.
 */
#include "engine/registry_keys.h"
#include "engine/engine_msg.h"
#include "win/message_box.h"
#include "win/string_table.h"
#include "win/text.h"
#include "win/unique_handle.h"

#include <iterator>
#include <string_view>

namespace bv {

namespace {

struct RootKeyName {
    std::string_view name;
    HKEY key;
};

// Names must match in full and in case; a short form such as HKLM finds no entry.
const RootKeyName kRootKeys[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", HKEY_USERS},
    {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {"HKEY_DYN_DATA", HKEY_DYN_DATA},
};

}  // namespace

HKEY RootKeyOf(std::string& keyPath) {
    size_t slash = keyPath.find('\\');
    if (slash == std::string::npos) {
        if (!keyPath.empty()) keyPath.pop_back();
        return nullptr;
    }
    std::string root = keyPath.substr(0, slash);
    // Cut before the lookup, so an unknown root is removed from the path too. "HKEY_USERS\A\B"
    // leaves "A\B".
    keyPath.erase(0, slash + 1);
    for (const RootKeyName& entry : kRootKeys) {
        if (entry.name == root) return entry.key;
    }
    return nullptr;
}

bool CheckKeyExists(const std::string& keyPath, bool showMessage) {
    if (keyPath.empty()) return false;
    std::string subKey = keyPath;
    HKEY root = RootKeyOf(subKey);
    UniqueHkey key;
    // A null root skips the open. A key that refuses these rights counts as not existing.
    bool exists = root && RegOpenKeyExW(root, Widen(subKey).c_str(), 0,
                                        KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_WOW64_64KEY, key.put()) == ERROR_SUCCESS;
    if (!exists && showMessage) ShowMessage(MsgKind::Error, LoadMsg(IDS_KEY_NOT_FOUND));
    return exists;
}

}  // namespace bv
