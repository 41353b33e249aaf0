#pragma once
// The update check on the Options tab: "Vérifier maintenant" and the check at start.
namespace bv {

class MainWindow;

// Points the check at this window and at the update server (the built-in address, or the one
// the settings file names under [General] UpdateServer=), and registers CheckUpdatesNow,
// the ShowAtStart step and the window's side of the worker's dialogs.
void RegisterUpdateCheck(MainWindow& form);

}  // namespace bv
