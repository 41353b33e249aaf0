#include "shell/features.h"

#include "shell/main_window.h"
#include "shell/restore_tab.h"
#include "shell/update_check.h"

namespace bv {

void RegisterFeatures(TfmMain& form) {
    RegisterRestoreTab(form);
    RegisterUpdateCheck(form);
}

}  // namespace bv
