// A set's list of files: any bytes are refused with a reason or give a list whose paths stay in
// their folders, whose holders are plain names, and whose text, written again, reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/file_list.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto list = bv::ParseFileList(text, error);
  if (!list) {
    BV_FUZZ_CHECK(!error.empty());
    return 0;
  }
  for (const auto& folder : list->folders)
    for (const auto& file : folder.files) {
      BV_FUZZ_CHECK(!file.path.empty() && file.path.front() != '/' && file.path.find("..") != 0);
      BV_FUZZ_CHECK(file.path.find_first_of("\\:") == std::string::npos);
      BV_FUZZ_CHECK(!file.holder.empty() && file.holder.find_first_of("\\/:") == std::string::npos);
    }
  const std::string again = bv::FileListText(*list);
  const auto reread = bv::ParseFileList(again, error);
  BV_FUZZ_CHECK(reread && bv::FileListText(*reread) == again);
  return 0;
}
