// The attachment markers of the read window's body and the date form of
// its Time field: pure functions over a MapiMessage and a date text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "read/Attachments.h"
#include "read/FormatMapiDate.h"

namespace {

// Tables of inputs and expected texts are run through the two marker functions and the date
// function. A Msg builds the MapiMessage the marker tests pass in, with pointers into its own file
// list and to the table's strings. A single marker is checked first, together with its position,
// then whole bodies with the markers placed, and last the date text written to a caller's buffer.
constexpr ULONG kNone = ULONG(-1);

struct File {
  ULONG position;
  const char* path;
  const char* name;
};

// A message with the given note text and files (null files: no list).
struct Msg {
  // The message borrows: m points into this object's files and at the caller's strings. A copied
  // Msg would still point at the first one's list, so each is used where it is built.
  Msg(const char* note, std::vector<File> in, bool has_list = true) : files(in.size()) {
    for (size_t i = 0; i < in.size(); ++i) {
      files[i].nPosition = in[i].position;
      files[i].lpszPathName = const_cast<char*>(in[i].path);
      files[i].lpszFileName = const_cast<char*>(in[i].name);
    }
    m.lpszNoteText = const_cast<char*>(note);
    m.nFileCount = ULONG(in.size());
    // Without the list nFileCount keeps the number of files, so the function meets a count of 1
    // beside a null pointer.
    m.lpFiles = has_list && !files.empty() ? files.data() : nullptr;
  }
  std::vector<MapiFileDesc> files;
  MapiMessage m{};
};

TEST(AttachmentMarkers, EachCaseOfTheMarker) {
  struct Case {
    File file;
    const char* marker;
    int64_t position;
  } cases[] = {
      {{3, "/a/b.txt", "b.txt"}, "<</a/b.txt>>", 3},  // the path wins over the name
      {{kNone, nullptr, "b.txt"}, "<<b.txt>>", -1},
      {{kNone, nullptr, nullptr}, "<<Attach@End>>", -1},
      {{12, nullptr, nullptr}, "<<Attach@12>>", 12},
      {{kNone, "", nullptr}, "<<>>", -1},  // present but empty
  };
  for (const Case& c : cases) {
    Msg msg("text", {c.file});
    std::string marker;
    EXPECT_EQ(BuildAttachmentMarker(msg.m, 0, &marker), c.position) << c.marker;
    EXPECT_EQ(marker, c.marker);
  }
  Msg no_list("text", {{2, "/a/b", nullptr}}, false);
  // Starts filled, so that the empty result shows the function clears it.
  std::string marker = "x";
  EXPECT_EQ(BuildAttachmentMarker(no_list.m, 0, &marker), -1);
  EXPECT_EQ(marker, "");
}

TEST(AttachmentMarkers, PlacedWherePlaceholdersStandAndTheRestAtTheEnd) {
  // In the first two cases 4 is the X and 19 the Y of the received note. The 17 characters of the
  // first marker replace one, so by then the Y has moved to 35; using 19 on the changed text would
  // hit the wrong place. Position 3 in "abc" is its length, and the marker is appended.
  struct Case {
    const char* name;
    const char* note;
    std::vector<File> files;
    const char* body;
  } cases[] = {
      {"two positions, markers of different lengths",
       "0123X56789012345678Y23",
       {{4, nullptr, "long-name.pdf"}, {19, nullptr, "b"}},
       "0123<<long-name.pdf>>56789012345678<<b>>23"},
      {"listed out of order: positions still count in the received text",
       "0123X56789012345678Y23",
       {{19, nullptr, "b"}, {4, nullptr, "long-name.pdf"}},
       "0123<<long-name.pdf>>56789012345678<<b>>23"},
      {"no position goes last, also when listed first",
       "ab c",
       {{kNone, nullptr, "end"}, {2, nullptr, "mid"}},
       "ab<<mid>>c<<end>>"},
      {"a position past the text goes to the end", "abc", {{3, nullptr, "x"}, {99, nullptr, "y"}}, "abc<<x>><<y>>"},
      {"a position taken twice: the second marker goes to the end",
       "a b",
       {{1, nullptr, "one"}, {1, nullptr, "two"}},
       "a<<one>>b<<two>>"},
      {"only an attachment, no text", "", {{kNone, nullptr, "only.bin"}}, "<<only.bin>>"},
  };
  for (const Case& c : cases) {
    Msg msg(c.note, c.files);
    EXPECT_EQ(PlaceAttachmentMarkers(msg.m), c.body) << c.name;
  }
  Msg no_list("text", {{0, "/p", nullptr}}, false);
  EXPECT_EQ(PlaceAttachmentMarkers(no_list.m), "text") << "no file list: nothing placed";
  Msg no_note(nullptr, {{0, nullptr, "n"}});
  EXPECT_EQ(PlaceAttachmentMarkers(no_note.m), "<<n>>") << "a missing note text counts as empty";
}

TEST(FormatMapiDate, LongFormAndTextsThatAreNoDate) {
  // A fixed zone keeps the expected texts the same on any machine.
  setenv("TZ", "UTC", 1);
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"1996/03/04 14:05", "Monday, March 04, 1996,  14:05 PM"},
      {"2026/12/24 09:30", "Thursday, December 24, 2026,  09:30 AM"},
      {"yesterday", "yesterday"},                 // shown as it came
      {"2026/13/01 10:00", "2026/13/01 10:00"},   // a month out of range is no date
      {"", ""},
  };
  for (const Case& c : cases) {
    char out[kMapiDateTextSize];
    FormatMapiDate(out, c.in);
    EXPECT_STREQ(out, c.out) << c.in;
  }
  char out[kMapiDateTextSize] = "x";
  FormatMapiDate(out, nullptr);
  EXPECT_STREQ(out, "");
  // Of the 300 characters 127 remain, followed by the terminating null.
  std::string long_text(300, 'z');
  FormatMapiDate(out, long_text.c_str());
  EXPECT_EQ(std::string(out), long_text.substr(0, 127)) << "cut to the buffer";
}

}  // namespace
