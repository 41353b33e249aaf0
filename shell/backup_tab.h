#pragma once
#include <string>

#include "engine/run_events.h"

namespace bv {
class MainWindow;
// "Créer la sauvegarde" and the compression level box.
void RegisterBackupTab(MainWindow& form);
void StartBackup(MainWindow& form);
// The compression level of the spin box's text: non-numeric counts as 0, held to 0..9.
int CompressionLevel(const std::string& text);
// The file-limit question (Abort, Retry, Ignore; Retry the default).
FileLimitAnswer AskFileLimit(const std::string& folder, long long count, long long limit);
}  // namespace bv
