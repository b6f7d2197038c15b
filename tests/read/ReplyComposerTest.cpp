// The pieces of a reply: subject, quoted header, note (and its cut when
// the send dialog could not hold it), and the Reply to All recipients with
// the user's own entry taken out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read/ReplyComposer.h"

namespace {

TEST(ReplySubject, PrefixRules) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"RE: Lunch", "RE: Lunch"},   {"RE:Lunch", "RE:Lunch"},   {"FW: Lunch", "RE: Lunch"},
      {"FW:Lunch", "RE:Lunch"},     {"Re: Lunch", "RE: Re: Lunch"}, {"Fw: Lunch", "RE: Fw: Lunch"},
      {"", "RE: "},                 {"RE", "RE: RE"},           {"FW", "RE: FW"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplySubject(c.in), c.out) << c.in;
  EXPECT_EQ(ReplySubject(nullptr), "RE: ");
}

// A read message with recipients of every class.
struct Fixture {
  char ann[4] = "Ann", annAddr[16] = "ann@example.org";
  MapiRecipDesc sender = {0, MAPI_ORIG, ann, annAddr, 0, nullptr};
  std::vector<MapiRecipDesc> recips;
  char subject[8] = "Lunch";
  MapiMessage msg = {};
  Fixture(std::vector<MapiRecipDesc> r) : recips(std::move(r)) {
    msg.lpszSubject = subject;
    msg.lpOriginator = &sender;
    msg.nRecipCount = static_cast<ULONG>(recips.size());
    msg.lpRecips = recips.data();
  }
};

MapiRecipDesc R(ULONG cls, const char* name, const char* addr = nullptr) {
  return {0, cls, const_cast<char*>(name), const_cast<char*>(addr), 0, nullptr};
}

TEST(ReplyQuote, HeaderLinesByClass) {
  Fixture all({R(MAPI_TO, "Bob"), R(MAPI_CC, "Cy"), R(MAPI_TO, "Jane"), R(MAPI_BCC, "Hid"),
               R(MAPI_CC, "Dee"), R(MAPI_ORIG, "Orig")});
  EXPECT_EQ(ReplyQuote(all.msg, "Monday, March 04, 1996,  14:05 PM"),
            "\n\n----------\nDate:\t\tMonday, March 04, 1996,  14:05 PM\nFrom:\t\tAnn"
            "\nTo:\t\tBob;Jane\nCopy:\t\tCy;Dee\nSubject: \tLunch\n\n\n");
  // No To recipient: the line stays, empty; no CC: no Copy line at all.
  Fixture bccOnly({R(MAPI_BCC, "Hid")});
  EXPECT_EQ(ReplyQuote(bccOnly.msg, "d"),
            "\n\n----------\nDate:\t\td\nFrom:\t\tAnn\nTo:\t\t\nSubject: \tLunch\n\n\n");
}

TEST(ReplyNote, QuoteThenBodyAndACutThatKeepsCharactersWhole) {
  const std::string marker = "\n[cut]\n";
  EXPECT_EQ(ReplyNote("Q\n", "body [file.txt]\n", 100, marker), "Q\nbody [file.txt]\n");
  // A NUL would end the note in the send call: it shows as a blank.
  EXPECT_EQ(ReplyNote("Q", std::string_view("a\0b", 3), 100, marker), "Qa b");
  // 'é' is two bytes; every limit must cut before or after it, never inside.
  std::string body;
  for (int i = 0; i < 50; ++i) body += "\xC3\xA9";
  for (size_t limit = 20; limit < 40; ++limit) {
    std::string note = ReplyNote("", body, limit, marker);
    ASSERT_GE(note.size(), marker.size());
    ASSERT_EQ(note.substr(note.size() - marker.size()), marker) << limit;
    std::string kept = note.substr(0, note.size() - marker.size());
    EXPECT_EQ(kept.size() % 2, 0u) << "cut inside a character at limit " << limit;
    EXPECT_LE(kept.size() + 2, limit) << limit;  // the marker's two line ends count twice
  }
  // Line ends count as CR LF in the dialog; a cut prefers a line end.
  std::string lines;
  for (int i = 0; i < 100; ++i) lines += "line " + std::to_string(i) + "\n";
  std::string note = ReplyNote("", lines, 200, marker);
  std::string kept = note.substr(0, note.size() - marker.size());
  EXPECT_EQ(kept.back(), '\n');
  EXPECT_LE(kept.size() + std::count(kept.begin(), kept.end(), '\n') + 9, 200u);
  EXPECT_EQ(lines.compare(0, kept.size(), kept), 0);
}

