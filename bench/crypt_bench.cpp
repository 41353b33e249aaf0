// What encryption costs: one folder archived, restored and checked without a password and
// with one, side by side, and each term of the bound printed:
//   pbkdf2 ms=<one key derivation on one core> ms=<the same, on every core at once> cores=<n>
//   aes-ctr MB/s=<n> hmac-sha1 MB/s=<n> (the platform's primitives on one thread)
//   backup plain=<s> encrypted=<s> ratio=<encrypted/plain>
//   readback ... (the check a backup runs after writing, with the keys the writing kept)
//   backup+rb ... (the two together: a backup as the program runs it)
//   restore plain=<s> encrypted=<s> ratio=<...>
//   check plain=<s> encrypted=<s> ratio=<...> (a check on its own, deriving every key)
//   floor <s>: the least encryption can add (its bytes through the AES and HMAC above, its key
//         derivations), and each step's added time against it
//   bound <step> plain=<s> + keys=1.2*<entries>*<ms>/<cores>=<s> + 10%=<s> -> <s> (encrypted <s>: within|over)
// Each figure is the median of BV_BENCH_ROUNDS rounds (3), plain and encrypted taking turns.
// Usage: crypt_bench <folder> <work folder> [level=9]
#include "aes_format.h"
#include "counter_mode.h"
#include "crypto.h"
#include "zip_engine.h"
#include "zip_verify.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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

// The platform's AES (in the format's counter mode, 64 KiB at a time) and HMAC-SHA1 on one
// thread, in MB/s: what encryption adds to a run on large files is its bytes at these speeds.
struct Speeds {
    double aes = 0, hmac = 0;
};

Speeds PrimitiveSpeeds() {
    std::vector<unsigned char> block(64 * 1024, 0x5a);
    const unsigned char key[32] = {7};
    const std::size_t total = 128u << 20;
    Speeds speeds;
    bv::crypto::CounterMode counter(key, sizeof key);
    auto start = Clock::now();
    for (std::size_t done = 0; done < total; done += block.size()) counter.apply(block.data(), block.size());
    speeds.aes = total / 1e6 / Since(start);
    bv::crypto::HmacSha1 mac(key, sizeof key);
    start = Clock::now();
    for (std::size_t done = 0; done < total; done += block.size()) mac.update(block.data(), block.size());
    unsigned char code[bv::crypto::HmacSha1::kSize];
    mac.finish(code);
    speeds.hmac = total / 1e6 / Since(start);
    return speeds;
}

struct Run {
    double backup = 0, readBack = 0, restore = 0, check = 0;
    int entries = 0;
    std::uintmax_t bytes = 0;  // the archive's size
};

