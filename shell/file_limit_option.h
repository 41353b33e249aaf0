#pragma once
// The Options tab's "Limite de fichiers par dossier": how many files a folder may hold to be
// saved without a question (65,500 to 10,000,000; 65,500 at first start).
#include <optional>

namespace bv {

class MainWindow;

void RegisterFileLimitOption(MainWindow& form);

// The limit the box holds; none when its text is not a number of the range.
std::optional<long long> FileLimitFromWindow(const MainWindow& form);

}  // namespace bv
