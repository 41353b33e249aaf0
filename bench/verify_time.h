#pragma once
// The time it takes to read an archive back whole (every entry inflated, its CRC compared), for
// the benchmark's line beside the backup time.
#include <string>

struct VerifyFigures {
    bool sound = false;
    int entries = 0;
    double seconds = 0;
    long peakRssKib = 0;  // the process's peak after the check: flat when no higher than before
};

VerifyFigures MeasureVerify(const std::string& archive);

// "verify seconds=<s> ratio=<verify/backup> entries=<n> sound=<0|1> peak_rss_kib=<n>"
void PrintVerifyLine(const VerifyFigures& figures, double backupSeconds);
