#pragma once
// Numbers of the update check's messages in Brimvault's string table
// (texts in resources/update_check.rc).
#define IDS_UPDATE_AVAILABLE 65350
#define IDS_UP_TO_DATE 65351
#define IDS_CHECK_RUNNING 65352
#define IDS_CHECK_RUNNING_CAPTION 65353
