#pragma once
// Places the controls of the details window in pixels, scaled to the window's DPI, and moves
// them with the window's edges they are anchored to when it is resized.
#include <windows.h>

namespace bv::updater {

// Client size the form is designed for, in pixels at 96 DPI.
inline constexpr int kDesignClientWidth = 592;
inline constexpr int kDesignClientHeight = 238;
// Smallest outer size of the window, in pixels at 96 DPI.
inline constexpr int kMinWindowWidth = 600;
inline constexpr int kMinWindowHeight = 272;
// The mail link sizes itself to its text up to this width.
inline constexpr int kMailMaxWidth = 153;

// Pixels at 96 DPI to pixels at the window's DPI.
int Scale(HWND window, int pixels);

// Moves every control to its place for the current client size. `mailWidth` is the width of
// the mail link at 96 DPI, which follows its text.
void LayOutControls(HWND window, int mailWidth);

// Gives the window the design client size at its DPI and centres it on the desktop.
void SizeAndCentre(HWND window);

}  // namespace bv::updater