TEST(ReplyAllRecipients, OwnEntryReplacedBySenderOrSenderAppended) {
  char jane[] = "JANE doe";
  MapiRecipDesc own = {0, MAPI_TO, jane, nullptr, 0, nullptr};
  MapiRecipDesc noName = {};
  struct Case {
    const char* what;
    std::vector<MapiRecipDesc> recips;
    const MapiRecipDesc* own;
    int forceTo;
    bool found;
    std::vector<std::pair<std::string, ULONG>> out;  // name and class
  };
  const std::vector<Case> cases = {
      {"own entry in place, twice, case ignored",
       {R(MAPI_TO, "Bob"), R(MAPI_CC, "Jane Doe"), R(MAPI_BCC, "Hid"), R(MAPI_TO, "jane doe")},
       &own, 0, true,
       {{"Bob", MAPI_TO}, {"Ann", MAPI_TO}, {"Hid", MAPI_BCC}, {"Ann", MAPI_TO}}},
      {"ForceMAPI_TO makes every kept entry To",
       {R(MAPI_CC, "Cy"), R(MAPI_BCC, "Hid"), R(MAPI_TO, "Jane Doe")},
       &own, 1, true,
       {{"Cy", MAPI_TO}, {"Hid", MAPI_TO}, {"Ann", MAPI_TO}}},
      {"not among the recipients: sender appended",
       {R(MAPI_TO, "Bob"), R(MAPI_CC, "Cy")},
       &own, 0, false,
       {{"Bob", MAPI_TO}, {"Cy", MAPI_CC}, {"Ann", MAPI_TO}}},
      {"own name unknown: no removal, an empty name matches nothing",
       {R(MAPI_TO, ""), R(MAPI_TO, "Bob")},
       &noName, 0, false,
       {{"", MAPI_TO}, {"Bob", MAPI_TO}, {"Ann", MAPI_TO}}},
      {"addresses play no part",
       {R(MAPI_TO, "Someone", "jane@example.org")},
       &own, 0, false,
       {{"Someone", MAPI_TO}, {"Ann", MAPI_TO}}},
  };
  for (const Case& c : cases) {
    Fixture f(c.recips);
    std::vector<MapiRecipDesc> block(c.recips.size() + 1);
    bool found = !c.found;
    ULONG n = FillReplyAllRecipients(f.msg, *c.own, c.forceTo, block.data(), &found);
    EXPECT_EQ(found, c.found) << c.what;
    ASSERT_EQ(n, c.out.size()) << c.what;
    for (ULONG i = 0; i < n; ++i) {
      EXPECT_EQ(std::string(block[i].lpszName ? block[i].lpszName : ""), c.out[i].first)
          << c.what << " #" << i;
      EXPECT_EQ(block[i].ulRecipClass, c.out[i].second) << c.what << " #" << i;
      if (c.out[i].first == "Ann") {
        EXPECT_STREQ(block[i].lpszAddress, "ann@example.org");
      }
    }
  }
}

TEST(ReplyAllRecipients, AddressFailureTextNamesEachMissingPart) {
  EXPECT_EQ(ReplyAddressFailureText(true, true, true),
            "Could Not Process Reply Addresses; Don't know myself; No mem handle; No mem pointer");
  EXPECT_EQ(ReplyAddressFailureText(false, false, true),
            "Could Not Process Reply Addresses; No mem pointer");
}

}  // namespace
