/*
 * Hooks the features into the main window once, after it is created and before its first show.
 */
#include "shell/features.h"

#include "shell/backup_tab.h"
#include "shell/file_limit_option.h"
#include "shell/encryption_options.h"
#include "shell/incremental_options.h"
#include "shell/language_option.h"
#include "shell/last_run_line.h"
#include "shell/main_window.h"
#include "shell/restore_tab.h"
#include "shell/retention_options.h"
#include "shell/schedule_options.h"
#include "shell/settings_store.h"
#include "shell/skin_choice.h"
#include "shell/source_lists.h"
#include "shell/update_check.h"
#include "shell/window_magnet.h"

namespace bv {

// The order of the calls is the order of the steps that features append to the form's lists: in
// restoreStored, the incremental options come before the encryption options.
void RegisterFeatures(MainWindow& form) {
    RegisterSourceLists(form);
    RegisterRetentionOptions(form);
    RegisterFileLimitOption(form);
    RegisterIncrementalOptions(form);
    RegisterEncryptionOptions(form);
    RegisterLanguageOption(form);
    RegisterScheduleOptions(form, SettingsFilePath());
    RegisterSettings(form);
    // Takes the same settings path as the schedule options, so both concern one file.
    RegisterLastRunLine(form, SettingsFilePath());
    RegisterSkinChoice(form);
    AttachWindowMagnet(form);
    RegisterRestoreTab(form);
    RegisterBackupTab(form);
    RegisterUpdateCheck(form);
}

}  // namespace bv
