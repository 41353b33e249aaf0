#pragma once
// Texts of the language choice of the Options tab (resources/strings_language.rc).
#define IDS_LANGUAGE_AUTOMATIC 64500
#define IDS_LANGUAGE_FRENCH 64501
#define IDS_LANGUAGE_ENGLISH 64502
#define IDS_LANGUAGE_AT_NEXT_START 64503
