/*
 * Connects the main window to the updater. The setup, with the window, server address, public key,
 * version and language module, is handed over first; the button and the step at start then run the
 * check with the skin selected at that moment.
 */
#include "shell/update_check.h"

#include <windows.h>

#include "base/ini_document.h"
#include "build_config.h"
#include "shell/main_window.h"
#include "shell/program_version.h"
#include "shell/resource.h"
#include "update/thread_updater_win.h"
#include "update/update_server.h"
#include "update/window_thread_call_win.h"
#include "update_public_key.h"
#include "win/program_path.h"
#include "win/string_table.h"
#include "win/text.h"

namespace bv {

namespace {

// The skin picked in "Skin disponible:", 0 ("Normal") when none is.
int SelectedSkin(const MainWindow& form) {
    LRESULT index = SendMessageW(form.Item(IDC_cbSkinSelected), CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? 0 : int(index);
}

}  // namespace

void RegisterUpdateCheck(MainWindow& form) {
    UpdateCheckSetup setup;
    setup.window = form.Handle();
    setup.serverBase = UpdateServerFrom(IniDocument::Open(SettingsPathFor(ProgramPath())), BV_UPDATE_BASE_URL);
    setup.publicKeyPem = kUpdatePublicKeyPem;
    setup.programVersion = [] { return ProgramVersion(); };
    // The language module loaded at start, if any: the updater then speaks English too.
    setup.languageModule = StringModule();
    SetUpdateCheckSetup(std::move(setup));

    AttachWindowThreadCalls(form.Handle());
    // `form` is captured by reference here and in the step below, so it has to outlive both
    // callbacks.
    form.OnCommand(IDC_btCheckUpdate, [&form](int code) {
        if (code == BN_CLICKED) CheckUpdateNow(SelectedSkin(form));
    });
    // The check box is read when the step runs, not when it is registered, so it may be filled in
    // between.
    form.startUpdateCheck.push_back(
        [&form] { CheckUpdateAtStart(SelectedSkin(form), form.Checked(IDC_cbCheckUpdate)); });
}

}  // namespace bv
