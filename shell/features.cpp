#include "shell/features.h"

#include "shell/main_window.h"

namespace bv {

void RegisterFeatures(TfmMain& form) {
    (void)form;
}

}  // namespace bv