// One round: the backup, the check that follows it (with the keys the backup kept, as the
// program does), a restore into an empty folder, and a check on its own (as /verify does).
Run Measure(const std::string& folder, const std::filesystem::path& work, int level, const std::string& password) {
    Run run;
    const std::string tag = password.empty() ? "plain" : "encrypted";
    const std::string archive = (work / (tag + ".zip")).string();
    const std::filesystem::path out = work / (tag + "-out");
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    bv::zip::aes::KeyMemo keys(password);
    bv::zip::aes::KeyMemo* kept = password.empty() ? nullptr : &keys;
    auto start = Clock::now();
    bv::zip::AddResult added = bv::zip::AddFolder(folder, archive, level, "", {}, 0, password, kept);
    run.backup = Since(start);
    if (!added.ok) {
        std::fprintf(stderr, "backup failed: %s\n", added.error.c_str());
        std::exit(1);
    }
    run.entries = added.filesAdded;
    run.bytes = std::filesystem::file_size(archive);
    start = Clock::now();
    bv::zip::ArchiveCheck readBack = bv::zip::VerifyArchive(archive, {}, {}, password, kept);
    run.readBack = Since(start);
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
    if (!check.sound || !readBack.sound) {
        std::fprintf(stderr, "check failed\n");
        std::exit(1);
    }
    std::filesystem::remove_all(out);
    std::filesystem::remove(archive);
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each step's median over the rounds.
Run Medians(const std::vector<Run>& runs) {
    auto of = [&](double Run::*step) {
        std::vector<double> values;
        for (const Run& run : runs) values.push_back(run.*step);
        return Median(values);
    };
    Run median;
    median.backup = of(&Run::backup);
    median.readBack = of(&Run::readBack);
    median.restore = of(&Run::restore);
    median.check = of(&Run::check);
    median.entries = runs.front().entries;
    median.bytes = runs.front().bytes;
    return median;
}

void Bound(const char* step, double plain, double encrypted, int entries, double pbkdf2, unsigned cores) {
    const double keys = 1.2 * entries * pbkdf2 / cores, margin = 0.10 * plain, bound = plain + keys + margin;
    std::printf("bound %-9s plain=%.2f + keys=1.2*%d*%.3fms/%u=%.2f + 10%%=%.2f -> %.2f s (encrypted %.2f s: %s)\n", step,
                plain, entries, pbkdf2 * 1000, cores, keys, margin, bound, encrypted, encrypted <= bound ? "within" : "over");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <work folder> [level]\n", argv[0]);
        return 2;
    }
    const int level = argc > 3 ? std::atoi(argv[3]) : 9;
    const char* roundsText = std::getenv("BV_BENCH_ROUNDS");
    const int rounds = std::max(1, roundsText ? std::atoi(roundsText) : 3);
    const std::filesystem::path work(argv[2]);
    std::filesystem::create_directories(work);
    const double pbkdf2 = KeyDerivationSeconds();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // The same on every core at once: what the threads of a run get from the platform together.
    std::vector<double> each(cores);
    {
        std::vector<std::thread> threads;
        for (unsigned c = 0; c < cores; ++c) threads.emplace_back([&each, c] { each[c] = KeyDerivationSeconds(); });
        for (std::thread& thread : threads) thread.join();
    }
    double together = 0;
    for (double seconds : each) together += seconds / cores;
    std::printf("pbkdf2 ms=%.3f (one thread) ms=%.3f (each of %u threads at once) cores=%u rounds=%d\n", pbkdf2 * 1000,
                together * 1000, cores, cores, rounds);
    // A first round without a password warms the caches; then the two take turns, round after round.
    Measure(argv[1], work, level, {});
    std::vector<Run> plainRuns, encryptedRuns;
    for (int r = 0; r < rounds; ++r) {
        plainRuns.push_back(Measure(argv[1], work, level, {}));
        encryptedRuns.push_back(Measure(argv[1], work, level, "mot de passe de banc"));
    }
    const Run plain = Medians(plainRuns), encrypted = Medians(encryptedRuns);
    auto line = [](const char* step, double a, double b) {
        std::printf("%-9s plain=%.3f s encrypted=%.3f s ratio=%.3f\n", step, a, b, a > 0 ? b / a : 0.0);
    };
    const Speeds speeds = PrimitiveSpeeds();
    std::printf("aes-ctr MB/s=%.0f hmac-sha1 MB/s=%.0f (one thread)\n", speeds.aes, speeds.hmac);
    std::printf("entries=%d level=%d archive bytes=%ju encrypted=%ju (medians of %d rounds)\n", plain.entries, level,
                plain.bytes, encrypted.bytes, rounds);
    line("backup", plain.backup, encrypted.backup);
    line("readback", plain.readBack, encrypted.readBack);
    line("backup+rb", plain.backup + plain.readBack, encrypted.backup + encrypted.readBack);
    line("restore", plain.restore, encrypted.restore);
    line("check", plain.check, encrypted.check);
    // The least that encryption can add at the platform's speeds: every encrypted byte through
    // AES and HMAC once, spread over every core, plus the key derivations.
    const double floor = encrypted.bytes / 1e6 * (1 / speeds.aes + 1 / speeds.hmac) / cores +
                         encrypted.entries * pbkdf2 / cores;
    std::printf("floor     %.3f s: %ju bytes through AES and HMAC at the speeds above, and %d key derivations, on %u cores\n",
                floor, encrypted.bytes, encrypted.entries, cores);
    auto added = [&](const char* step, double a, double b) {
        std::printf("added     %-9s %.3f s = floor x%.2f\n", step, b - a, floor > 0 ? (b - a) / floor : 0.0);
    };
    added("backup", plain.backup, encrypted.backup);
    added("restore", plain.restore, encrypted.restore);
    added("check", plain.check, encrypted.check);
    Bound("backup", plain.backup, encrypted.backup, plain.entries, pbkdf2, cores);
    Bound("backup+rb", plain.backup + plain.readBack, encrypted.backup + encrypted.readBack, plain.entries, pbkdf2, cores);
    Bound("restore", plain.restore, encrypted.restore, plain.entries, pbkdf2, cores);
    Bound("check", plain.check, encrypted.check, plain.entries, pbkdf2, cores);
    return 0;
}
