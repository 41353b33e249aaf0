#pragma once
// The update run: the action button's press (or the automatic start) and the download of the
// new program file in chunks, with progress, speed and time left.
namespace bv::updater {

struct MainWindow;

// Acts on the caption of the action button: start a run, stop the download, or restart the
// main program.
void StartStop(MainWindow& window);

}  // namespace bv::updater
