#pragma once
// Numbers of the messages of a backup run in Brimvault's string table (resources/strings.rc).
#include "shell/main_msg.h"

#define IDS_TOO_MANY_FILES 65011
#define IDS_CANNOT_CREATE_DESTINATION 65013
#define IDS_BAD_BACKUP_NAME 65014
#define IDS_DEVICE_BACKUP_NAME 64101
#define IDS_FILES_LEFT_OUT 65015
#define IDS_BACKUP_DISK_FULL 65016
#define IDS_SEE_LOG 65017
