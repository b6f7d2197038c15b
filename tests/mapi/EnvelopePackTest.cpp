// The packed form of a kept envelope gives back every field it was given,
// and a string it did not make is refused without touching the result.
#include <gtest/gtest.h>

#include <string>

#include "EnvelopePack.h"

namespace pbmapi {
namespace {

void expect_same(const MessageContent& a, const MessageContent& b) {
  const MessageEnvelope &x = a.envelope, &y = b.envelope;
  EXPECT_EQ(x.subject, y.subject);
  EXPECT_EQ(x.from.name, y.from.name);
  EXPECT_EQ(x.from.address, y.from.address);
  EXPECT_EQ(x.has_from, y.has_from);
  EXPECT_EQ(x.message_type, y.message_type);
  EXPECT_EQ(x.receipt_requested, y.receipt_requested);
  EXPECT_EQ(x.date_sent, y.date_sent);
  EXPECT_EQ(x.conversation_id, y.conversation_id);
  ASSERT_EQ(x.recipients.size(), y.recipients.size());
  for (size_t i = 0; i < x.recipients.size(); ++i) {
    EXPECT_EQ(x.recipients[i].cls, y.recipients[i].cls) << i;
    EXPECT_EQ(x.recipients[i].who.name, y.recipients[i].who.name) << i;
    EXPECT_EQ(x.recipients[i].who.address, y.recipients[i].who.address) << i;
  }
  EXPECT_EQ(a.note_text, b.note_text);
  ASSERT_EQ(a.attachments.size(), b.attachments.size());
  for (size_t i = 0; i < a.attachments.size(); ++i) {
    EXPECT_EQ(a.attachments[i].file_name, b.attachments[i].file_name) << i;
    EXPECT_EQ(a.attachments[i].content, b.attachments[i].content) << i;
    EXPECT_EQ(a.attachments[i].position, b.attachments[i].position) << i;
  }
}

MessageContent full() {
  MessageContent c;
  MessageEnvelope& e = c.envelope;
  e.subject = "Re: caf\xC3\xA9 " + std::string(300, 's');  // a length past one byte of count
  e.from = {"Ann Example", "ann@example.org"};
  e.has_from = true;
  e.message_type = "IPM.Note";
  e.receipt_requested = true;
  e.date_sent = -86400;  // before the epoch
  e.conversation_id = "<1@example.org>";
  e.recipients = {{RecipClass::To, {"Bob", "bob@example.org"}},
                  {RecipClass::Cc, {"", "cc@example.org"}},
                  {RecipClass::Bcc, {"Group", ""}},
                  {RecipClass::Orig, {"Ann", "ann@example.org"}}};
  c.note_text = std::string("with a NUL\0inside", 17);
  c.attachments = {{"a.txt", "", 3}, {"", std::string(70000, 'x'), -1}};
  return c;
}

TEST(EnvelopePack, GivesBackEveryFieldOfWhatItPacked) {
  MessageContent bare;  // no sender, no date, nothing listed
  bare.envelope.subject = "";
  MessageContent dated;
  dated.envelope.date_sent = 1798000000;
  for (const MessageContent& c : {full(), bare, dated}) {
    MessageContent back;
    ASSERT_TRUE(unpack_message(pack_message(c), &back));
    expect_same(c, back);
  }
}

TEST(EnvelopePack, RefusesWhatItDidNotMakeAndLeavesTheResultAlone) {
  std::string packed = pack_message(full());
  MessageContent sentinel;
  sentinel.envelope.subject = "untouched";
  // Every cut short form, one with a byte too many, and nothing at all.
  for (size_t n = 0; n < packed.size(); n += (n < 400 ? 1 : 997)) {
    MessageContent out = sentinel;
    EXPECT_FALSE(unpack_message(packed.substr(0, n), &out)) << n;
    EXPECT_EQ(out.envelope.subject, "untouched") << n;
  }
  MessageContent out = sentinel;
  EXPECT_FALSE(unpack_message(packed + "x", &out));
  EXPECT_EQ(out.envelope.subject, "untouched");
}

}  // namespace
}  // namespace pbmapi
