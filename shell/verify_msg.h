#pragma once
// Numbers of the texts of a set's check in Brimvault's string table (resources/strings_verify.rc).

#define IDS_VERIFY_SOUND 65240
#define IDS_VERIFY_DAMAGED 65241
#define IDS_VERIFY_LINE 65242
#define IDS_BACKUP_UNSOUND 65243
