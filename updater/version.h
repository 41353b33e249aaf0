#pragma once
// Version of Brimvault_updater, read by its version block.
#define BV_UPDATER_VERSION_NUMBERS 1, 0, 1, 35
#define BV_UPDATER_VERSION_TEXT "1.0.1.35"
#define BV_UPDATER_PRODUCT_NUMBERS 1, 0, 0, 0
#define BV_UPDATER_PRODUCT_TEXT "1.0.0.0"
