#pragma once
// Numbers of the engine's messages in Brimvault's string table (texts in engine_msg.rc).
// Kept at the top of the 650xx block (window and engine) so the window's own numbers can grow.

#define IDS_KEY_NOT_FOUND 65090
#define IDS_PRIV_OPEN_TOKEN 65091
#define IDS_PRIV_LOOKUP 65092
#define IDS_PRIV_ADJUST 65093
#define IDS_PRIV_NOT_ASSIGNED 65094
#define IDS_CANNOT_RUN 65095

// The log written beside each set (texts in engine_msg.rc).
#define IDS_LOG_TITLE 65060
#define IDS_LOG_WHEN 65061
#define IDS_LOG_VERSION 65062
#define IDS_LOG_SETTINGS 65063
#define IDS_LOG_DESTINATION 65064
#define IDS_LOG_LEVEL 65065
#define IDS_LOG_FOLDER_SAVED 65066
#define IDS_LOG_FOLDER_NOT_SAVED 65067
#define IDS_LOG_KEY_SAVED 65068
#define IDS_LOG_KEY_NOT_SAVED 65069
#define IDS_LOG_FILE_LEFT_OUT 65070
#define IDS_LOG_TOTAL 65071
#define IDS_LOG_EXIT_CODE 65072
#define IDS_LOG_PROBLEM 65073
#define IDS_REASON_FOLDER_MISSING 65074
#define IDS_REASON_KEY_MISSING 65075
#define IDS_REASON_EMPTY 65076
#define IDS_REASON_SKIPPED 65077
#define IDS_REASON_UNREADABLE 65078
#define IDS_REASON_WRITE_FAILED 65079
#define IDS_REASON_DISK_FULL 65080
#define IDS_REASON_EXPORT_FAILED 65081

// Restore: why an archive is not restored and why a destination is not emptied (details of
// the problems a restore returns).
#define IDS_ARCHIVE_MISSING 65220
#define IDS_ARCHIVE_UNREADABLE 65221
#define IDS_ARCHIVE_ENTRY_REFUSED 65222
#define IDS_ARCHIVE_ENTRY_UNSUPPORTED 65223
#define IDS_ARCHIVE_ENTRY_DAMAGED 65224
#define IDS_DESTINATION_NOT_ABSOLUTE 65225
#define IDS_DESTINATION_IS_ROOT 65226
#define IDS_DESTINATION_HOLDS_BACKUPS 65227
#define IDS_DESTINATION_NO_ROOM 65228
