// Sending without a dialog through a sendmail-style command: the words of
// the command, then the recipients as arguments of their own, the message
// on standard input; a copy in Sent.
#include <sstream>

#include "MapiTestSupport.h"

namespace mapitest {
namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Sending : public MaildirWorld {
 protected:
  void SetUp() override {
    MaildirWorld::SetUp();
    fake = root / "fake sendmail";
    std::ofstream(fake) << "#!/bin/sh\n"
                           "d=$(dirname \"$0\")\n"
                           "printf '%s\\n' \"$@\" > \"$d/args\"\n"
                           "cat > \"$d/stdin\"\n"
                           "exit ${FAKE_SENDMAIL_EXIT:-0}\n";
    fs::permissions(fake, fs::perms::owner_all);
    write_profiles("[Defaults]\nDefaultProfile=Home\n[Home]\nStore=" + maildir.string() +
                   "\nTransport=\"" + fake.string() + "\" -i\nName=Jane Doe\n"
                   "Address=jane@example.org\n");
    unsetenv("FAKE_SENDMAIL_EXIT");
    logon_default();
  }

  ULONG send(std::vector<MapiRecipDesc> recips) {
    MapiMessage m{};
    m.lpszSubject = const_cast<char*>("RE: Grüße");
    m.lpszNoteText = const_cast<char*>("Danke schön.\n");
    m.nRecipCount = static_cast<ULONG>(recips.size());
    m.lpRecips = recips.data();
    return lib->SendMail(session, 0, &m, 0, 0);
  }

  std::vector<std::string> sent_copies() {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(maildir / ".Sent" / "cur", ec))
      out.push_back(e.path().string());
    return out;
  }

  fs::path fake;
};

MapiRecipDesc recip(ULONG cls, const char* name, const char* addr) {
  return MapiRecipDesc{0, cls, const_cast<char*>(name), const_cast<char*>(addr), 0, nullptr};
}

TEST_F(Sending, DeliversThroughTheCommandAndKeepsACopy) {
  char eid[] = "SMTP:eid@example.org";
  MapiRecipDesc by_eid{0, MAPI_CC, const_cast<char*>("By Entry"), nullptr, sizeof eid - 1, eid};
  ASSERT_EQ(send({recip(MAPI_TO, "Ann", "SMTP:ann@example.org"), by_eid,
                  recip(MAPI_BCC, "Hidden", "hidden@example.org")}),
            (ULONG)SUCCESS_SUCCESS);
  EXPECT_EQ(slurp(root / "args"), "-i\n--\nann@example.org\neid@example.org\nhidden@example.org\n");
  std::string wire = slurp(root / "stdin");
  EXPECT_NE(wire.find("From: Jane Doe <jane@example.org>"), std::string::npos) << wire;
  EXPECT_NE(wire.find("To: Ann <ann@example.org>"), std::string::npos) << wire;
  EXPECT_NE(wire.find("Cc: By Entry <eid@example.org>"), std::string::npos) << wire;
  EXPECT_EQ(wire.find("hidden@example.org"), std::string::npos) << wire;  // Bcc stays hidden
  EXPECT_NE(wire.find("Subject: RE: =?UTF-8?"), std::string::npos) << wire;  // encoded word
  // Subject and body travel 7-bit clean.
  for (unsigned char c : wire) ASSERT_LT(c, 0x80) << wire;

  auto copies = sent_copies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(copies[0].ends_with(":2,S"));
  EXPECT_NE(slurp(copies[0]).find("Bcc: Hidden <hidden@example.org>"), std::string::npos);
  // The copy is not new mail in the inbox.
  EXPECT_TRUE(walk(MAPI_UNREAD_ONLY).empty());
}

TEST_F(Sending, RefusalsSendNothingAndKeepNoCopy) {
  // The transport fails.
  setenv("FAKE_SENDMAIL_EXIT", "75", 1);
  EXPECT_EQ(send({recip(MAPI_TO, "Ann", "ann@example.org")}), (ULONG)MAPI_E_FAILURE);
  unsetenv("FAKE_SENDMAIL_EXIT");
  fs::remove(root / "args");
  // An address that the command would take for an option.
  EXPECT_EQ(send({recip(MAPI_TO, "Evil", "-oQ/tmp/x")}), (ULONG)MAPI_E_INVALID_RECIPS);
  // A recipient without any address, and no recipient at all.
  EXPECT_EQ(send({recip(MAPI_TO, "Nameonly", nullptr)}), (ULONG)MAPI_E_UNKNOWN_RECIPIENT);
  EXPECT_EQ(send({}), (ULONG)MAPI_E_INVALID_RECIPS);
  EXPECT_FALSE(fs::exists(root / "args"));
  EXPECT_TRUE(sent_copies().empty());
}

}  // namespace
}  // namespace mapitest
