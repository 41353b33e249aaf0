#include "shell/settings_store.h"

#include <windows.h>

#include <cstdint>
#include <exception>
#include <iterator>
#include <memory>

#include "base/app_ini_storage.h"
#include "base/exclude_patterns.h"
#include "base/ini_document.h"
#include "base/path_text.h"
#include "shell/list_lines.h"
#include "shell/main_window.h"
#include "shell/resource.h"
#include "win/program_path.h"
#include "win/text.h"

namespace bv {

namespace {

// Everything the window stores goes below this branch; values without one go to the section "General".
constexpr char kStoragePath[] = "Main\\";
constexpr char kDefaultSection[] = "General";

// Patterns: the exclusion list. A first start (no settings file) offers the default patterns;
// a settings file without the list means no pattern, so an older setup saves what it saved.
// NewChoice: a box a first start shows ticked; a settings file without it means unticked (what
// an older setup did).
enum class Stored { Text, Lines, Patterns, TabIndex, Checked, ItemIndex, NewChoice };

struct StoredProperty {
    const char* name;
    int id;
    Stored kind;
};

// In the order they are applied: the backup folder comes before the tab whose showing lists it.
constexpr StoredProperty kStoredProps[] = {
    {"eNameForSave.Text", IDC_eNameForSave, Stored::Text},
    {"eDirDestinationSave.Text", IDC_eDirDestinationSave, Stored::Text},
    {"eDirWhereSave.Text", IDC_eDirWhereSave, Stored::Text},
    {"lbDirForSave.Items", IDC_lbDirForSave, Stored::Lines},
    {"lbKeyForSave.Items", IDC_lbKeyForSave, Stored::Lines},
    {"lbExcludeForSave.Items", IDC_lbExcludeForSave, Stored::Patterns},
    {"PageControl.TabIndex", IDC_PageControl, Stored::TabIndex},
    {"cbCleanDirBeforeRestore.Checked", IDC_cbCleanDirBeforeRestore, Stored::Checked},
    {"cbEraseFileOnRestore.Checked", IDC_cbEraseFileOnRestore, Stored::Checked},
    {"cbCleanKeyBeforeRestore.Checked", IDC_cbCleanKeyBeforeRestore, Stored::Checked},
    {"cbEraseKeyOnRestore.Checked", IDC_cbEraseKeyOnRestore, Stored::Checked},
    {"cbCheckUpdate.Checked", IDC_cbCheckUpdate, Stored::Checked},
    {"cbUseCorbeille.Checked", IDC_cbUseCorbeille, Stored::Checked},
    {"cbVerifySave.Checked", IDC_cbVerifySave, Stored::Checked},
    {"rbKeepSome.Checked", IDC_rbKeepSome, Stored::Checked},
    {"seKeepLast.Value", IDC_seKeepLast, Stored::Text},
    {"cbKeepDaily.Checked", IDC_cbKeepDaily, Stored::Checked},
    {"seKeepDaily.Value", IDC_seKeepDaily, Stored::Text},
    {"cbKeepWeekly.Checked", IDC_cbKeepWeekly, Stored::Checked},
    {"seKeepWeekly.Value", IDC_seKeepWeekly, Stored::Text},
    {"cbKeepMonthly.Checked", IDC_cbKeepMonthly, Stored::Checked},
    {"seKeepMonthly.Value", IDC_seKeepMonthly, Stored::Text},
    {"cbLanguage.ItemIndex", IDC_cbLanguage, Stored::ItemIndex},
    {"seMaxFiles.Value", IDC_seMaxFiles, Stored::Text},
    {"cbIncremental.Checked", IDC_cbIncremental, Stored::NewChoice},
    {"seFullEvery.Value", IDC_seFullEvery, Stored::Text},
    {"cbEncrypt.Checked", IDC_cbEncrypt, Stored::Checked},
    {"cbRememberPassword.Checked", IDC_cbRememberPassword, Stored::Checked},
};

// A radio button stored alone: its partner shows the other choice.
struct RadioPair {
    int stored;
    int partner;
};
constexpr RadioPair kRadioPairs[] = {{IDC_rbKeepSome, IDC_rbKeepAll}};

// The controls that can hold the focus, by the name stored for them.
struct NamedControl {
    const char* name;
    int id;
};

constexpr NamedControl kFocusable[] = {
    {"PageControl", IDC_PageControl},
    {"lbDirForSave", IDC_lbDirForSave}, {"eDirForAddToSaveList", IDC_eDirForAddToSaveList},
    {"btSelectDirForSave", IDC_btSelectDirForSave}, {"btReplaceDir", IDC_btReplaceDir},
    {"btAddDir", IDC_btAddDir}, {"btDelDir", IDC_btDelDir}, {"btDelDirDoesntExist", IDC_btDelDirDoesntExist},
    {"lbKeyForSave", IDC_lbKeyForSave}, {"eKeyForAddToSaveList", IDC_eKeyForAddToSaveList},
    {"btReplaceKey", IDC_btReplaceKey}, {"btAddKey", IDC_btAddKey}, {"btDelKey", IDC_btDelKey},
    {"btDelKeyDoesntExist", IDC_btDelKeyDoesntExist}, {"eDirDestinationSave", IDC_eDirDestinationSave},
    {"eSelectDestinationSave", IDC_eSelectDestinationSave}, {"eNameForSave", IDC_eNameForSave},
    {"btMakeSave", IDC_btMakeSave},
    {"eDirWhereSave", IDC_eDirWhereSave}, {"btSelectWhereSave", IDC_btSelectWhereSave},
    {"lbSaveFound", IDC_lbSaveFound}, {"cbCleanDirBeforeRestore", IDC_cbCleanDirBeforeRestore},
    {"cbEraseFileOnRestore", IDC_cbEraseFileOnRestore}, {"cbCleanKeyBeforeRestore", IDC_cbCleanKeyBeforeRestore},
    {"cbEraseKeyOnRestore", IDC_cbEraseKeyOnRestore}, {"btRestoreSave", IDC_btRestoreSave},
    {"cbSkinSelected", IDC_cbSkinSelected}, {"seCompressLevel", IDC_seCompressLevel},
    {"cbCheckUpdate", IDC_cbCheckUpdate}, {"btCheckUpdate", IDC_btCheckUpdate},
    {"cbUseCorbeille", IDC_cbUseCorbeille}, {"cbVerifySave", IDC_cbVerifySave}, {"btVerifySave", IDC_btVerifySave},
    {"rbKeepAll", IDC_rbKeepAll}, {"rbKeepSome", IDC_rbKeepSome}, {"seKeepLast", IDC_seKeepLast},
    {"cbKeepDaily", IDC_cbKeepDaily}, {"seKeepDaily", IDC_seKeepDaily}, {"cbKeepWeekly", IDC_cbKeepWeekly},
    {"seKeepWeekly", IDC_seKeepWeekly}, {"cbKeepMonthly", IDC_cbKeepMonthly}, {"seKeepMonthly", IDC_seKeepMonthly},
    {"lbExcludeForSave", IDC_lbExcludeForSave}, {"eExcludeForSave", IDC_eExcludeForSave},
    {"btAddExclude", IDC_btAddExclude}, {"btDelExclude", IDC_btDelExclude},
    {"cbLanguage", IDC_cbLanguage},
    {"seMaxFiles", IDC_seMaxFiles},
    {"cbIncremental", IDC_cbIncremental}, {"seFullEvery", IDC_seFullEvery},
    {"cbEncrypt", IDC_cbEncrypt}, {"ePassword", IDC_ePassword}, {"ePasswordAgain", IDC_ePasswordAgain},
    {"cbRememberPassword", IDC_cbRememberPassword},
};

constexpr int kPageIds[3] = {IDC_tsSave, IDC_tsRestore, IDC_tsSettings};

std::string PathOf(const char* name) { return std::string(kStoragePath) + name; }

void SetLines(HWND list, const std::vector<std::string>& lines) {
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& line : lines) SendMessageW(list, LB_ADDSTRING, 0, LPARAM(Widen(line).c_str()));
}

void RestoreProperty(MainWindow& form, const AppIniStorage& storage, const StoredProperty& property, bool fileRead) {
    std::string path = PathOf(property.name);
    switch (property.kind) {
    case Stored::Text:
        if (auto text = storage.ReadString(path)) form.SetText(property.id, *text);
        break;
    case Stored::Lines:
        if (auto lines = storage.ReadList(path)) SetLines(form.Item(property.id), *lines);
        break;
    case Stored::Patterns:
        if (auto lines = storage.ReadList(path)) SetLines(form.Item(property.id), *lines);
        else SetLines(form.Item(property.id), fileRead ? std::vector<std::string>{} : DefaultExcludePatterns());
        break;
    case Stored::TabIndex:
        if (auto index = storage.ReadInteger(path); index && *index >= 0 && *index < 3) form.SetActivePageIndex(*index);
        break;
    case Stored::Checked:
        if (auto checked = storage.ReadBool(path)) {
            form.SetChecked(property.id, *checked);
            for (const RadioPair& pair : kRadioPairs)
                if (pair.stored == property.id) form.SetChecked(pair.partner, !*checked);
        }
        break;
    case Stored::NewChoice:
        if (auto checked = storage.ReadBool(path)) form.SetChecked(property.id, *checked);
        else if (fileRead) form.SetChecked(property.id, false);
        break;
    case Stored::ItemIndex: {
        // An index the list does not have (a damaged file) leaves the list as it is.
        HWND combo = form.Item(property.id);
        auto index = storage.ReadInteger(path);
        if (index && *index >= 0 && *index < SendMessageW(combo, CB_GETCOUNT, 0, 0))
            SendMessageW(combo, CB_SETCURSEL, WPARAM(*index), 0);
        break;
    }
    }
}

void SaveProperty(MainWindow& form, AppIniStorage& storage, const StoredProperty& property) {
    std::string path = PathOf(property.name);
    switch (property.kind) {
    case Stored::Text: storage.WriteString(path, form.Text(property.id)); break;
    case Stored::Lines:
    case Stored::Patterns: storage.WriteList(path, ListLines(form.Item(property.id))); break;
    case Stored::TabIndex: storage.WriteInteger(path, form.ActivePageIndex()); break;
    case Stored::Checked:
    case Stored::NewChoice: storage.WriteBool(path, form.Checked(property.id)); break;
    case Stored::ItemIndex: {
        LRESULT index = SendMessageW(form.Item(property.id), CB_GETCURSEL, 0, 0);
        storage.WriteInteger(path, index == CB_ERR ? 0 : std::int32_t(index));
        break;
    }
    }
}

// Window state, as the words stored for it.
constexpr const char* kStateNames[] = {"Normal", "Minimized", "Maximized"};

void RestorePlacement(MainWindow& form, const AppIniStorage& storage) {
    HWND window = form.Handle();
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(window, &placement)) return;

