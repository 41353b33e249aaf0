// A set's index file: any bytes are read as an index. A sound index names only files of its own
// folder; one of only what changed names another set of the folder as its base; and the reading
// gives the same answer twice.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/case_folding.h"
#include "base/set_index.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = bv::fuzz::WriteScratchFile("Suite-1797000000.ini", bytes);
  const bv::SetIndex index = bv::ReadSetIndex(path);
  if (index.verdict == bv::SetIndex::Verdict::Sound) {
    BV_FUZZ_CHECK(!index.dirs.empty() || !index.keys.empty());
    for (const auto* entries : {&index.dirs, &index.keys})
      for (const bv::IniEntry& entry : *entries) BV_FUZZ_CHECK(bv::IsPlainEntryIdentifier(entry.key));
    if (index.kind == bv::SetIndex::Kind::Incremental) {
      BV_FUZZ_CHECK(!index.base.empty() && bv::IsPlainEntryIdentifier(index.base));
      BV_FUZZ_CHECK(bv::CaseFolded(index.base) != bv::CaseFolded("Suite-1797000000"));
    }
  }
  const bv::SetIndex again = bv::ReadSetIndex(path);
  BV_FUZZ_CHECK(again.verdict == index.verdict && again.kind == index.kind && again.base == index.base &&
                again.name == index.name && again.date == index.date);
  return 0;
}
