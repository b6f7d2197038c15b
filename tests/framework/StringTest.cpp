// CString where it could break: pieces cut from bad offsets, formatting
// that outgrows a fixed buffer or reads the string it writes, the buffer
// hand-off to platform calls, string-table loads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "afxwin.h"
#include "framework_ids.h"

namespace {

struct Piece {
  const char* what;
  CString got;
  const char* want;
};

// A negative start counts as 0 and keeps its count, so Mid(-5, 3) gives "Pos"; a count past the
// end is cut, so Mid(6, 99) gives the last two characters.
TEST(CString, PiecesClampBadOffsetsToTheString) {
  const CString s("Postbell");
  const Piece cases[] = {
      {"Left(3)", s.Left(3), "Pos"},
      {"Left(-1)", s.Left(-1), ""},
      {"Left(99)", s.Left(99), "Postbell"},
      {"Mid(4)", s.Mid(4), "bell"},
      {"Mid(99)", s.Mid(99), ""},
      {"Mid(-5, 3)", s.Mid(-5, 3), "Pos"},
      {"Mid(6, 99)", s.Mid(6, 99), "ll"},
      {"Mid(2, 0)", s.Mid(2, 0), ""},
      {"Right(4)", s.Right(4), "bell"},
      {"Right(99)", s.Right(99), "Postbell"},
      {"Right(-2)", s.Right(-2), ""},
  };
  for (const Piece& c : cases) EXPECT_STREQ(c.got, c.want) << c.what;
}

TEST(CString, FindsFromAStartAndFromTheEnd) {
  const CString s("-u\"My Profile\" -p secret");
  EXPECT_EQ(s.Find("-p"), 15);
  EXPECT_EQ(s.Find('"'), 2);
  // Starting at 3 skips the opening quote at 2 and finds the closing one.
  EXPECT_EQ(s.Find('"', 3), 13);
  EXPECT_EQ(s.Find('x'), -1);
  EXPECT_EQ(s.Find('u', 99), -1);
  // Even an empty search text is not found when the start lies beyond the string.
  EXPECT_EQ(s.Find("", 99), -1);
  EXPECT_EQ(s.ReverseFind(' '), 17);
  EXPECT_EQ(CString().ReverseFind(' '), -1);
}

TEST(CString, ComparesWithAndWithoutCase) {
  EXPECT_EQ(CString("MSMail.INI").CompareNoCase("MSMAIL.ini"), 0);
  EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
  // Compare goes by character code, where 'b' (0x62) comes after 'B' (0x42).
  EXPECT_GT(CString("b").Compare("B"), 0);
  EXPECT_NE(CString("Yes"), "yes");
  EXPECT_EQ(CString("Yes"), "Yes");
  CString u("Exchng.EXE");
  u.MakeLower();
  EXPECT_STREQ(u, "exchng.exe");
  u.MakeUpper();
  EXPECT_STREQ(u, "EXCHNG.EXE");
}

TEST(CString, FormatKeepsLongResultsAndMayReadItself) {
  CString s;
  std::string long_text(5000, 'x');
  s.Format("%s|%d", long_text.c_str(), 42);
  // 5000 characters, the bar and two digits make 5003.
  EXPECT_EQ(s.GetLength(), 5003);
  EXPECT_STREQ(s.Right(3), "|42");

  // The argument is the string being formatted.
  CString t("Postbell");
  // The argument points into t's own buffer, so Format must build the result before it replaces
  // that buffer.
  t.Format("%s - %d Unread", t.GetString(), 3);
  EXPECT_STREQ(t, "Postbell - 3 Unread");
}

TEST(CString, BufferHandOffTakesTheLengthAtTheZero) {
  CString s("old text");
  char* buf = s.GetBuffer(260);
  std::strcpy(buf, "C:\\MAIL");
  // With no argument the length is measured up to the zero that strcpy wrote, 7 here, not the 260
  // asked for.
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 7);
  EXPECT_STREQ(s, "C:\\MAIL");

