#pragma once
// Two choices of the Options tab that every backup follows, as the settings file keeps them
// (section General): incremental sets with a full one every N sets, and encryption with the
// password Windows keeps sealed for the user (never the password itself).
#include <optional>
#include <string>
#include <string_view>

#include "base/app_ini_storage.h"

namespace bv {

inline constexpr std::string_view kIncrementalKey = "Main\\cbIncremental.Checked";
inline constexpr std::string_view kFullEveryKey = "Main\\seFullEvery.Value";
inline constexpr std::string_view kEncryptKey = "Main\\cbEncrypt.Checked";
inline constexpr std::string_view kRememberPasswordKey = "Main\\cbRememberPassword.Checked";
// The remembered password as sealed by Windows (hexadecimal); empty or missing: none.
inline constexpr std::string_view kProtectedPasswordKey = "Main\\ProtectedPassword";

inline constexpr int kDefaultFullEvery = 7;
inline constexpr int kMostFullEvery = 99;

// A count of sets as typed: decimal digits only, 1 to 99.
std::optional<int> ParseFullEvery(std::string_view text);

struct IncrementalChoice {
    bool incremental = false;  // a settings file without the key makes full sets
    int fullEvery = kDefaultFullEvery;
};

// The choice the settings hold (the count is read even when incremental sets are off: a run may
// ask for one). False, with the key and the value found in `wrongKey` and `wrongValue`, when the
// count is not a number from 1 to 99 while incremental sets are on; a wrong count while they are
// off stays 7 (what the run does not use cannot stop it).
bool ReadIncrementalChoice(const AppIniStorage& storage, IncrementalChoice& choice, std::string& wrongKey,
                           std::string& wrongValue);

struct EncryptionChoice {
    bool encrypt = false;
    std::string protectedPassword;  // the sealed text; empty when no password is remembered
};

EncryptionChoice ReadEncryptionChoice(const AppIniStorage& storage);

}  // namespace bv
