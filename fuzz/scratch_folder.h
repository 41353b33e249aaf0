#pragma once
// A private folder for one fuzzing process, below $TMPDIR (or /tmp), removed with all it
// holds when the process ends. Targets that need files write only inside it.
#include <string>
#include <string_view>

namespace bv::fuzz {

// The folder, made on first use; ends with '/'.
const std::string& ScratchFolder();

// Writes `bytes` to `name` inside the scratch folder and returns the file's path.
std::string WriteScratchFile(std::string_view name, std::string_view bytes);

// Removes everything below `folder` (the folder itself stays).
void EmptyFolder(const std::string& folder);

}  // namespace bv::fuzz
