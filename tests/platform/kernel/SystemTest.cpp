// Version facts from the environment, and the clocks through the driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kernel/clock.h"
#include "kernel_fixture.h"
#include "test_support.h"
#include "win/winbase.h"

// Checks answers that depend on surroundings a test can set: environment variables, a virtual
// clock and a temporary Windows directory. Version and flags follow the environment as it stands
// at each call, so one process can try several settings. Variables are process-wide, which is why
// they are unset again afterwards.
TEST(SystemFacts, VersionAndFlagsFromEnvironment) {
  struct Case {
    const char* winver;  // null: unset
    WORD want;           // low word: major in the low byte, minor in the high one
  } cases[] = {
      {nullptr, 0x0a03}, {"3.10", 0x0a03}, {"3.95", 0x5f03}, {"4.0", 0x0004},
      {"4", 0x0004},     {"junk", 0x0a03}, {"3.x", 0x0a03},
  };
  for (const Case& c : cases) {
    if (c.winver) ::setenv("POSTBELL_WINVER", c.winver, 1);
    else ::unsetenv("POSTBELL_WINVER");
    // For "3.95" the minor 95 is 0x5f and goes in the high byte, giving 0x5f03. Text that does not
    // parse in full, such as "3.x", gives the same as unset.
    EXPECT_EQ(LOWORD(GetVersion()), c.want) << (c.winver ? c.winver : "unset");
  }
  ::unsetenv("POSTBELL_WINVER");

  ::unsetenv("POSTBELL_WINNT");
  EXPECT_EQ(GetWinFlags() & WF_WINNT, 0u);
  EXPECT_NE(GetWinFlags() & WF_PMODE, 0u);
  ::setenv("POSTBELL_WINNT", "1", 1);
  EXPECT_EQ(GetWinFlags() & WF_WINNT, DWORD(WF_WINNT));
  ::unsetenv("POSTBELL_WINNT");

  // Each call returns the mode it replaces, so the second both proves the first and puts 0 back.
  EXPECT_EQ(SetErrorMode(SEM_NOOPENFILEERRORBOX), 0u);
  EXPECT_EQ(SetErrorMode(0), UINT(SEM_NOOPENFILEERRORBOX));
}

TEST(SystemFacts, ClocksComeFromTheDriver) {
  pb::test::TestDesktop desk(pb::test::Clock::Virtual);
  EXPECT_EQ(GetTickCount(), DWORD(pb::test::TestDesktop::kStartTick));
  EXPECT_EQ(GetCurrentTime(), GetTickCount());
  EXPECT_EQ(plat::kernel::WallClockMs(), pb::test::TestDesktop::kStartWall);
}

TEST(OpenFileExist, FindsFilesAndReportsMissingOnes) {
  kernel_test::TempWinDir win;
  kernel_test::WriteFile(win.Path("POSTBELL.HLP"), "help");
  OFSTRUCT of;
  EXPECT_NE(OpenFile("postbell.hlp", &of, OF_EXIST), HFILE_ERROR);  // bare name, any case
  // The path reported is the spelling on disk, not the one asked for.
  EXPECT_EQ(std::string(of.szPathName), win.Path("POSTBELL.HLP"));
  std::string with_folder = win.Dir() + "\\Postbell.Hlp";
  EXPECT_NE(OpenFile(with_folder.c_str(), &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(std::string(of.szPathName), win.Path("POSTBELL.HLP"));
  EXPECT_EQ(OpenFile("NOHELP.HLP", &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, 2);
  EXPECT_EQ(OpenFile((win.Dir() + "/nofolder/x.hlp").c_str(), &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(OpenFile(win.Dir().c_str(), &of, OF_EXIST), HFILE_ERROR);  // a folder is no file
}
