// What encryption costs: one folder archived, restored and checked without a password and
// with one, side by side, and each term of the bound printed:
//   pbkdf2 ms=<one key derivation on one core> cores=<n>
//   backup plain=<s> encrypted=<s> ratio=<encrypted/plain>
//   restore plain=<s> encrypted=<s> ratio=<...>
//   check plain=<s> encrypted=<s> ratio=<...>
//   bound <step> plain=<s> + keys=1.2*<entries>*<ms>/<cores>=<s> + 10%=<s> -> <s> (encrypted <s>: within|over)
// Usage: crypt_bench <folder> <work folder> [level=9]
#include "aes_format.h"
#include "crypto.h"
#include "zip_engine.h"
#include "zip_verify.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One PBKDF2 of the format on this thread, averaged.
double KeyDerivationSeconds() {
    unsigned char salt[16] = {1, 2, 3}, keys[66];
    const int rounds = 200;
    auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        salt[0] = static_cast<unsigned char>(i);
        bv::crypto::Pbkdf2HmacSha1("mot de passe", salt, sizeof salt, bv::zip::aes::kIterations, keys, sizeof keys);
    }
    return Since(start) / rounds;
}

struct Run {
    double backup = 0, restore = 0, check = 0;
    int entries = 0;
};

Run Measure(const std::string& folder, const std::filesystem::path& work, int level, const std::string& password) {
    Run run;
    const std::string tag = password.empty() ? "plain" : "encrypted";
    const std::string archive = (work / (tag + ".zip")).string();
    const std::filesystem::path out = work / (tag + "-out");
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    auto start = Clock::now();
    bv::zip::AddResult added = bv::zip::AddFolder(folder, archive, level, "", {}, 0, password);
    run.backup = Since(start);
    if (!added.ok) {
        std::fprintf(stderr, "backup failed: %s\n", added.error.c_str());
        std::exit(1);
    }
    run.entries = added.filesAdded;
    start = Clock::now();
    bv::zip::ExtractResult restored = bv::zip::ExtractAll(archive, out.string(), false, {}, password);
    run.restore = Since(start);
    if (!restored.ok || !restored.failed.empty()) {
        std::fprintf(stderr, "restore failed: %s\n", restored.error.c_str());
        std::exit(1);
    }
    start = Clock::now();
    bv::zip::ArchiveCheck check = bv::zip::VerifyArchive(archive, {}, {}, password);
    run.check = Since(start);
    if (!check.sound) {
        std::fprintf(stderr, "check failed\n");
        std::exit(1);
    }
    std::filesystem::remove_all(out);
    std::filesystem::remove(archive);
    return run;
}

void Bound(const char* step, double plain, double encrypted, int entries, double pbkdf2, unsigned cores) {
    const double keys = 1.2 * entries * pbkdf2 / cores, margin = 0.10 * plain, bound = plain + keys + margin;
    std::printf("bound %-7s plain=%.2f + keys=1.2*%d*%.3fms/%u=%.2f + 10%%=%.2f -> %.2f s (encrypted %.2f s: %s)\n", step,
                plain, entries, pbkdf2 * 1000, cores, keys, margin, bound, encrypted, encrypted <= bound ? "within" : "over");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <work folder> [level]\n", argv[0]);
        return 2;
    }
    const int level = argc > 3 ? std::atoi(argv[3]) : 9;
    const std::filesystem::path work(argv[2]);
    std::filesystem::create_directories(work);
    const double pbkdf2 = KeyDerivationSeconds();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("pbkdf2 ms=%.3f cores=%u\n", pbkdf2 * 1000, cores);
    // Each twice, the first to warm the caches; the second counts.
    Measure(argv[1], work, level, {});
    const Run plain = Measure(argv[1], work, level, {});
    const Run encrypted = Measure(argv[1], work, level, "mot de passe de banc");
    auto line = [](const char* step, double a, double b) {
        std::printf("%-7s plain=%.2f s encrypted=%.2f s ratio=%.3f\n", step, a, b, a > 0 ? b / a : 0.0);
    };
    std::printf("entries=%d level=%d\n", plain.entries, level);
    line("backup", plain.backup, encrypted.backup);
    line("restore", plain.restore, encrypted.restore);
    line("check", plain.check, encrypted.check);
    Bound("backup", plain.backup, encrypted.backup, plain.entries, pbkdf2, cores);
    Bound("restore", plain.restore, encrypted.restore, plain.entries, pbkdf2, cores);
    Bound("check", plain.check, encrypted.check, plain.entries, pbkdf2, cores);
    return 0;
}
