/*
 * Reads the incremental and encryption choices from the settings, with defaults for missing
 * values. Only a bad set count while incremental sets are on is reported as an error; other
 * unreadable values fall back quietly.
 */
#include "base/backup_choices.h"

namespace bv {

std::optional<int> ParseFullEvery(std::string_view text) {
    // The length limit keeps the sum at 9999 or less, so it cannot overflow. "0007" still gives 7,
    // but "00007" is refused.
    if (text.empty() || text.size() > 4) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kMostFullEvery) return std::nullopt;
    return value;
}

bool ReadIncrementalChoice(const AppIniStorage& storage, IncrementalChoice& choice, std::string& wrongKey,
                           std::string& wrongValue) {
    // Starts from the defaults, so nothing from the caller's earlier choice survives.
    choice = IncrementalChoice{};
    choice.incremental = storage.ReadBool(kIncrementalKey).value_or(false);
    if (std::optional<std::string> text = storage.ReadString(kFullEveryKey)) {
        std::optional<int> every = ParseFullEvery(*text);
        if (every) {
            choice.fullEvery = *every;
        } else if (choice.incremental) {
            wrongKey = std::string(kFullEveryKey);
            wrongValue = *text;
            return false;
        }
    }
    return true;
}

EncryptionChoice ReadEncryptionChoice(const AppIniStorage& storage) {
    EncryptionChoice choice;
    choice.encrypt = storage.ReadBool(kEncryptKey).value_or(false);
    // A sealed password still in the file is ignored unless remembering is switched on.
    if (storage.ReadBool(kRememberPasswordKey).value_or(false))
        choice.protectedPassword = storage.ReadString(kProtectedPasswordKey).value_or(std::string());
    return choice;
}

}  // namespace bv
