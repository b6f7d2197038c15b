// The envelope read field by field must tell exactly what the whole
// parser tells, and must leave to the whole parser every header block it
// cannot read that way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "MimeReader.h"
#include "mapi.h"
#include "store/MaildirStore.h"

namespace pbmapi {
namespace {

// Checks the field-by-field envelope reader against the whole parser, and the reading of a header
// part from a file. Both envelopes are flattened to one line of text by describe(), so a single
// string comparison covers their fields and a failure shows the two side by side. The hand-written
// blocks also state whether quick_envelope must accept them; the corpus files are compared header
// part against whole message. The last test writes files whose empty line falls around the edges
// of the read pieces.
std::string describe(const MessageEnvelope& e) {
  std::ostringstream os;
  // Brackets make empty values and stray spaces visible. A missing date prints "none", so it
  // differs from a date of 0.
  os << "subject [" << e.subject << "] from " << e.has_from << " [" << e.from.name << "] <"
     << e.from.address << "> type " << e.message_type << " receipt " << e.receipt_requested
     << " date " << (e.date_sent ? std::to_string(*e.date_sent) : "none") << " id ["
     << e.conversation_id << "]";
  // Recipients are written in list order, so the same people in another order count as a
  // difference.
  for (const Recipient& r : e.recipients)
    os << " rcpt " << static_cast<int>(r.cls) << " [" << r.who.name << "] <" << r.who.address << ">";
  return os.str();
}

// The envelope the whole parser reads from the same header block.
MessageEnvelope whole_parse(const std::string& headers) { return parse_message(headers, false).envelope; }

struct QuickCase {
  const char* name;
  std::string headers;
  bool quick;  // read field by field; false: left to the whole parser
};

void PrintTo(const QuickCase& c, std::ostream* os) { *os << c.name; }

// A bad address, date or encoded word does not by itself make a block unfit for the quick reader.
// What does is a repeated field, a raw 8-bit or NUL byte, a line that is not a proper field, a
// multipart type or a saved message type.
std::vector<QuickCase> cases() {
  return {
      {"plain", "From: Sender 5 <sender5@example.org>\nTo: Reader <reader@example.org>\n"
                "Subject: Message number 5\nDate: Tue, 22 Dec 2026 10:00:00 +0000\n"
                "Message-ID: <5@example.org>\n\n", true},
      {"crlf_and_lower_case_names", "from: Ann <ann@example.org>\r\nSUBJECT: crlf\r\n"
                                    "to: b@example.org\r\nmessage-id: <x@y>\r\n\r\n", true},
      {"folded_fields", "From: \"Doe, Jane\" (the boss)\n <jane@example.org>\nSubject: a long\n"
                        "\tsubject folded  twice\n  here\nTo: one@example.org,\n two@example.org,\r\n"
                        " Three <three@example.org>\nCc: team: x@example.org, y@example.org;,\n z@example.org\n"
                        "Date: Tue, 22 Dec 2026\n 10:00:00 -0500\n\n", true},
      {"encoded_words", "From: =?ISO-8859-1?Q?Andr=E9?= <andre@example.org>\n"
                        "To: =?koi8-r?b?8NLJ18XU?= <privet@example.org>\n"
                        "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe?= =?iso-8859-2?q?_=BFo=B3w?=\n"
                        " =?x-unknown-charset?q?odd?= =?utf-8?b?broken\n"
                        "Bcc: =?utf-8?b?w6k=?= <e@example.org>\n\n", true},
      {"sender_without_from", "Sender: Sec <sec@example.org>\nSubject: on behalf\n\n", true},
      {"from_group_only", "From: undisclosed-recipients:;\nSender: s@example.org\n\n", true},
      {"garbage_values", "From: <<<@@@>>> ,,, \"unterminated\nTo: ;;;, @, \"x\" <>, group: a@b, c@d;\n"
                         "Subject:\nDate: not a date at all\nMessage-ID: no brackets here\n\n", true},
      {"empty_values_and_receipt", "From:\nTo:   \nSubject:   \nDisposition-Notification-To: a@b\n"
                                   "Message-ID: <a@b> (comment)\n\n", true},
      {"plain_content_type", "From: a@b\nContent-Type: text/plain; charset=utf-8\nMIME-Version: 1.0\n"
                             "Subject: typed\n\n", true},
      {"no_empty_line", "From: a@b\nSubject: no end", true},
      {"empty_block", "", true},
      {"unrelated_fields_anywhere", "Received: from x by y; Tue, 22 Dec 2026 10:00:00 +0000\n"
                                    "X-Spam: yes\n\tfolded\nSubject: kept\nReturn-Path: <r@s>\n\n", true},
      {"field_twice", "To: a@example.org\nTo: b@example.org\nSubject: one\nSubject: two\n\n", false},
      {"eight_bit", "From: J\xc3\xb6rg <j@example.org>\nSubject: caf\xe9\n\n", false},
      {"nul_byte", std::string("Subject: nul") + '\0' + "tail\nFrom: a@b\n\n", false},
      {"line_without_colon", "From: a@b\nthis is not a field\nSubject: after\n\n", false},
      {"space_before_colon", "Subject : spaced\nFrom: a@b\n\n", false},
      {"mbox_from_line", "From a@b Tue Dec 22 10:00:00 2026\nSubject: mbox\n\n", false},
      {"fold_first", " folded first\nSubject: x\n\n", false},
      {"multipart", "From: a@b\nContent-Type: multipart/mixed; boundary=x\n\n", false},
      {"report", "From: a@b\nContent-Type: multipart/report; report-type=delivery-status;\n"
                 " boundary=x\n\n", false},
      {"saved_type", "From: a@b\nX-Postbell-Message-Type: IPC.WhoAmI.Note\n\n", false},
  };
}

class QuickEnvelope : public ::testing::TestWithParam<QuickCase> {};

TEST_P(QuickEnvelope, TellsWhatTheWholeParserTells) {
  const QuickCase& c = GetParam();
  MessageEnvelope quick;
  // This marker serves both outcomes. A refusal must leave it in place, while a success must
  // replace it even when the block has no Subject, as in from_group_only, or the comparison below
  // would show it.
  quick.subject = "untouched";
  ASSERT_EQ(quick_envelope(c.headers, &quick), c.quick);
  if (!c.quick) {
    EXPECT_EQ(quick.subject, "untouched");
    return;
  }
  EXPECT_EQ(describe(quick), describe(whole_parse(c.headers)));
}

INSTANTIATE_TEST_SUITE_P(Blocks, QuickEnvelope, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every message of the corpus: its header part read as an envelope (by
// whichever road) tells what the whole message's parse tells.
TEST(QuickEnvelope, CorpusEnvelopesMatchTheWholeRead) {
  int quick = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(PB_TEST_SOURCE_DIR) + "/corpus")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string whole = ss.str();
    size_t blank = whole.find("\n\n");
    // The shorter header wins, and npos, being the largest value, loses to any match. Adding 2
    // makes blank point at the empty line's own CRLF: in "A: b\r\n\r\n" the match is at 4, blank
    // is 6, and the header is all 8 bytes.
    if (size_t crlf = whole.find("\r\n\r\n"); crlf != std::string::npos && crlf < blank) blank = crlf + 2;
    std::string headers = blank == std::string::npos ? whole : whole.substr(0, blank + 2);
    MessageEnvelope e;
    // Here the quick result is just counted; the comparison below goes through parse_message.
    if (quick_envelope(headers, &e)) ++quick;
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(describe(parse_message(headers, true).envelope), describe(parse_message(whole, false).envelope));
  }
  // Guards against the quick reader refusing the whole corpus unnoticed.
  EXPECT_GT(quick, 0);
}

// The header part of a file ends at its first empty line, whichever line
// ends it has and wherever the pieces it is read in split it (the first
// piece is 4 KiB, the others 16 KiB).
TEST(HeaderPart, EndsAtTheFirstEmptyLineWhereverTheReadsSplitIt) {
  // mkdtemp writes the final name into this buffer, so it has to be a writable array.
  char tmpl[] = "/tmp/pbmapi-header-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string file = std::string(tmpl) + "/m";
  // One long field of exactly `size` bytes, its line end included.
  auto field_to = [](size_t size, const std::string& eol) {
    // The prefix takes 8 bytes, so size 4094 with "\n" gets 4085 fill characters. A size below
    // prefix plus line end would wrap around, as the subtraction is unsigned.
    std::string f = "X-Fill: ";
    f.append(size - f.size() - eol.size(), 'a');
    return f + eol;
  };
  struct Case {
    std::string head, rest;
  };
  std::vector<Case> cases;
  // The first piece ends after byte 4096. With CRLF, size 4095 puts the empty line's CR last in
  // that piece and its LF first in the next, 4096 starts the empty line on the new piece, and 4097
  // splits the field's own line end. The last size, 20479, repeats the CR and LF split at the end
  // of the second piece.
  for (size_t at : {size_t(4094), size_t(4095), size_t(4096), size_t(4097), size_t(4096 + 16384 - 1)}) {
    // The body has an empty line of its own, so a reader that stops at a later one returns too
    // much.
    cases.push_back({field_to(at, "\n") + "\n", "body\n\nmore\n"});
    cases.push_back({field_to(at, "\r\n") + "\r\n", "body\r\n\r\n"});
    cases.push_back({field_to(at, "\n") + "\r\n", "body\n"});
  }
  // Here the empty line comes first, with no line end before it to match on.
  cases.push_back({"\n", "body\n"});
  cases.push_back({"\r\n", "body\n"});
  cases.push_back({"Subject: only headers\nFrom: a@b\n", ""});  // no empty line: the whole file
  for (const Case& c : cases) {
    // The temporary stream is closed at the end of this statement, so the data is in the file
    // before it is read. Truncating matters because later cases are shorter than earlier ones.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.head << c.rest;
    std::string got;
    ASSERT_TRUE(read_header_part(file, &got));
    EXPECT_EQ(got.size(), c.head.size()) << "header of " << c.head.size() << " bytes";
    EXPECT_EQ(got, c.head);
  }
  std::filesystem::remove_all(tmpl);
}

}  // namespace
}  // namespace pbmapi
