#pragma once
// Each feature of the window registers its handlers and its steps of show and close here.
namespace bv {
class MainWindow;
void RegisterFeatures(MainWindow& form);
}  // namespace bv
