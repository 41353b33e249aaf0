#pragma once
// Numbers of the messages of a restore of picked files and of a set's contents, in Brimvault's
// string table (texts in pick_msg.rc; English in the language module).

// The word the restored copy of a file carries beside the file that stands there.
#define IDS_PICK_RESTORED_WORD 64200
// Problems (details of a restore's problems).
#define IDS_PICK_NOTHING_PICKED 64201
#define IDS_PICK_TARGET_IN_BACKUPS 64202
#define IDS_PICK_TARGET_NOT_ABSOLUTE 64203
#define IDS_PICK_ENTRY_REFUSED 64204
#define IDS_PICK_ENTRY_DAMAGED 64205
#define IDS_PICK_ENTRY_UNSUPPORTED 64206
#define IDS_PICK_ENTRY_NOT_WRITTEN 64207
// The section a restore of picked files appends to the set's log.
#define IDS_PICK_LOG_TITLE 64210
#define IDS_PICK_LOG_PICKS 64211
#define IDS_PICK_LOG_EVERYTHING 64212
#define IDS_PICK_LOG_TO_ORIGIN 64213
#define IDS_PICK_LOG_TO_FOLDER 64214
#define IDS_PICK_LOG_ANSWER 64215
#define IDS_PICK_LOG_FOLDER 64216
#define IDS_PICK_LOG_REPLACED 64217
#define IDS_PICK_LOG_LEFT 64218
#define IDS_PICK_LOG_KEPT_BOTH 64219
#define IDS_PICK_LOG_KEY_IMPORTED 64220
#define IDS_PICK_LOG_KEY_LEFT 64221
#define IDS_PICK_LOG_KEY_COPIED 64222
// The three answers for a file that stands there, as the log and the confirmation say them.
#define IDS_PICK_ANSWER_KEEP_BOTH 64223
#define IDS_PICK_ANSWER_SKIP 64224
#define IDS_PICK_ANSWER_REPLACE 64225
#define IDS_PICK_STATUS_FOLDER 64226
#define IDS_PICK_STATUS_KEY 64227