    auto left = storage.ReadInteger(PathOf("Left")), top = storage.ReadInteger(PathOf("Top"));
    auto width = storage.ReadInteger(PathOf("Width")), height = storage.ReadInteger(PathOf("Height"));
    auto state = storage.ReadString(PathOf("WindowState"));
    if (!(left && top && width && height && *width > 0 && *height > 0) && !state) return;

    // A damaged file may hold a place whose far edge no coordinate can hold.
    const bool fits = left && top && width && height && std::int64_t(*left) + *width <= INT32_MAX &&
                      std::int64_t(*top) + *height <= INT32_MAX;
    if (fits && *width > 0 && *height > 0) {
        RECT stored{*left, *top, *left + *width, *top + *height};
        // A place on a screen that is no longer there would put the window out of reach.
        if (MonitorFromRect(&stored, MONITOR_DEFAULTTONULL)) placement.rcNormalPosition = stored;
    }
    bool visible = IsWindowVisible(window);
    placement.showCmd = visible ? SW_SHOWNORMAL : SW_HIDE;
    if (state == kStateNames[1]) placement.showCmd = SW_SHOWMINIMIZED;
    if (state == kStateNames[2]) placement.showCmd = SW_SHOWMAXIMIZED;
    placement.flags = 0;
    SetWindowPlacement(window, &placement);
}

