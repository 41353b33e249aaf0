/*
 * Times one full read-back of an archive and prints its figures; the measuring function fills the
 * struct that the printing function formats.
 */
#include "verify_time.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "zip_verify.h"

VerifyFigures MeasureVerify(const std::string& archive) {
    VerifyFigures figures;
    auto start = std::chrono::steady_clock::now();
    bv::zip::ArchiveCheck check = bv::zip::VerifyArchive(archive);
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.sound = check.sound;
    figures.entries = check.entries;
    // Linux gives ru_maxrss in KiB, so it is stored unconverted.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    figures.peakRssKib = usage.ru_maxrss;
    return figures;
}

void PrintVerifyLine(const VerifyFigures& figures, double backupSeconds) {
    // A backup time of zero prints ratio 0.00 instead of dividing; 3 s against 12 s prints 0.25.
    std::printf("verify seconds=%.2f ratio=%.2f entries=%d sound=%d peak_rss_kib=%ld\n", figures.seconds,
                backupSeconds > 0 ? figures.seconds / backupSeconds : 0.0, figures.entries, figures.sound ? 1 : 0,
                figures.peakRssKib);
}
