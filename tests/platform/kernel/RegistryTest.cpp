// The registration database in REG.DAT of the Windows directory.
#include <gtest/gtest.h>

#include <string>

#include "kernel_fixture.h"
#include "win/winreg.h"

using kernel_test::TempWinDir;

namespace {

std::string query(HKEY key, const char* sub, LONG* rc = nullptr, LONG size = 260) {
  char buf[260] = "unchanged";
  LONG r = RegQueryValue(key, sub, buf, &size);
  if (rc) *rc = r;
  return r == ERROR_SUCCESS ? std::string(buf) : std::string("<error>");
}

}  // namespace

TEST(Registry, ReadsHandWrittenDatabase) {
  TempWinDir win;
  kernel_test::WriteFile(win.Path("REG.DAT"),
                         "; classes\r\n"
                         "\\msgfile\\shell\\open\\command = C:\\EXCHANGE\\EXCHNG32.EXE /n\r\n"
                         "txtfile=Text Document\r\n"
                         "garbage without equals\r\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "MSGFILE\\Shell\\Open", &key), ERROR_SUCCESS);
  EXPECT_EQ(query(key, "command"), "C:\\EXCHANGE\\EXCHNG32.EXE /n");
  EXPECT_EQ(query(key, nullptr), "");  // a key with keys below it but no value of its own
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_BADKEY);
  EXPECT_EQ(query(HKEY_CLASSES_ROOT, "txtfile"), "Text Document");
}

TEST(Registry, MissingKeysAndFile) {
  TempWinDir win;
  HKEY key = reinterpret_cast<HKEY>(1234);
  EXPECT_NE(RegOpenKey(HKEY_CLASSES_ROOT, "msgfile\\shell\\open", &key), ERROR_SUCCESS);
  EXPECT_EQ(key, nullptr);
  kernel_test::WriteFile(win.Path("REG.DAT"), "msgfile\\shell\\openx\\command=x\n");
  // "open" is a prefix of "openx" but not a key of its own.
  EXPECT_NE(RegOpenKey(HKEY_CLASSES_ROOT, "msgfile\\shell\\open", &key), ERROR_SUCCESS);
  LONG rc = 0;
  query(HKEY_CLASSES_ROOT, "nothing", &rc);
  EXPECT_EQ(rc, ERROR_BADKEY);
  query(reinterpret_cast<HKEY>(0x7777), "x", &rc);
  EXPECT_EQ(rc, ERROR_BADKEY);
}

TEST(Registry, SetCreateQueryAndTruncate) {
  TempWinDir win;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "msgfile\\shell", &key), ERROR_SUCCESS);
  const char* cmd = "c:\\exchange\\exchng32.exe /s";
  ASSERT_EQ(RegSetValue(key, "open\\command", REG_SZ, cmd, 0), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "MSGFILE\\SHELL\\OPEN\\COMMAND", REG_SZ, "second", 0),
            ERROR_SUCCESS);
  EXPECT_EQ(query(key, "open\\command"), "second");  // one key, whatever the case
  RegCloseKey(key);

  // A buffer too small: cut with a zero, size says what was copied.
  char small[4];
  LONG size = sizeof small;
  ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "msgfile\\shell\\open\\command", small, &size), ERROR_SUCCESS);
  EXPECT_STREQ(small, "sec");
  EXPECT_EQ(size, 4);

  // A value cannot smuggle in a key of its own.
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "a", REG_SZ, "x\nevil=1", 0), ERROR_SUCCESS);
  EXPECT_EQ(query(HKEY_CLASSES_ROOT, "a"), "x");
  EXPECT_NE(RegOpenKey(HKEY_CLASSES_ROOT, "evil", &key), ERROR_SUCCESS);

  ASSERT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "msgfile"), ERROR_SUCCESS);
  EXPECT_NE(RegOpenKey(HKEY_CLASSES_ROOT, "msgfile\\shell\\open", &key), ERROR_SUCCESS);
  EXPECT_EQ(query(HKEY_CLASSES_ROOT, "a"), "x");
}
