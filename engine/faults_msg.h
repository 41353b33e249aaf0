#pragma once
// Numbers of the texts of unexpected errors, of the file limit of a folder, of the emptying of
// folders for good and of the browse window's reading, in Brimvault's string table
// (resources/strings_faults.rc).

#define IDS_REASON_UNEXPECTED 63000
#define IDS_REASON_UNEXPECTED_NO_STEP 63001
#define IDS_UNKNOWN_EXCEPTION 63002

#define IDS_CMD_ERR_BAD_MAXFILES 63010
#define IDS_MAXFILES_BAD_SETTING 63011
#define IDS_MAXFILES_BAD_CONTROL 63012
#define IDS_TOO_MANY_FILES_RAISED 63013
#define IDS_REASON_SKIPPED_OVER 63014

#define IDS_REASON_EMPTIED_FOR_GOOD 63020
#define IDS_CONFIRM_RESTORE_FOR_GOOD 63021

#define IDS_BROWSE_READING 63030