void SavePlacement(MainWindow& form, AppIniStorage& storage) {
    HWND window = form.Handle();
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(window, &placement)) return;
    const RECT& r = placement.rcNormalPosition;
    storage.WriteString(PathOf("WindowState"), kStateNames[IsIconic(window) ? 1 : IsZoomed(window) ? 2 : 0]);
    storage.WriteInteger(PathOf("Left"), r.left);
    storage.WriteInteger(PathOf("Top"), r.top);
    storage.WriteInteger(PathOf("Width"), r.right - r.left);
    storage.WriteInteger(PathOf("Height"), r.bottom - r.top);
}

// The stored name of the control that has the focus, "" when the window holds none.
std::string FocusedControlName(MainWindow& form) {
    HWND focus = GetFocus();
    if (!focus || !IsChild(form.Handle(), focus)) return {};
    for (HWND h = focus; h && h != form.Handle(); h = GetParent(h))
        for (const NamedControl& control : kFocusable)
            if (form.Item(control.id) == h) return control.name;
    return {};
}

void RestoreFocus(MainWindow& form, const std::string& name) {
    for (const NamedControl& control : kFocusable) {
        if (name != control.name) continue;
        HWND target = form.Item(control.id);
        int page = form.ActivePageIndex();
        bool onShownPage = control.id == IDC_PageControl ||
                           (page >= 0 && page < 3 && IsChild(form.Item(kPageIds[page]), target));
        if (target && onShownPage && IsWindowEnabled(target))
            SendMessageW(form.Handle(), WM_NEXTDLGCTL, WPARAM(target), TRUE);
        return;
    }
}

}  // namespace

