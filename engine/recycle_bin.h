#pragma once
// The recycle preference and the move of a path to the recycle bin.
#include <string>

namespace bv {

// The recycle preference: true (the default) sends deleted backups and emptied folders to the
// recycle bin, false deletes them for good. Mirrors the check box cbUseCorbeille.
void SetUseRecycleBin(bool use);
bool UseRecycleBin();

// Moves one file or folder (with everything in it) to the recycle bin, without asking and
// without a progress window. True when the shell reports success.
bool SendToRecycleBin(const std::string& path);

}  // namespace bv
