// The archive reader's central directory: any bytes read as an archive are refused with a
// reason or give a directory, and each entry's local header can be looked up.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/case_folding.h"
#include "fuzz/fuzz_check.h"
#include "zip_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The archive lives in memory: nothing is written to disk.
  const int fd = ::memfd_create("archive", MFD_CLOEXEC);
  BV_FUZZ_CHECK(fd >= 0);
  BV_FUZZ_CHECK(::write(fd, data, size) == static_cast<ssize_t>(size));
  bv::zip::File archive(fd);

  // The central directory alone, and the local headers of a few entries one by one, as a
  // restore of picked files reads them.
  bv::zip::Directory central;
  std::string error;
  const bool listed = bv::zip::ReadCentralDirectory(archive, central, error);
  std::vector<bool> alone;
  for (std::size_t i = 0; listed && i < central.entries.size() && i < 64; ++i)
    alone.push_back(bv::zip::CheckLocalHeaders(archive, central, {i}, error));

  bv::zip::Directory directory;
  error.clear();
  if (!bv::zip::ReadDirectory(archive, directory, error)) {
    BV_FUZZ_CHECK(!error.empty());
    return 0;
  }
  // What the whole check lets through, the check of one entry lets through too.
  BV_FUZZ_CHECK(listed && central.entries.size() == directory.entries.size());
  for (bool sound : alone) BV_FUZZ_CHECK(sound);
  bv::zip::ReadWindow window(archive, size, 4096);
  std::size_t looked = 0;
  for (const bv::zip::DirectoryEntry& entry : directory.entries) {
    if (++looked > 64) break;  // enough to reach the local headers; the rest is the same work
    std::uint64_t offset = 0;
    (void)bv::zip::DataOffset(window, entry, offset);
    // Names are compared folded: folding twice changes nothing more.
    const std::string folded = bv::CaseFolded(entry.name);
    BV_FUZZ_CHECK(bv::CaseFolded(folded) == folded);
  }
  return 0;
}
