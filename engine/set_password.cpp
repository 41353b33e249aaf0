/*
 * Builds the list of files a set may own from its index and asks the zip layer about each in turn,
 * stopping at the first that is encrypted.
 */
#include "engine/set_password.h"

#include "base/path_text.h"
#include "base/set_index.h"
#include "zip/zip_engine.h"

namespace bv {

SetPassword CheckSetPassword(const std::string& indexPath, std::string_view password) {
    const SetIndex index = ReadSetIndex(indexPath);
    const std::string folder = WithTrailingSeparator(ExtractFileDir(indexPath));
    // The file list first: a set of only what changed may hold no archive of its own.
    std::vector<std::string> files{ChangeFileExt(indexPath, ".lst")};
    for (const IniEntry& entry : index.dirs) files.push_back(folder + entry.key + ".zip");
    for (const IniEntry& entry : index.keys) files.push_back(folder + entry.key + ".reg");
    for (const std::string& file : files) {
        // An unencrypted file settles nothing, so `continue` moves the outer loop on to the next.
        // The other three answers end the search, and files after that one are not checked.
        switch (zip::CheckPassword(file, password)) {
        case zip::PasswordCheck::NotEncrypted: continue;
        case zip::PasswordCheck::Fits: return SetPassword::Fits;
        case zip::PasswordCheck::Needed: return SetPassword::Needed;
        case zip::PasswordCheck::Wrong: return SetPassword::Wrong;
        }
    }
    return SetPassword::NotEncrypted;
}

}  // namespace bv
