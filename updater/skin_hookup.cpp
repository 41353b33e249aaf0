#include "updater/skin_hookup.h"

#include "skin/skin_apply.h"
#include "skin/skin_engine.h"
#include "updater/paths.h"
#include "updater/resource.h"

namespace bv::updater {

void ApplyHandoffSkin(HWND window, const std::string& skinPath) {
    if (skinPath.empty() || !FileExists(skinPath)) return;
    skin::SetRole(GetDlgItem(window, IDC_LWEBPAGE), skin::Role::Link);
    skin::SetRole(GetDlgItem(window, IDC_LMAIL), skin::Role::Link);
    skin::ApplySkinFile(window, skinPath);  // an unreadable skin leaves the system's look
    DeleteFileUtf8(skinPath);               // the skin is in memory from here on
}

}  // namespace bv::updater
