#pragma once
// Numbers of the texts of the Options tab's "Chiffrement" and of the password window, in
// Brimvault's string table (texts in resources/strings_crypt_options.rc; English in the
// language module).

// The two boxes of the group hold different passwords.
#define IDS_CRYPT_PASSWORDS_DIFFER 63240
#define IDS_CRYPT_PASSWORDS_DIFFER_KEPT 63241
// A remembered password that cannot be opened (another user or machine). %s: the settings file.
#define IDS_CRYPT_REMEMBERED_UNREADABLE 63242
#define IDS_CRYPT_REMEMBERED_UNREADABLE_WINDOW 63243
// /backup with encryption on and neither a remembered password nor /passwordfile.
#define IDS_CRYPT_BACKUP_NEEDS_PASSWORD 63244
// /restore, /contents, /verify: the remembered password is not the set's.
#define IDS_CRYPT_REMEMBERED_DOES_NOT_FIT 63245
// The password window: why it asks, and what was wrong with the last answer.
#define IDS_CRYPT_ASK_BACKUP 63246
#define IDS_CRYPT_ASK_SET 63247
#define IDS_CRYPT_ASK_WRONG 63248
#define IDS_CRYPT_ASK_EMPTY 63249
#define IDS_CRYPT_ASK_DIFFER 63250
// Windows refused to seal the password: it is not remembered.
#define IDS_CRYPT_NOT_SEALED 63251