  // GetBuffer keeps the present text, so releasing with length 2 cuts "C:\MAIL" down to "C:".
  s.GetBuffer(10);
  s.ReleaseBuffer(2);
  EXPECT_STREQ(s, "C:");

  // A length beyond the buffer is not trusted.
  s.ReleaseBuffer(999);
  EXPECT_STREQ(s, "C:");
}

TEST(CString, ConcatenatesWithNullsAsEmpty) {
  CString a("Post");
  a += static_cast<const char*>(nullptr);
  a += "bell";
  a += '1';
  EXPECT_STREQ(a, "Postbell1");
  EXPECT_STREQ(CString(static_cast<const char*>(nullptr)), "");
  EXPECT_STREQ("Mail For " + CString("Kim"), "Mail For Kim");
  EXPECT_STREQ(CString("a") + 'b', "ab");
}

TEST(CString, LoadsStringTableEntries) {
  CString s;
  EXPECT_TRUE(s.LoadString(ID_CMD_HANDLED));
  EXPECT_STREQ(s, "Does the handled thing\nHandled");
  s = "stale";
  // A failed load empties the string, so the old text cannot pass for a loaded one.
  EXPECT_FALSE(s.LoadString(ID_CMD_UNHANDLED));
  EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringArray, ChangesAtBadIndexesAreIgnored) {
  CStringArray a;
  a.Add("one");
  a.Add("three");
  a.InsertAt(1, "two");
  a.InsertAt(99, "four");  // beyond the end: appended
  ASSERT_EQ(a.GetSize(), 4);
  EXPECT_STREQ(a.GetAt(1), "two");
  EXPECT_STREQ(a.GetAt(3), "four");
  a.RemoveAt(-1);
  // With four entries the valid indexes are 0 to 3, so 4 is the first one beyond the end.
  a.RemoveAt(4);
  a.SetAt(7, "x");
  EXPECT_EQ(a.GetSize(), 4);
  EXPECT_STREQ(a.GetAt(9), "");
  // The count is cut to the entries that exist, so all four go.
  a.RemoveAt(0, 99);
  EXPECT_EQ(a.GetSize(), 0);

  CPtrArray p;
  int x = 0;
  p.Add(&x);
  p.Add(&x);
  // Removal goes by index, not by value: one of the two equal pointers stays.
  p.RemoveAt(0);
  EXPECT_EQ(p.GetSize(), 1);
  EXPECT_EQ(p.GetAt(1), nullptr);
  EXPECT_EQ(p.GetAt(0), &x);
}

TEST(CByteArray, InsertsAMarkerIntoTheBodyBeforeItsZero) {
  // The read window's body: text, a NUL that counts in the size, and
  // markers put into it.
  CByteArray body;
  for (char c : std::string("Hi there")) body.Add(static_cast<BYTE>(c));
  // The zero is an element like the others, giving size 9, and lets the data be read as a C
  // string.
  body.Add(0);
  CByteArray marker;
  for (char c : std::string("<<a.doc>> ")) marker.Add(static_cast<BYTE>(c));
  // Index 3 lies just after "Hi ", so the ten marker bytes push "there" and its zero back.
  body.InsertAt(3, &marker);
  ASSERT_EQ(body.GetSize(), 9 + 10);
  EXPECT_STREQ(reinterpret_cast<const char*>(body.GetData()), "Hi <<a.doc>> there");
  // Source and target are the same array, so its 19 bytes must survive the growth and come out
  // doubled, 38.
  body.InsertAt(99, &body);  // into itself, at the end
  EXPECT_EQ(body.GetSize(), 38);
  body.RemoveAll();
  EXPECT_EQ(body.GetData(), nullptr);
  // Reading an empty array gives 0 instead of touching its null data.
  EXPECT_EQ(body.GetAt(0), 0);
}

}  // namespace
