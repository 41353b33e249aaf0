#pragma once
// Numbers of the texts of the Win32 layer (captions of the message boxes, the text of an
// error code the system cannot put into words), in the string table of every program that
// links it (texts in win_msg.rc).
#define IDS_CAPTION_ERROR 64900
#define IDS_CAPTION_WARNING 64901
#define IDS_CAPTION_INFORMATION 64902
#define IDS_CAPTION_CONFIRMATION 64903
#define IDS_SYSTEM_ERROR_CODE 64904
#define IDS_LANGUAGE_MODULE_MISSING 64905
#define IDS_LANGUAGE_MODULE_UNREADABLE 64906
