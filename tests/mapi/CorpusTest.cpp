// Malformed and tricky messages: each is read (envelope, then whole) without
// a crash, and gives sensible envelope fields in valid UTF-8.
#include <glib.h>

#include <fstream>
#include <sstream>

#include "MapiTestSupport.h"

namespace mapitest {
namespace {

// Feeds damaged or unusual messages, from fixture files or built in place, through a real logon
// and read. cases() pairs each text with the fields expected of it, and the parameterised test
// delivers it alone, then reads it twice with different flags and applies the same checks both
// times. A separate test looks closer at one fixture with several charsets. A fixture that cannot
// be opened comes back as empty text, so it shows up as wrong fields, not as a file error.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(PB_TEST_SOURCE_DIR) + "/corpus/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Null passes because an envelope read leaves the note text null. The length -1 makes the check
// run to the terminating NUL.
bool utf8(const char* s) { return s == nullptr || g_utf8_validate(s, -1, nullptr); }

struct CorpusCase {
  const char* name;
  std::string text;
  // Empty means the subject is not compared, as for nul_bytes.
  std::string subject;  // expected exactly
  // If empty, name and address go unchecked, except in the no_date_no_from case.
  std::string from_name;
  std::string from_address;
  int recipients;  // -1: not checked
};

// GoogleTest finds this by argument type and prints the short name instead of the bytes of the
// struct.
void PrintTo(const CorpusCase& c, std::ostream* os) { *os << c.name; }

std::vector<CorpusCase> cases() {
  std::string big(1 << 20, 'x');
  // The NULs are added as single characters, because a literal converted to std::string would end
  // at the first one.
  std::string nul_text = std::string("From: Ann <ann@example.org>\nSubject: nul") + '\0' +
                         "tail\nTo: bob@example.org\n\nbody" + '\0' + "more\n";
  return {
      {"missing_boundary", fixture("missing_boundary.eml"), "no boundary parameter", "Ann",
       "ann@example.org", 1},
      {"unclosed_boundary", fixture("unclosed_boundary.eml"), "boundary never closed", "Ann",
       "ann@example.org", 1},
      {"bad_base64", fixture("bad_base64.eml"), "bad base64", "Ann", "ann@example.org", 1},
      // Raw 8-bit headers: UTF-8 when they are UTF-8, else Windows-1252.
      {"eight_bit_headers", fixture("eight_bit_headers.eml"), "café au lait", "Jörg Müller",
       "joerg@example.org", 1},
      {"encoded_words", fixture("encoded_words.eml"), "", "André", "andre@example.org", 1},
      {"no_date_no_from", fixture("no_date_no_from.eml"), "nobody sent this", "", "", 0},
      {"headers_without_body", fixture("headers_without_body.eml"),
       "no empty line and no body", "Ann", "ann@example.org", 0},
      {"crlf_line_ends", fixture("crlf_line_ends.eml"), "crlf", "Ann", "ann@example.org", 1},
      {"garbage_addresses", fixture("garbage_addresses.eml"), "addresses nobody can parse", "",
       "", -1},
      {"megabyte_subject", "From: a@b\nSubject: " + big + "\n\nbody\n", big, "a@b", "a@b", 0},
      {"nul_bytes", nul_text, "", "Ann", "ann@example.org", 1},
      {"empty_file", "", "", "", "", 0},
  };
}

// MaildirWorld is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class Corpus : public MaildirWorld, public ::testing::WithParamInterface<CorpusCase> {};

TEST_P(Corpus, ReadsWithSensibleFields) {
  const CorpusCase& c = GetParam();
  deliver("1.msg", "new", "", 1798000000, c.text);
  logon_default();
  // Both flag sets hold MAPI_PEEK, so the first read does not mark the message and the second
  // starts from the same state.
  for (FLAGS flags : {FLAGS(MAPI_PEEK | MAPI_ENVELOPE_ONLY | MAPI_SUPPRESS_ATTACH),
                      FLAGS(MAPI_PEEK)}) {
    lpMapiMessage m = read("1.msg", flags);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->lpszSubject, nullptr);
    if (!c.subject.empty()) {
      EXPECT_EQ(std::string(m->lpszSubject), c.subject);
    }
    ASSERT_NE(m->lpOriginator, nullptr);
    // Without a sender the originator must still exist with empty strings: EXPECT_STREQ tells null
    // from "".
    if (!c.from_name.empty() || std::string(c.name) == "no_date_no_from") {
      EXPECT_STREQ(m->lpOriginator->lpszName, c.from_name.c_str());
      EXPECT_STREQ(m->lpOriginator->lpszAddress, c.from_address.c_str());
    }
    if (c.recipients >= 0) {
      EXPECT_EQ(m->nRecipCount, (ULONG)c.recipients);
    }
    EXPECT_EQ(strlen(m->lpszDateReceived), 16u);  // "YYYY/MM/DD HH:MM", always
    EXPECT_TRUE(utf8(m->lpszSubject));
    EXPECT_TRUE(utf8(m->lpszNoteText));
    EXPECT_TRUE(utf8(m->lpOriginator->lpszName));
    for (ULONG i = 0; i < m->nRecipCount; ++i) EXPECT_TRUE(utf8(m->lpRecips[i].lpszName));
    for (ULONG i = 0; i < m->nFileCount; ++i) EXPECT_TRUE(utf8(m->lpFiles[i].lpszFileName));
    EXPECT_EQ(lib->FreeBuffer(m), (ULONG)SUCCESS_SUCCESS);
  }
}

INSTANTIATE_TEST_SUITE_P(Messages, Corpus, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The encoded words of several charsets, each decoded on its own.
TEST_F(MaildirWorld, EncodedWordsInSeveralCharsetsDecodeToUtf8) {
  deliver("1.msg", "new", "", 1798000000, fixture("encoded_words.eml"));
  logon_default();
  lpMapiMessage m = read("1.msg", MAPI_PEEK);
  ASSERT_NE(m, nullptr);
  // Each piece is searched for on its own, so this test does not fix how decoded words are joined.
  std::string subject = m->lpszSubject;
  EXPECT_NE(subject.find("Grüße"), std::string::npos) << subject;
  EXPECT_NE(subject.find("żołw"), std::string::npos) << subject;
  EXPECT_NE(subject.find("日本語"), std::string::npos) << subject;
  ASSERT_EQ(m->nRecipCount, 1u);
  EXPECT_STREQ(m->lpRecips[0].lpszName, "Привет");
  EXPECT_STREQ(m->lpszNoteText, "Voilà\n");
  lib->FreeBuffer(m);
}

}  // namespace
}  // namespace mapitest
