// Brimvault's tasks in the real Task Scheduler of the system running the test (Wine's keeps the
// task's file, its registration info and its settings): registered, found as Brimvault's own,
// replaced, refused and removed.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/backup_schedule.h"
#include "shell/task_scheduler.h"

namespace {

using bv::TaskAnswer;

// The scheduler's tasks are shared by the whole machine, so the process id keeps two test runs
// apart and `what` keeps the tests of one run apart: "own" in process 1234 gives
// "bv-test-own-1234".
std::string UniqueName(const char* what) {
    return std::string("bv-test-") + what + "-" + std::to_string(GetCurrentProcessId());
}

// The paths are only text in the definition: these tests register, query and remove the task but
// never start it, so no such program has to be installed.
std::string OwnDefinition() {
    bv::TaskTarget target{"C:\\Brimvault\\Brimvault.exe", "C:\\Brimvault\\Brimvault.ini", "C:\\Brimvault\\",
                          bv::CurrentUserId(), "test"};
    return bv::TaskDefinitionXml(bv::BackupSchedule{}, target, {2026, 12, 18});
}

// A definition the scheduler accepts but whose author and command are not Brimvault's, so an
// `ours` of false comes from whose task it is and not from a failed registration.
const char kOtherDefinition[] =
    "<?xml version=\"1.0\"?>\n<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">"
    "<RegistrationInfo><Author>someone</Author></RegistrationInfo><Settings><Enabled>true</Enabled></Settings>"
    "<Actions><Exec><Command>notepad.exe</Command></Exec></Actions></Task>\n";

TEST(TaskScheduler, RegistersQueriesAndRemovesItsOwnTask) {
    const std::string name = UniqueName("own");
    EXPECT_FALSE(bv::CurrentUserId().empty());
    ASSERT_EQ(bv::RegisterBackupTask(name, OwnDefinition(), false).answer, TaskAnswer::Done);
    bv::TaskState state;
    ASSERT_EQ(bv::QueryBackupTask(name, state).answer, TaskAnswer::Done);
    EXPECT_TRUE(state.exists);
    EXPECT_TRUE(state.ours);
    // Registering again replaces it without a question: it is Brimvault's own.
    EXPECT_EQ(bv::RegisterBackupTask(name, OwnDefinition(), false).answer, TaskAnswer::Done);
    EXPECT_EQ(bv::RemoveBackupTask(name, false).answer, TaskAnswer::Done);
    // Asking about a task that is gone still answers Done and tells its absence through `exists`,
    // while removing it again answers NotThere. `state` still holds true from the first query, so
    // the query has to overwrite it.
    ASSERT_EQ(bv::QueryBackupTask(name, state).answer, TaskAnswer::Done);
    EXPECT_FALSE(state.exists);
    EXPECT_EQ(bv::RemoveBackupTask(name, false).answer, TaskAnswer::NotThere);
}

TEST(TaskScheduler, ATaskItDidNotMakeIsLeftUnlessTold) {
    const std::string name = UniqueName("other");
    ASSERT_EQ(bv::RegisterBackupTask(name, kOtherDefinition, true).answer, TaskAnswer::Done);
    bv::TaskState state;
    ASSERT_EQ(bv::QueryBackupTask(name, state).answer, TaskAnswer::Done);
    EXPECT_TRUE(state.exists);
    EXPECT_FALSE(state.ours);
    // Without the last argument set to true, neither replacing nor removing may touch the task;
    // the query after both calls checks that it still belongs to someone else.
    EXPECT_EQ(bv::RegisterBackupTask(name, OwnDefinition(), false).answer, TaskAnswer::NotOurs);
    EXPECT_EQ(bv::RemoveBackupTask(name, false).answer, TaskAnswer::NotOurs);
    ASSERT_EQ(bv::QueryBackupTask(name, state).answer, TaskAnswer::Done);
    EXPECT_FALSE(state.ours) << "left as it was";
    // With true the same registration goes through and the task becomes Brimvault's, which is why
    // the removal below needs no such permission.
    EXPECT_EQ(bv::RegisterBackupTask(name, OwnDefinition(), true).answer, TaskAnswer::Done);
    ASSERT_EQ(bv::QueryBackupTask(name, state).answer, TaskAnswer::Done);
    EXPECT_TRUE(state.ours);
    EXPECT_EQ(bv::RemoveBackupTask(name, false).answer, TaskAnswer::Done);
}

TEST(TaskScheduler, ARefusedDefinitionLeavesNoTask) {
    const std::string name = UniqueName("refused");
    // The Task element is never closed, so this is not well-formed XML. The failure must come back
    // as Refused with a detail text.
    const bv::TaskResult result = bv::RegisterBackupTask(name, "<Task>not a task definition", false);
    EXPECT_EQ(result.answer, TaskAnswer::Refused);
    EXPECT_FALSE(result.detail.empty());
    bv::TaskState state;
    ASSERT_EQ(bv::QueryBackupTask(name, state).answer, TaskAnswer::Done);
    EXPECT_FALSE(state.exists);
}

}  // namespace
