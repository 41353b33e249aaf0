// The archive reader's extraction: any bytes, as an archive file, extract or are refused,
// and nothing is ever written outside the base folder. The base folder lies a few levels
// down in the scratch folder, so an entry that climbs out with ".." is caught there; it is
// emptied after every run.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_folder.h"
#include "zip_engine.h"

namespace {

constexpr int kDepth = 6;

// scratch/d/d/d/d/d/d/out/
const std::string& BaseFolder() {
  static const std::string base = [] {
    std::string path = bv::fuzz::ScratchFolder();
    for (int i = 0; i < kDepth; ++i) path += "d/";
    path += "out/";
    std::filesystem::create_directories(path);
    return path;
  }();
  return base;
}

// True when everything in the scratch folder is the archive, the folders down to the base
// folder, or lies inside the base folder.
bool NothingOutsideTheBase(const std::string& archive) {
  const std::filesystem::path base = std::filesystem::path(BaseFolder()).parent_path();
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(bv::fuzz::ScratchFolder(), error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::filesystem::path path = it->path();
    if (path == archive) continue;
    if (path == base) {
      it.disable_recursion_pending();
      continue;
    }
    const auto relative = path.lexically_relative(base);  // an ancestor of the base: "..", "../.." ...
    bool ancestor = !relative.empty();
    for (const auto& part : relative) ancestor = ancestor && part == "..";
    if (!ancestor || !it->is_directory()) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string base = BaseFolder();
  const std::string archive =
      bv::fuzz::WriteScratchFile("archive.zip", std::string_view(reinterpret_cast<const char*>(data), size));
  const bv::zip::ExtractResult result = bv::zip::ExtractAll(archive, base, /*overwrite=*/true);
  if (!result.ok) BV_FUZZ_CHECK(!result.error.empty());
  BV_FUZZ_CHECK(result.extracted >= 0);
  BV_FUZZ_CHECK(NothingOutsideTheBase(archive));
  bv::fuzz::EmptyFolder(base);
  return 0;
}
