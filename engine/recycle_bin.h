#pragma once
// The recycle preference and the move of a path to the recycle bin.
#include <string>

namespace bv {

// The recycle preference: true (the default) sends deleted backups and emptied folders to the
// recycle bin, false deletes them for good. Mirrors the check box cbUseCorbeille.
void SetUseRecycleBin(bool use);
bool UseRecycleBin();

// The root of the volume that holds `path` ("C:\", "\\server\share\"), or "" when the system
// cannot tell.
std::string VolumeRootOf(const std::string& path);

// Whether a deletion "to the recycle bin" of something on the volume of `path` really puts it
// there. Network shares, removable drives, CDs and RAM disks have no recycle bin: the shell
// deletes such files for good, without a word. Decided from what the system says of the
// volume: its drive type, and whether the shell can query its recycle bin.
bool HasRecycleBin(const std::string& path);

// The rule behind HasRecycleBin, from the answers it asks for: the drive type of the volume
// (GetDriveTypeW) and whether the shell could query the volume's recycle bin.
bool DriveHasRecycleBin(unsigned driveType, bool binQueried);

// Moves one file or folder (with everything in it) to the recycle bin, without asking and
// without a progress window. True when the shell reports success.
bool SendToRecycleBin(const std::string& path);

}  // namespace bv
