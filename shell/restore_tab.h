#pragma once
// The Restore tab: the list of backup sets found in a folder, their deletion, their restore,
// and the recycle-bin preference of the Options tab.
namespace bv {
class MainWindow;
void RegisterRestoreTab(MainWindow& form);
}  // namespace bv
