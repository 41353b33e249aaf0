#pragma once
// Whether a set is encrypted, and whether a password is its own, found from the password
// check of its first encrypted entry: at once, before anything is read or written.
#include <string>
#include <string_view>

namespace bv {

enum class SetPassword {
    NotEncrypted,  // no archive or export of the set is encrypted
    Fits,          // the password passes the check
    Needed,        // encrypted, and no password given
    Wrong,         // encrypted with another password
};

SetPassword CheckSetPassword(const std::string& indexPath, std::string_view password);

}  // namespace bv
