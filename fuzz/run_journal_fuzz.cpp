// The journal of a backup run: any bytes, read for the stem given by the input's first line.
// Every name it gives begins with the stem, is a temporary name of a member, names no folder,
// and the reading gives the same answer twice.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/run_journal.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\n');
  const std::string_view stem = cut == std::string_view::npos ? std::string_view("Old-1797000000") : input.substr(0, cut);
  const std::string_view text = cut == std::string_view::npos ? input : input.substr(cut + 1);

  const auto members = bv::RunJournalMembers(text, stem);
  for (const auto& name : members) {
    BV_FUZZ_CHECK(name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0);
    BV_FUZZ_CHECK(name.find_first_of(std::string_view("\\/:\0\r\n", 6)) == std::string::npos);
    BV_FUZZ_CHECK(bv::IsRunLeftoverName(name) && !bv::IsRunJournalName(name));
  }
  BV_FUZZ_CHECK(bv::RunJournalMembers(text, stem) == members);
  return 0;
}
