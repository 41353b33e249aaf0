// Runs the backup engine alone, as the window runs it but without any window, and prints one
// line of figures; the window benchmark sets these beside the same runs through the window.
//   backup seconds=<s> outcome=<n> files=<n> index=<index file>
//   restore seconds=<s> outcome=<n> problems=<n>
// Usage: engine_run backup <folder> <destination> <name> [verify 0|1] [exclusion pattern...]
//        engine_run restore <index file> [overwrite 0|1]
//        engine_run check <archive>
#include "engine/backup_restore.h"
#include "engine/create_backup.h"
#include "zip_verify.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Backup(int argc, char** argv) {
    bv::BackupRequest request;
    request.folders = {argv[2]};
    request.destination = argv[3];
    request.name = argv[4];
    request.level = 9;
    request.verify = argc <= 5 || std::strcmp(argv[5], "0") != 0;
    for (int i = 6; i < argc; ++i) request.exclusions.push_back(argv[i]);
    request.settingsSource = "engine_run";
    auto start = std::chrono::steady_clock::now();
    bv::RunResult result = bv::CreateBackup(request, bv::RunEvents{});
    double seconds = SecondsSince(start);
    long long files = 0;
    for (const bv::ItemReport& item : result.items) files += item.files;
    std::printf("backup seconds=%.2f outcome=%d files=%lld index=%s\n", seconds, static_cast<int>(result.outcome),
                files, result.indexPath.c_str());
    return static_cast<int>(result.outcome);
}

int Restore(int argc, char** argv) {
    bv::RestoreRequest request;
    request.indexPath = argv[2];
    request.options.overwriteFiles = argc > 3 && std::strcmp(argv[3], "1") == 0;
    auto start = std::chrono::steady_clock::now();
    bv::RunEvents events;
    if (std::getenv("BV_ENGINE_RUN_STATUS"))
        events.status = [start](const std::string& text) { std::fprintf(stderr, "%.2f %s\n", SecondsSince(start), text.c_str()); };
    bv::RunResult result = bv::RestoreSet(request, events);
    double seconds = SecondsSince(start);
    std::printf("restore seconds=%.2f outcome=%d problems=%zu\n", seconds, static_cast<int>(result.outcome),
                result.problems.size());
    return static_cast<int>(result.outcome);
}

}  // namespace

// The check a restore makes of an archive before it writes anything.
int Check(char** argv) {
    auto start = std::chrono::steady_clock::now();
    bv::zip::ArchiveCheck check = bv::zip::VerifyArchive(argv[2]);
    std::printf("check seconds=%.2f sound=%d entries=%d\n", SecondsSince(start), check.sound ? 1 : 0, check.entries);
    return check.sound ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "backup") == 0) return Backup(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "restore") == 0) return Restore(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "check") == 0) return Check(argv);
    std::fprintf(stderr, "usage: %s backup <folder> <destination> <name> [verify 0|1]\n"
                         "       %s restore <index file> [overwrite 0|1]\n"
                         "       %s check <archive>\n", argv[0], argv[0], argv[0]);
    return 2;
}
