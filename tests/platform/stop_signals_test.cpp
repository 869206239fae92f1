#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "platform/process_lock.h"
#include "platform/stop_signals.h"
#include "platform/utf16.h"
#include "tests/support/temp_dir.h"

namespace lumbra::platform {
namespace {

namespace fs = std::filesystem;

#if !defined(_WIN32)
volatile std::sig_atomic_t ownHandlerCalls = 0;
void ownHandler(int) { ownHandlerCalls = ownHandlerCalls + 1; }

// The signal is noted instead of ending the program; the first one stays noted, and the
// program's own handling is back once the watch ends.
TEST(StopSignalsTest, AWatchNotesTheFirstStopSignalAndGivesTheHandlingBack) {
    struct sigaction own {}, previous {};
    own.sa_handler = ownHandler;
    sigemptyset(&own.sa_mask);
    ASSERT_EQ(::sigaction(SIGHUP, &own, &previous), 0);
    ownHandlerCalls = 0;
    {
        const StopSignalWatch watch;
        EXPECT_EQ(stopSignal(), 0);
        std::raise(SIGTERM);
        EXPECT_EQ(stopSignal(), SIGTERM);
        std::raise(SIGINT);
        std::raise(SIGHUP);
        EXPECT_EQ(stopSignal(), SIGTERM) << "a later signal is not taken for the first";
        EXPECT_EQ(ownHandlerCalls, 0);
    }
    std::raise(SIGHUP);
    EXPECT_EQ(ownHandlerCalls, 1);
    ::sigaction(SIGHUP, &previous, nullptr);
}

// nohup starts a program with SIGHUP ignored, and it must stay so.
TEST(StopSignalsTest, ASignalIgnoredAtTheStartStaysIgnored) {
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &previous), 0);
    {
        const StopSignalWatch watch;
        std::raise(SIGHUP);
        EXPECT_EQ(stopSignal(), 0);
    }
    ::sigaction(SIGHUP, &previous, nullptr);
}
#endif

#if defined(_WIN32)
// Ctrl+Break reaches every process of a console, so it goes through a console of the test's
// own; a test that shares one (with the program that runs it) sends none.
TEST(StopSignalsTest, CtrlBreakIsNotedAsSigbreak) {
    if (!AllocConsole()) GTEST_SKIP() << "the test shares a console, or cannot have one";
    const StopSignalWatch watch;
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0)) << GetLastError();
    // The system runs the handler on a thread of its own.
    for (int wait = 0; wait < 500 && stopSignal() == 0; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(stopSignal(), SIGBREAK);
    EXPECT_EQ(stopSignalName(stopSignal()), "Ctrl+Break");
    EXPECT_EQ(stopExitCode(stopSignal()), 149);
    FreeConsole();
}
#endif

TEST(StopSignalsTest, TheExitCodeIs128AndTheSignal) {
    EXPECT_EQ(stopExitCode(SIGINT), 130);
    EXPECT_EQ(stopExitCode(SIGTERM), 143);
}

std::u16string pathOf(const fs::path& path) { return utf8ToUtf16(path.string()); }

// What another process finds of a lock: held while its holder lives, free once it is gone.
TEST(ProcessLockTest, IsHeldFromItsMakingUntilItIsLetGo) {
    const test::TempDir dir;
    const fs::path path = dir / "lock";
    auto lock = ProcessLock::create(pathOf(path));
    ASSERT_TRUE(lock);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(ProcessLock::create(pathOf(path))) << "a second lock of that name";
    EXPECT_EQ(ProcessLock::take(pathOf(path)).attempt, ProcessLock::Attempt::held);
    lock.reset();
    TakenLock taken = ProcessLock::take(pathOf(path));
    ASSERT_EQ(taken.attempt, ProcessLock::Attempt::taken);
    EXPECT_EQ(ProcessLock::take(pathOf(path)).attempt, ProcessLock::Attempt::held) << "taken, it is held again";
    EXPECT_TRUE(taken.lock->removeFile());
    EXPECT_FALSE(fs::exists(path));
}

TEST(ProcessLockTest, WhatIsNoLockFileCannotBeTaken) {
    const test::TempDir dir;
    fs::create_directory(dir / "folder");
    EXPECT_EQ(ProcessLock::take(pathOf(dir / "missing")).attempt, ProcessLock::Attempt::missing);
    EXPECT_EQ(ProcessLock::take(pathOf(dir / "folder")).attempt, ProcessLock::Attempt::missing);
}

}  // namespace
}  // namespace lumbra::platform
