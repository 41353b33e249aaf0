#pragma once
// Numbers of the texts of the browse window and of the command line's restore of picked files
// (French in resources/strings_browse.rc, English in the language module).

#define IDS_CMD_ERR_BAD_ANSWER 64240
#define IDS_CMD_NOTHING_PICKED 64241
#define IDS_BROWSE_CAPTION 64242
#define IDS_BROWSE_KEYS 64243
#define IDS_BROWSE_NOTHING_TICKED 64244
#define IDS_BROWSE_CONFIRM 64245
#define IDS_BROWSE_TO_ORIGIN 64246
#define IDS_BROWSE_PICK_TARGET 64247
#define IDS_BROWSE_DONE 64248
#define IDS_BROWSE_DONE_WARNINGS 64249
#define IDS_BROWSE_ARCHIVE_UNREADABLE 64250
#define IDS_BROWSE_MENU 64251
#define IDS_BROWSE_NO_TARGET 64252
