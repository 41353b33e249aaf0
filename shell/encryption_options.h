#pragma once
// The Options tab's group "Chiffrement": encrypt the backups, the password typed twice, and
// whether Windows keeps it (sealed for the current user, see engine/remembered_password.h) for
// the backups that run on their own. The settings file holds the sealed form only; the boxes
// are never filled from it.
#include <string>

namespace bv {

class MainWindow;

void RegisterEncryptionOptions(MainWindow& form);

// The password a backup through the window encrypts with: "" when encryption is off; the one
// typed in the group, else the remembered one, else one asked for (twice). False when nothing is
// to run: the group's two boxes differ (said), or the question was cancelled.
bool BackupPasswordFromWindow(MainWindow& form, std::string& password);

// The password of the set of `indexPath` for a restore, a browse or a check through the window:
// "" for a set in clear; the one typed in the group or the remembered one when it fits, else
// one asked for until it fits. The check reads only the first encrypted entry's header. False
// when the question was cancelled: nothing is to run.
bool SetPasswordFromWindow(MainWindow& form, const std::string& indexPath, const std::string& setLine,
                           std::string& password);

}  // namespace bv
