#pragma once
// The settings file: where the window was, the focused control, and the stored control
// values (the exclusion list among them), kept in an INI file beside the program (its name with ".ini").
// Read when the window is first shown, written when it closes, never in between; a file
// that cannot be read or written is passed over without a word.
#include <string>

namespace bv {

class IniDocument;
class MainWindow;

// "X.ini" beside "X.exe".
std::string SettingsFilePathFor(const std::string& programPath);
std::string SettingsFilePath();

// Applies what the document holds to the window; a value missing from it leaves its control
// as it is.
void RestoreSettings(MainWindow& form, IniDocument& settings);
// Puts the window's placement, focused control and stored values into the document.
void SaveSettings(MainWindow& form, IniDocument& settings);

// Restores from the file at show and writes it at close.
void RegisterSettings(MainWindow& form, const std::string& path = SettingsFilePath());

}  // namespace bv
