#pragma once
// After the download: the digest check, the wait for the main program to close, the move of
// the new file over the old one, and the restart.
namespace bv::updater {

struct MainWindow;

// Ends in the Done state after a successful replacement, else in the Ready state.
void VerifyAndInstall(MainWindow& window);

// Starts the replaced main program and closes the updater's window.
void RestartMainProgram(MainWindow& window);

}  // namespace bv::updater
