#pragma once
// Numbers of the engine's messages in Brimvault's string table (texts in engine_msg.rc).
// Kept at the top of the 650xx block (window and engine) so the window's own numbers can grow.

#define IDS_KEY_NOT_FOUND 65090
#define IDS_PRIV_OPEN_TOKEN 65091
#define IDS_PRIV_LOOKUP 65092
#define IDS_PRIV_ADJUST 65093
#define IDS_PRIV_NOT_ASSIGNED 65094
#define IDS_CANNOT_RUN 65095
