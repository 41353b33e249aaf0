#pragma once
// Each feature of the window registers its handlers and its steps of show and close here.
namespace bv {
class TfmMain;
void RegisterFeatures(TfmMain& form);
}  // namespace bv
