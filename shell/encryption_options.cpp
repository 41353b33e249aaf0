/*
 * Ties the encryption boxes of the window to the settings file and finds the password for a backup
 * or for an existing set. The sealed text in g_sealed links the two halves: the restore step fills
 * it, the save step replaces or clears it, and both password functions open it through Remembered.
 * Both take a typed password before the remembered one, and open the password window only when
 * neither serves.
 */
#include "shell/encryption_options.h"

#include <windows.h>

#include <optional>

#include "base/backup_choices.h"
#include "engine/remembered_password.h"
#include "engine/set_password.h"
#include "shell/crypt_options_msg.h"
#include "shell/main_window.h"
#include "shell/password_window.h"
#include "shell/resource.h"
#include "win/message_box.h"
#include "win/string_table.h"

namespace bv {

namespace {

// The sealed text read from the settings file (or sealed since): one main window a process.
std::string g_sealed;

constexpr int kFollowers[] = {IDC_lPassword, IDC_ePassword, IDC_lPasswordAgain, IDC_ePasswordAgain, IDC_cbRememberPassword};

void ShowEnabled(const MainWindow& form) {
    const bool on = form.Checked(IDC_cbEncrypt);
    for (int id : kFollowers) EnableWindow(form.Item(id), on);
}

// When `differ` is set, `password` still holds the first box's text, so look at `differ` before
// using it. Two empty boxes count as equal.
struct Typed {
    std::string password;
    bool differ = false;
};

Typed TypedPasswords(const MainWindow& form) {
    Typed typed;
    typed.password = form.Text(IDC_ePassword);
    typed.differ = typed.password != form.Text(IDC_ePasswordAgain);
    return typed;
}

bool Remembering(const MainWindow& form) { return form.Checked(IDC_cbEncrypt) && form.Checked(IDC_cbRememberPassword); }

// The remembered password, when there is one and it opens; `unreadable` says one is there that
// does not.
std::optional<std::string> Remembered(const MainWindow& form, bool& unreadable) {
    unreadable = false;
    // Unticking the box puts the remembered password out of use at once, before a save clears it,
    // and `unreadable` stays false.
    if (g_sealed.empty() || !form.Checked(IDC_cbRememberPassword)) return std::nullopt;
    std::optional<std::string> password = UnprotectPassword(g_sealed);
    unreadable = !password;
    return password;
}

// With either checkbox off, an empty value overwrites the stored seal. With both on and both boxes
// empty, nothing new was typed, so the seal read earlier is written back unchanged. A filled
// second box alone counts as a difference, not as empty.
void SaveSealed(MainWindow& form, AppIniStorage& storage) {
    if (!Remembering(form)) {
        g_sealed.clear();
    } else if (Typed typed = TypedPasswords(form); !typed.password.empty() || typed.differ) {
        // Two different passwords: the one remembered before stays.
        if (typed.differ) {
            ShowMessage(MsgKind::Error, LoadMsg(IDS_CRYPT_PASSWORDS_DIFFER_KEPT));
        } else if (std::optional<std::string> sealed = ProtectPassword(typed.password)) {
            g_sealed = *sealed;
        } else {
            ShowMessage(MsgKind::Error, LoadMsg(IDS_CRYPT_NOT_SEALED));
        }
    }
    storage.WriteString(kProtectedPasswordKey, g_sealed);
}

}  // namespace

void RegisterEncryptionOptions(MainWindow& form) {
    g_sealed.clear();
    ShowEnabled(form);
    form.OnCommand(IDC_cbEncrypt, [&form](int code) { if (code == BN_CLICKED) ShowEnabled(form); });
    form.restoreStored.push_back([&form](const AppIniStorage& storage) {
        g_sealed = storage.ReadString(kProtectedPasswordKey).value_or(std::string());
        ShowEnabled(form);
    });
    form.saveStored.push_back([&form](AppIniStorage& storage) { SaveSealed(form, storage); });
}

bool BackupPasswordFromWindow(MainWindow& form, std::string& password) {
    password.clear();
    if (!form.Checked(IDC_cbEncrypt)) return true;
    const Typed typed = TypedPasswords(form);
    if (typed.differ) {
        ShowMessage(MsgKind::Error, LoadMsg(IDS_CRYPT_PASSWORDS_DIFFER));
        return false;
    }
    if (!typed.password.empty()) {
        password = typed.password;
        return true;
    }
    bool unreadable = false;
    if (std::optional<std::string> remembered = Remembered(form, unreadable)) {
        password = std::move(*remembered);
        return true;
    }
    PasswordQuestion question;
    question.why = (unreadable ? LoadMsg(IDS_CRYPT_REMEMBERED_UNREADABLE_WINDOW) + "\r\n" : std::string()) + LoadMsg(IDS_CRYPT_ASK_BACKUP);
    // A slip here would encrypt the set with a password the user does not know, hence the second
    // entry; SetPasswordFromWindow asks once because it can test the answer against the set.
    question.twice = true;
    std::optional<std::string> asked = AskPassword(form.Handle(), question);
    if (!asked) return false;
    password = std::move(*asked);
    return true;
}

bool SetPasswordFromWindow(MainWindow& form, const std::string& indexPath, const std::string& setLine,
                           std::string& password) {
    password.clear();
    std::vector<std::string> known;
    // Boxes that differ are passed over without a message here, since a password is only tried
    // against the set, and another source may still fit.
    if (const Typed typed = TypedPasswords(form); !typed.differ && !typed.password.empty()) known.push_back(typed.password);
    bool unreadable = false;
    if (std::optional<std::string> remembered = Remembered(form, unreadable)) known.push_back(std::move(*remembered));
    // With no candidate, an empty one still makes the loop call CheckSetPassword once, so a set in
    // clear is recognised without a question.
    if (known.empty()) known.emplace_back();
    for (const std::string& candidate : known) {
        switch (CheckSetPassword(indexPath, candidate)) {
        // `password` stays empty here even if a candidate was at hand. On Wrong or Needed, the
        // break leaves only the switch, so a remembered password is still tried after a typed one
        // that failed.
        case SetPassword::NotEncrypted: return true;
        case SetPassword::Fits: password = candidate; return true;
        case SetPassword::Needed:
        case SetPassword::Wrong: break;
        }
    }
    PasswordQuestion question;
    question.why = (unreadable ? LoadMsg(IDS_CRYPT_REMEMBERED_UNREADABLE_WINDOW) + "\r\n" : std::string()) +
                   FormatMsg(LoadMsg(IDS_CRYPT_ASK_SET), {setLine});
    question.fits = [&indexPath](const std::string& typed) { return CheckSetPassword(indexPath, typed) == SetPassword::Fits; };
    std::optional<std::string> asked = AskPassword(form.Handle(), question);
    if (!asked) return false;
    password = std::move(*asked);
    return true;
}

}  // namespace bv
