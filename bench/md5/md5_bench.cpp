// Throughput of FileDigest on one file: best of several runs, printed in MB/s.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "updater/md5/md5_api.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bv_md5_bench <file> [runs]\n");
    return 2;
  }
  const std::string path = argv[1];
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  std::error_code error;
  const std::uint64_t size = std::filesystem::file_size(path, error);
  // Starts above any plausible run time, so the first run replaces it and later runs can only
  // lower it.
  double best = 1e30;
  std::string hex;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    // The hex conversion is inside the timed span too, though its cost does not grow with the
    // file.
    hex = bv::DigestToHex(bv::FileDigest(path));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  // Megabytes are decimal here: 200000000 bytes in a best run of 0.5 s print as 400 MB/s.
  std::printf("%s  bv FileDigest  %.0f MB/s (%.3f s for %llu bytes)\n", hex.c_str(), size / best / 1e6, best,
              static_cast<unsigned long long>(size));
  return 0;
}
