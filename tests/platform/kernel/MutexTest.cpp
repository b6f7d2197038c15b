// Named mutexes: one owner at a time on the desktop, given up by release,
// by closing the handle, and by the owner's end however it ends.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "test_support.h"
#include "win/winbase.h"

namespace {

// Uses two handles on one name as two contenders, first inside one process and then across a fork.
// Ownership is counted, so waits by the owner and releases must balance before the other handle
// can get in. Short timeouts turn "is it owned" into a return value instead of a hang.
TEST(NamedMutex, OneOwnerAtATimeUntilReleasedOrClosed) {
  pb::test::TestDesktop desk;
  HANDLE a = CreateMutex(nullptr, TRUE, "Pb/Test");
  HANDLE b = CreateMutex(nullptr, FALSE, "Pb/Test");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The name stays a file of the desktop's folder, whatever it holds.
  EXPECT_TRUE(std::filesystem::exists(desk.DesktopDir() + "/Pb_Test.mutex"));

  // Created owned, the count is 1 and this wait makes it 2. Two releases therefore have to pass
  // before b succeeds, and a third finds nothing to give up.
  EXPECT_EQ(WaitForSingleObject(a, 0), DWORD(WAIT_OBJECT_0)) << "the owner waits again";
  EXPECT_EQ(WaitForSingleObject(b, 50), DWORD(WAIT_TIMEOUT));
  EXPECT_TRUE(ReleaseMutex(a));
  EXPECT_EQ(WaitForSingleObject(b, 0), DWORD(WAIT_TIMEOUT)) << "still owned once";
  EXPECT_TRUE(ReleaseMutex(a));
  EXPECT_FALSE(ReleaseMutex(a)) << "released more often than owned";
  EXPECT_EQ(WaitForSingleObject(b, 0), DWORD(WAIT_OBJECT_0));
  EXPECT_TRUE(CloseHandle(b));
  EXPECT_EQ(WaitForSingleObject(a, 0), DWORD(WAIT_OBJECT_0)) << "closing gave it up";
  EXPECT_TRUE(CloseHandle(a));

  EXPECT_EQ(CreateMutex(nullptr, FALSE, nullptr), nullptr);
  EXPECT_EQ(CreateMutex(nullptr, FALSE, ""), nullptr);
  EXPECT_EQ(WaitForSingleObject(a, 0), DWORD(WAIT_FAILED)) << "a closed handle";
  EXPECT_FALSE(CloseHandle(a));
}

TEST(NamedMutex, AnOwnerThatIsKilledGivesItUp) {
  pb::test::TestDesktop desk;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HANDLE m = CreateMutex(nullptr, TRUE, "Owner");
    // The byte goes out only after ownership is settled, so the parent cannot take the mutex
    // first.
    char ok = m && WaitForSingleObject(m, 0) == WAIT_OBJECT_0 ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    pause();
    // _exit skips destructors, so the child never tears down its copy of desk.
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  HANDLE m = CreateMutex(nullptr, FALSE, "Owner");
  EXPECT_EQ(WaitForSingleObject(m, 100), DWORD(WAIT_TIMEOUT));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(WaitForSingleObject(m, 5000), DWORD(WAIT_OBJECT_0));
  CloseHandle(m);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
