#include "shell/features.h"

#include "shell/main_window.h"
#include "shell/update_check.h"

namespace bv {

void RegisterFeatures(TfmMain& form) {
    RegisterUpdateCheck(form);
}

}  // namespace bv
