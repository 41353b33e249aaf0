// The file counts of a set's log: any bytes as a log, asked for the archive and folder named by
// the input's first two lines, give an answer; and a count line written for any archive name
// reads back as the count written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/logged_file_counts.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto takeLine = [&input] {
    const std::size_t cut = input.find('\n');
    const std::string_view line = input.substr(0, cut);
    input.remove_prefix(cut == std::string_view::npos ? input.size() : cut + 1);
    return line;
  };
  const std::string_view archive = takeLine();
  const std::string_view source = takeLine();
  for (int occurrence = 0; occurrence < 3; ++occurrence) {
    auto count = bv::LoggedFileCount(input, archive, source, occurrence);
    if (count) BV_FUZZ_CHECK(*count >= 0);
  }
  const long long written = static_cast<long long>(size) * 7919;
  const std::string line = bv::FileCountLine(archive, written);
  const std::string log = line + "\r\n" + std::string(input);
  auto count = bv::LoggedFileCount(log, archive, source, 0);
  BV_FUZZ_CHECK(count && *count == written);
  return 0;
}
