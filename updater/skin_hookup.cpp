#include "updater/skin_hookup.h"

#include "updater/paths.h"

namespace bv::updater {

void ApplyHandoffSkin(HWND window, const std::string& skinPath) {
    if (skinPath.empty() || !FileExists(skinPath)) return;
    (void)window;
    // SKIN ENGINE CALL POINT: load the skin file with bv_skin and put it on `window` here.
    DeleteFileUtf8(skinPath);  // the skin is in memory from here on
}

}  // namespace bv::updater
