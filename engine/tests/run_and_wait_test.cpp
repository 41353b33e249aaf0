/*
 * Starts a child program through bv::RunAndWait and checks the exit code handed back, the effect
 * of a time-out, what the child receives and whether window messages are handled meanwhile. The
 * child is the test program's companion or a copy of it, and its first parameter picks what it
 * does. Where an exit code says too little, the child writes a report into a scratch folder, which
 * the test reads once RunAndWait has returned. The fourth argument is the time-out in
 * milliseconds, with 0 for none.
 */
#include "engine/command_line.h"
#include "engine/folders.h"
#include "engine/run_and_wait.h"
#include "engine/tests/box_answerer.h"
#include "engine/tests/scratch_folder.h"
#include "win/text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The file name is appended as is, so the folder has to end with a separator.
std::string ChildPath() { return bv::GetProgramFolder() + "bv_test_child.exe"; }

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(RunAndWait, ReturnsTheChildsExitCode) {
    // Codes above 255 show that the whole value comes back: cut to one byte, 12345 would arrive as
    // 57.
    for (int code : {0, 1, 42, 259 + 1, 12345}) {
        EXPECT_EQ(bv::RunAndWait(ChildPath(), "exit " + std::to_string(code), true, 0), code);
    }
    EXPECT_EQ(bv::RunAndWait(ChildPath(), "exit 3", false, 0), 3);
}

// The 5000 ms time-out bounds the test: a wait that took 259 for "still running" would end with
// kRunFailed rather than hang.
TEST(RunAndWait, ChildExitingWithTheStillActiveValueIsNotWaitedForForever) {
    // 259 is STILL_ACTIVE; the end of the process decides, not the value of its code.
    EXPECT_EQ(bv::RunAndWait(ChildPath(), "exit 259", true, 5000), 259);
}

TEST(RunAndWait, ProgramPathWithBlanksStartsThatProgram) {
    bv::test::ScratchFolder folder("bv engine dossier avec blancs");
    std::string copy = folder.path() + "enfant test.exe";
    ASSERT_TRUE(CopyFileW(bv::Widen(ChildPath()).c_str(), bv::Widen(copy).c_str(), FALSE));
    std::string report = folder.path() + "args.txt";
    std::string parameters = "args ";
    parameters += bv::QuoteArgument(report);
    // The child uses up the report path itself, which leaves "un" as the one counted argument and
    // 1 as the exit code.
    parameters += " un";
    ASSERT_EQ(bv::RunAndWait(copy, parameters, true, 0), 1);
    EXPECT_EQ(bv::test::ReadFileBytes(report), "un\n--\n\n==\nun\n--\n");
}

TEST(RunAndWait, MissingProgramGives9999AndSaysSoToTheCaller) {
    bv::test::ScratchFolder folder;
    std::string missing = folder.path() + "absent.exe";
    bv::test::BoxAnswerer answerer;
    std::string failure;
    // The failure text comes back through the last argument, and the answerer must have seen
    // nothing.
    EXPECT_EQ(bv::RunAndWait(missing, "EXPORT x y", true, 0, &failure), bv::kRunFailed);
    EXPECT_EQ(failure, "Impossible d'executer l'application " + missing);
    EXPECT_TRUE(answerer.Seen().empty());
}

TEST(RunAndWait, ChildStillRunningAtTheTimeOutIsEndedWith9999) {
    auto start = Clock::now();
    // Left alone, the child would end with 5 after 30 seconds, so both the code and the upper
    // bound below tell an ended child from an awaited one.
    EXPECT_EQ(bv::RunAndWait(ChildPath(), "sleep 30000 5", true, 1000), bv::kRunFailed);
    long long took = MillisecondsSince(start);
    EXPECT_GE(took, 900);
    EXPECT_LT(took, 10000);
}

TEST(RunAndWait, ChildEndingBeforeTheTimeOutGivesItsOwnCode) {
    EXPECT_EQ(bv::RunAndWait(ChildPath(), "sleep 200 7", true, 1000), 7);
}

TEST(RunAndWait, NoTimeOutWaitsForTheEnd) {
    auto start = Clock::now();
    EXPECT_EQ(bv::RunAndWait(ChildPath(), "sleep 1500 8", true, 0), 8);
    EXPECT_GE(MillisecondsSince(start), 1400);
}

TEST(RunAndWait, HiddenChildGetsNoStandardHandlesAndAHiddenWindow) {
    bv::test::ScratchFolder folder;
    std::string report = folder.path() + "handles.txt";
    ASSERT_EQ(bv::RunAndWait(ChildPath(), "handles " + bv::QuoteArgument(report), true, 0), 0);
    EXPECT_EQ(bv::test::ReadFileBytes(report),
              "in=none out=none err=none showflag=1 show=" + std::to_string(SW_HIDE));
}

TEST(RunAndWait, VisibleChildGetsTheDefaults) {
    bv::test::ScratchFolder folder;
    std::string report = folder.path() + "handles.txt";
    ASSERT_EQ(bv::RunAndWait(ChildPath(), "handles " + bv::QuoteArgument(report), false, 0), 0);
    // Only the show flag is compared; the rest of the report is free to differ.
    EXPECT_NE(bv::test::ReadFileBytes(report).find("showflag=0"), std::string::npos);
}

// The window keeps receiving its messages while the child runs.
int g_dispatched = 0;
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_APP) ++g_dispatched;
    return DefWindowProcW(window, message, w, l);
}

TEST(RunAndWait, ProcessesWindowMessagesWhileWaiting) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = CountingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"BvRunAndWaitTest";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowW(L"BvRunAndWaitTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    g_dispatched = 0;
    // Posting only queues the message, so the count stays 0 until a message loop on this thread
    // dispatches it, which has to happen inside RunAndWait.
    PostMessageW(window, WM_APP, 0, 0);
    EXPECT_EQ(bv::RunAndWait(ChildPath(), "sleep 300 0", true, 0), 0);
    EXPECT_EQ(g_dispatched, 1);
    DestroyWindow(window);
}

// Every argument, however written, reaches the child as one argument, unchanged.
TEST(RunAndWait, QuotedArgumentsReachTheChildUnchanged) {
    // These are the forms that naive quoting breaks. A path ending in a backslash, merely put
    // between quotes, would end in \" and be read as a literal quote that swallows what follows;
    // an empty argument would vanish without quotes.
    const std::vector<std::string> arguments = {
        "plain",
        "with blanks",
        R"(HKEY_CURRENT_USER\)",
        R"(HKEY_CURRENT_USER\Software\Brimvault Test\)",
        R"(key "quoted" name)",
        R"(a\"b)",
        R"(a\\"b\\)",
        R"(X" /y "Z)",
        "",
        "Clé été",
    };
    bv::test::ScratchFolder folder;
    std::string report = folder.path() + "args.txt";
    std::string parameters = "args ";
    parameters += bv::QuoteArgument(report);
    std::string expected;
    for (const std::string& argument : arguments) {
        parameters += ' ';
        parameters += bv::QuoteArgument(argument);
        expected += argument + "\n--\n";
    }
    // The exit code counts what follows the report path, here 10, so a split or merged argument
    // shows even before the texts are compared.
    ASSERT_EQ(bv::RunAndWait(ChildPath(), parameters, true, 0), int(arguments.size()));
    // As the C runtime reads them, then as CommandLineToArgvW reads them.
    EXPECT_EQ(bv::test::ReadFileBytes(report), expected + "\n==\n" + expected);
}

}  // namespace
