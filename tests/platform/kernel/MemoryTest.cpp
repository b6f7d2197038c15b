// Global memory handles and the string calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "win/winbase.h"

TEST(GlobalMemory, MoveableBlockLocksAndHandles) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
  ASSERT_NE(h, nullptr);
  // The size is the one asked for, not one rounded up by the allocator.
  EXPECT_EQ(GlobalSize(h), 100u);
  char* p = static_cast<char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0) << i;
  EXPECT_EQ(GlobalLock(h), p);
  // The low byte of the flags is the lock count, 2 after the two GlobalLock calls. GlobalUnlock
  // returns true only while locks remain, so the first call takes the count to 1 and the second to
  // 0.
  EXPECT_EQ(GlobalFlags(h) & 0xff, 2u);
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_TRUE(GlobalUnlock(h));   // still locked once
  EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
  EXPECT_FALSE(GlobalUnlock(h));  // not locked at all
  // GlobalFree returns null on success and the handle itself on failure.
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalFree(h), h);  // a second free fails
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalLock(h), nullptr);
}

TEST(GlobalMemory, ReAllocKeepsContentAndZeroesGrowth) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  std::memcpy(GlobalLock(h), "abcd", 4);
  GlobalUnlock(h);
  HGLOBAL g = GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_EQ(g, h);  // a moveable block keeps its handle
  // This lock is held until the end of the size checks; it is what pins the block when
  // GlobalReAlloc is called without GMEM_MOVEABLE.
  char* p = static_cast<char*>(GlobalLock(g));
  EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
  for (int i = 4; i < 4096; ++i) ASSERT_EQ(p[i], 0) << i;
  // Locked and not allowed to move: growing fails and the block stays.
  EXPECT_EQ(GlobalReAlloc(g, 1 << 20, 0), nullptr);
  EXPECT_EQ(GlobalSize(g), 4096u);
  EXPECT_EQ(GlobalReAlloc(g, 2, 0), g);  // shrinking in place works
  EXPECT_EQ(GlobalSize(g), 2u);
  GlobalUnlock(g);
  GlobalFree(g);
}

TEST(GlobalMemory, FixedBlockHandleIsItsAddress) {
  HGLOBAL h = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), static_cast<void*>(h));
  EXPECT_EQ(GlobalHandle(h), h);
  EXPECT_EQ(GlobalReAlloc(h, 1 << 16, 0), nullptr);  // a fixed block may not move
  // GMEM_MOVEABLE here only permits a move. The block stays fixed, so the result is again its own
  // address, and h must not be used after this.
  HGLOBAL moved = GlobalReAlloc(h, 1 << 16, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(GlobalLock(moved), static_cast<void*>(moved));
  EXPECT_EQ(GlobalSize(moved), 1u << 16);
  EXPECT_EQ(GlobalFree(moved), nullptr);
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0x7fffffff), nullptr);
}

TEST(Strings, CompareAndCase) {
  struct Case {
    const char* a;
    const char* b;
    int cmp, cmpi;
  } cases[] = {
      {"abc", "abc", 0, 0},   {"abc", "ABC", 1, 0},  {"ab", "abc", -1, -1},
      {"Exchng", "exchng", -1, 0}, {"", "", 0, 0},      {"B", "a", -1, 1},  // case ignored, not just equality
  };
  for (const Case& c : cases) {
    // The results are exactly -1, 0 or 1. "B" sorts before "a" by byte value (0x42 < 0x61), but
    // after it once case is ignored.
    EXPECT_EQ(lstrcmp(c.a, c.b), c.cmp) << c.a << " " << c.b;
    EXPECT_EQ(lstrcmpi(c.a, c.b), c.cmpi) << c.a << " " << c.b;
  }
  char text[] = "C:\\EXCHANGE\\Exchng32.EXE \xc3\x84rger \xc3\xa4";
  // The text is changed in place, and only ASCII letters change: the UTF-8 bytes of the two
  // umlauts stay as they are in both directions.
  EXPECT_STREQ(AnsiLower(text), "c:\\exchange\\exchng32.exe \xc3\x84rger \xc3\xa4");
  EXPECT_STREQ(AnsiUpper(text), "C:\\EXCHANGE\\EXCHNG32.EXE \xc3\x84RGER \xc3\xa4");
  char buf[6];
  // The count includes the terminator, so a buffer of 6 takes 5 characters.
  EXPECT_STREQ(lstrcpyn(buf, "abcdefgh", sizeof buf), "abcde");
  EXPECT_STREQ(lstrcat(lstrcpy(buf, "ab"), "cd"), "abcd");
  EXPECT_EQ(lstrlen(buf), 4);
  EXPECT_EQ(lstrlen(nullptr), 0);
  char out[1024];
  EXPECT_EQ(wsprintf(out, "%d %s", 42, "x"), 4);
  EXPECT_STREQ(out, "42 x");
}
