#pragma once
// Numbers of the engine's messages in Brimvault's string table (texts in engine_msg.rc).
// Kept at the top of the 650xx block (window and engine) so the window's own numbers can grow.

#define IDS_KEY_NOT_FOUND 65090
#define IDS_PRIV_OPEN_TOKEN 65091
#define IDS_PRIV_LOOKUP 65092
#define IDS_PRIV_ADJUST 65093
#define IDS_PRIV_NOT_ASSIGNED 65094
#define IDS_CANNOT_RUN 65095

// Restore: why an archive is not restored and why a destination is not emptied (details of
// the problems a restore returns).
#define IDS_ARCHIVE_MISSING 65080
#define IDS_ARCHIVE_UNREADABLE 65081
#define IDS_ARCHIVE_ENTRY_REFUSED 65082
#define IDS_ARCHIVE_ENTRY_UNSUPPORTED 65083
#define IDS_ARCHIVE_ENTRY_DAMAGED 65084
#define IDS_DESTINATION_NOT_ABSOLUTE 65085
#define IDS_DESTINATION_IS_ROOT 65086
#define IDS_DESTINATION_HOLDS_BACKUPS 65087
