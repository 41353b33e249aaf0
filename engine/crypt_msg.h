#pragma once
// Numbers of the messages about encrypted sets, in Brimvault's string table (texts in
// crypt_msg.rc; English in the language module).

// Why an archive or an export of an encrypted set cannot be read (%s: the file or entry).
#define IDS_CRYPT_PASSWORD_NEEDED 63200
#define IDS_CRYPT_PASSWORD_WRONG 63201
// Entries of a restore of picked files.
#define IDS_CRYPT_ENTRY_PASSWORD_NEEDED 63202
#define IDS_CRYPT_ENTRY_PASSWORD_WRONG 63203
// The command line's /passwordfile (%s: the file).
#define IDS_CRYPT_PASSWORD_FILE_UNREADABLE 63210
#define IDS_CRYPT_PASSWORD_FILE_EMPTY 63211
#define IDS_CRYPT_SET_NEEDS_PASSWORD 63212
#define IDS_CRYPT_SET_PASSWORD_WRONG 63213
// Encrypting a registry export.
#define IDS_CRYPT_EXPORT_NOT_SEALED 63220
