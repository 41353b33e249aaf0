#pragma once
// Numbers of Brimvault's messages in its string table (resources/strings.rc).
// Ranges: 650xx the window and engine, 651xx source lists and settings, 652xx restore and sets,
// 653xx skins and update check.

#define IDS_ERR_SAVE_KEY 65012
#define IDS_ARCHIVE_COMMENT 65026
#define IDS_ERR_SAVE_DIR 65027
#define IDS_BACKUP_DONE 65036
#define IDS_PAR 65044

#define IDS_NO_VERSION_INFO 65050
#define IDS_CONFIRM_CANCEL_RESTORE 65051
#define IDS_CANCELLING 65052
#define IDS_LINK_PREFIX 65053
#define IDS_COPY_NOTICE 65054
#define IDS_TAB_SAVE 65055
#define IDS_TAB_RESTORE 65056
#define IDS_TAB_SETTINGS 65057

// Restore tab: listing, deleting and restoring backup sets.
#define IDS_FOLDER_NOT_FOUND 65200
#define IDS_NO_BACKUP_FOUND 65201
#define IDS_CONFIRM_DELETE_BACKUP 65202
#define IDS_CONFIRM_DELETE_ALL 65203
#define IDS_PICK_BACKUP_FOLDER 65204
#define IDS_CONFIRM_RESTORE 65205
#define IDS_INDEX_NOT_FOUND 65206
#define IDS_CANNOT_MAKE_RESTORE_FOLDER 65207
#define IDS_EXTRACT_ERRORS 65208
#define IDS_CANNOT_OVERWRITE 65209
#define IDS_RESTORE_DONE 65210

// Source lists and settings (texts in resources/strings_lists.rc).
#define IDS_DIR_NOT_FOUND 65100
#define IDS_DIR_ALREADY_LISTED 65101
#define IDS_KEY_ALREADY_LISTED 65102
#define IDS_CONFIRM_CLEAR_LIST 65103
#define IDS_PICK_DIR_TO_SAVE 65104
#define IDS_PICK_DESTINATION 65105

// Skins.
#define IDS_SKIN_LOAD_FAILED 65300