std::string SettingsFilePathFor(const std::string& programPath) { return ChangeFileExt(programPath, ".ini"); }

std::string SettingsFilePath() { return SettingsFilePathFor(ProgramPath()); }

void RestoreSettings(MainWindow& form, IniDocument& settings) {
    AppIniStorage storage(settings, kDefaultSection);
    RestorePlacement(form, storage);
    // A settings file that held anything at all was there: the window's start values are a
    // first start's only.
    const bool fileRead = !settings.Sections().empty();
    for (const StoredProperty& property : kStoredProps) RestoreProperty(form, storage, property, fileRead);
    for (auto& restore : form.restoreStored) restore(storage);
    if (auto focused = storage.ReadString(PathOf("ActiveControl"))) RestoreFocus(form, *focused);
}

void SaveSettings(MainWindow& form, IniDocument& settings) {
    AppIniStorage storage(settings, kDefaultSection);
    SavePlacement(form, storage);
    storage.WriteString(PathOf("ActiveControl"), FocusedControlName(form));
    for (const StoredProperty& property : kStoredProps) SaveProperty(form, storage, property);
    for (auto& save : form.saveStored) save(storage);
}

void RegisterSettings(MainWindow& form, const std::string& path) {
    struct Settings {
        IniDocument document;
        bool read = false;  // the file was read whole and applied
    };
    auto settings = std::make_shared<Settings>();
    MainWindow* f = &form;
    form.restoreSettings.push_back([f, settings, path] {
        try {
            settings->document = IniDocument::Open(path);
            RestoreSettings(*f, settings->document);
            settings->read = !settings->document.LoadError();
        } catch (const std::exception&) {
            // A file too damaged to apply (or to hold in memory) leaves the start values, and is
            // kept as it is: what was not read is not overwritten.
            settings->read = false;
        }
    });
    form.saveSettings.push_back([f, settings] {
        if (!settings->read) return;
        SaveSettings(*f, settings->document);
        // A settings file that cannot be written is simply not written; nothing is reported.
        (void)settings->document.Commit();
    });
}

}  // namespace bv
