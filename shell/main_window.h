#pragma once
// MainWindow: Brimvault's one window. A dialog with a page control of three tab sheets and two
// overlay panels (wait, progress). Feature files register their handlers by control number.
#include <windows.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bv {

class AppIniStorage;

// Notification code passed to a handler of an edit box when Enter is pressed in it.
constexpr int kEnterPressed = 0x7FFF;

class MainWindow {
public:
    // Creates the window (hidden) from its dialog resource; BuildControls runs inside.
    static MainWindow* Create(HINSTANCE instance);

    HWND Handle() const { return hwnd_; }
    // Any control of the window, its tab sheets or its overlay panels, by number.
    HWND Item(int id) const;
    std::string Text(int id) const;
    void SetText(int id, const std::string& text) const;
    bool Checked(int id) const;
    void SetChecked(int id, bool checked) const;

    int ActivePageIndex() const;
    void SetActivePageIndex(int index);

    // Handlers by control or menu number; `code` is the control's notification code.
    using CommandHandler = std::function<void(int code)>;
    void OnCommand(int id, CommandHandler handler) { commands_[id] = std::move(handler); }
    // Keys pressed in a list box: return true when handled.
    using KeyHandler = std::function<bool(UINT key, bool ctrl)>;
    void OnListKey(int listId, KeyHandler handler) { listKeys_[listId] = std::move(handler); }
    // Any other message of the window itself: return true when handled, with the result to give.
    using MessageHandler = std::function<bool(WPARAM wp, LPARAM lp, LRESULT& result)>;
    void OnMessage(UINT msg, MessageHandler handler) { messages_[msg] = std::move(handler); }
    // Called when a tab sheet becomes the active one.
    void OnPageShown(int pageIndex, std::function<void()> handler) { pageShown_[pageIndex] = std::move(handler); }
    // Called while the window is first shown and when it closes, by the features that own them.
    std::vector<std::function<void()>> restoreSettings, applySkin, applyRecyclePreference, startUpdateCheck,
        saveSettings;
    // Values a feature keeps in the settings file itself, read and written with the window's own.
    std::vector<std::function<void(const AppIniStorage&)>> restoreStored;
    std::vector<std::function<void(AppIniStorage&)>> saveStored;

    void ShowAtStart();
    bool MayClose() const { return canClose_; }
    void CloseAndSave();

    void SwitchWaitState();
    void SwitchProgressState();
    bool Busy() const { return !canClose_; }

    void CancelClicked();
    void OpenWebsite();
    // Cancel asks first during a restore; a check of a set, which writes nothing, stops at once.
    bool cancelNeedsConfirmation = true;

private:
    explicit MainWindow(HINSTANCE instance) : instance_(instance) {}
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    INT_PTR HandleMessage(HWND from, UINT msg, WPARAM wp, LPARAM lp);
    void BuildControls();
    void CreatePages();
    void CreateOverlays();
    void CreateTooltips();
    void CreateFonts();
    void LayoutPages();
    void CentreOverlay(HWND panel) const;
    void Dispatch(int id, int code);
    void ShowPopup(int listId, POINT at);
    void ShowPage(int index);
    INT_PTR ColorStatic(HDC dc, HWND control);

    HINSTANCE instance_;
    HWND hwnd_ = nullptr;
    HWND tab_ = nullptr;
    HWND pages_[3] = {};
    HWND wait_ = nullptr;
    HWND status_ = nullptr;
    HWND tooltip_ = nullptr;
    HMENU popups_ = nullptr;
    HFONT boldFont_ = nullptr, linkFont_ = nullptr, bigFont_ = nullptr, smallFont_ = nullptr;
    bool canClose_ = true;
    bool linkHot_ = false;
    std::map<int, CommandHandler> commands_;
    std::map<int, KeyHandler> listKeys_;
    std::map<int, std::function<void()>> pageShown_;
    std::map<UINT, MessageHandler> messages_;
};

// The one main window, for the engine callbacks.
extern MainWindow* theMainWindow;

void ShowStatus(const std::string& text);
void ShowStepProgress(int position, int maximum);
void ShowTotalProgress(int position, int maximum);

}  // namespace bv
