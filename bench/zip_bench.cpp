// Archives one folder with the engine and prints one line of figures; with verify=1 it then
// reads the archive back whole and prints the time that took beside it:
//   engine level=<n> threads=<n> files=<n> seconds=<s> bytes=<archive size> peak_rss_kib=<n>
//   verify seconds=<s> ratio=<verify/backup> entries=<n> sound=<0|1> peak_rss_kib=<n>
// Usage: zip_bench <folder> <archive> [level=9] [threads=0 (one per processor)] [verify=0]
#include "verify_time.h"
#include "zip_engine.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <archive> [level] [threads]\n", argv[0]);
        return 2;
    }
    int level = argc > 3 ? std::atoi(argv[3]) : 9;
    int threads = argc > 4 ? std::atoi(argv[4]) : 0;
    int pumps = 0;
    bv::zip::Callbacks callbacks;
    callbacks.pump = [&] { ++pumps; };
    auto start = std::chrono::steady_clock::now();
    bv::zip::AddResult result = bv::zip::AddFolder(argv[1], argv[2], level, "Cr\xC3\xA9\xC3\xA9 avec Brimvault",
                                                   callbacks, threads);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!result.ok) {
        std::fprintf(stderr, "failed: %s\n", result.error.c_str());
        return 1;
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("engine level=%d threads=%d files=%d seconds=%.2f bytes=%llu peak_rss_kib=%ld pumps=%d left_out=%zu\n",
                level, threads, result.filesAdded, seconds,
                static_cast<unsigned long long>(std::filesystem::file_size(argv[2])), usage.ru_maxrss, pumps,
                result.leftOut.size());
    if (argc > 5 && std::atoi(argv[5]) != 0) PrintVerifyLine(MeasureVerify(argv[2]), seconds);
    return 0;
}
