// The nested loops' bookkeeping: the libraries their code runs in are
// released only once the outermost loop has returned.
#include <gtest/gtest.h>

#include "app/NestedLoop.h"

namespace {

int g_releases = 0;
void count_release() { ++g_releases; }

TEST(NestedLoopTest, LibrariesAreReleasedOnlyOnceTheOutermostLoopHasReturned) {
  NestedLoop::Reset();
  g_releases = 0;
  {
    NestedLoop wait(LoopKind::Wait);
    {
      NestedLoop logon(LoopKind::Logon);
      EXPECT_TRUE(NestedLoop::LogonRunning());
      // The main window goes while the sign-in is still on the stack.
      NestedLoop::ReleaseWhenIdle(count_release);
      NestedLoop::ReleaseWhenIdle(count_release);
    }
    EXPECT_FALSE(NestedLoop::LogonRunning());
    EXPECT_EQ(g_releases, 0);
  }
  EXPECT_EQ(g_releases, 1);
  NestedLoop::ReleaseWhenIdle(count_release);
  EXPECT_EQ(g_releases, 2) << "released at once when no loop runs";
}

}  // namespace
