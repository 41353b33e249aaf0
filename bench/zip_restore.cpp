// Restores one archive with the engine into a folder and prints one line of figures:
//   restore files=<n> skipped=<n> failed=<n> seconds=<s>
// Usage: zip_restore <archive> <folder> [<entry name>]   (the folder is made when missing; with
// an entry name only that entry is restored, as a restore of picked files does)
// Built natively and for Windows, so the same restore can be timed under Wine.
#include "file_system.h"
#include "zip_engine.h"

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <archive> <folder>\n", argv[0]);
        return 2;
    }
    bv::zip::CreateFolder(argv[2]);
    int pumps = 0;
    bv::zip::Callbacks callbacks;
    callbacks.pump = [&] { ++pumps; };
    auto start = std::chrono::steady_clock::now();
    bv::zip::ExtractChoice choice;
    if (argc > 3) {
        const std::string picked = argv[3];
        choice.picked = [picked](std::string_view name) { return name == picked; };
    }
    bv::zip::ExtractResult result = bv::zip::ExtractPicked(argv[1], argv[2], choice, callbacks);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!result.ok) {
        std::fprintf(stderr, "failed: %s\n", result.error.c_str());
        return 1;
    }
    std::printf("restore files=%d skipped=%zu failed=%zu seconds=%.2f pumps=%d\n", result.extracted,
                result.skipped.size(), result.failed.size(), seconds, pumps);
    return result.failed.empty() ? 0 : 1;
}
