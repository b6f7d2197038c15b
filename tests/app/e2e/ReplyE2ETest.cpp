// Replies from the read window of a real postbell process on a headless
// desktop: the user's Maildir through the real MAPI.DLL, the replies sent
// through a private OpenSMTPD on loopback that files each recipient's mail
// in a Maildir of its own. Worked with desktopctl as a user would.
#include <gmime/gmime.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../mapi/smtp/OpenSmtpdServer.h"
#include "afxres.h"
#include "win/windows.h"
#include "e2e_support.h"
#include "resources/resource.h"
#include "test_support.h"

namespace fs = std::filesystem;
using e2e::ListedWindow;
using pb::test::Process;

namespace {

// The items of MAPI.DLL's send dialog ("Send Note").
constexpr int kNoteTo = 101, kNoteCc = 102, kNoteSubject = 104, kNoteBody = 105;

// Mail for any of these addresses at example.test lands in boxes/<name>.
const char* const kMailboxes[] = {"ann", "bob", "cy", "jane"};

// The shared test server, with one mailbox per address of the tests.
class Smtpd : public smtptest::OpenSmtpdServer {
 public:
  Smtpd() { users.assign(std::begin(kMailboxes), std::end(kMailboxes)); }
  // Each test starts with empty mailboxes.
  void empty_boxes() {
    std::error_code ec;
    for (const char* m : kMailboxes)
      for (auto& e : fs::directory_iterator(box(m) / "new", ec)) fs::remove(e.path(), ec);
  }
  // The texts delivered to one mailbox so far.
  std::vector<std::string> texts(const std::string& name) const {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(box(name) / "new", ec)) {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      out.push_back(text.str());
    }
    return out;
  }
};

class ReplyE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    smtpd = new Smtpd;
    smtpd_ready = smtpd->prepare() && smtpd->start();
  }
  static void TearDownTestSuite() {
    smtpd->stop();
    smtpd->remove();
    delete smtpd;
    smtpd = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(smtpd_ready) << "the test SMTP server did not start:\n" << smtpd->log();
    smtpd->empty_boxes();
    maildir_ = desktop_.Root() + "/Maildir";
    for (const char* sub : {"new", "cur", "tmp"}) fs::create_directories(maildir_ + "/" + sub);
    fs::create_directories(desktop_.WinDir() + "/mapi");
    std::ofstream(desktop_.WinDir() + "/mapi/profiles.ini")
        << "[Defaults]\nDefaultProfile=Jane\n\n[Jane]\nStore=" << maildir_
        << "\nTransport=smtp://127.0.0.1:" << smtpd->port
        << "?tls=none\nName=Jane Doe\nAddress=jane@example.test\n";
    std::ofstream(desktop_.WinDir() + "/POSTBELL.INI")
        << "[Post Bell]\nSetup=1\nAlertMinutes=5 sec\nConfirmExits=0\n";
    // Ann wrote to Bob and the user, with a copy to Cy.
    std::ofstream(maildir_ + "/new/" + std::to_string(kReceived) + ".M1.host")
        << "From: Ann <ann@example.test>\nTo: Bob <bob@example.test>, Jane Doe <jane@example.test>\n"
        << "Cc: Cy <cy@example.test>\nSubject: Lunch\nDate: Tue, 22 Dec 2026 10:00:00 +0000\n"
        << "Message-ID: <lunch@example.test>\n\nShall we?\n";
  }
  void TearDown() override {
    for (Process& p : started_) pb::test::KillAndReap(&p);
  }

  Process& Start() {
    started_.push_back(pb::test::Spawn(pb::test::BinDir() + "/postbell", {},
                                       {"MAILDIR=" + maildir_, "POSTBELL_ECHO=1", "TZ=UTC"},
                                       desktop_.Root()));
    return started_.back();
  }

  static bool WaitUntil(const std::function<bool()>& pred, int seconds = 60) {
    for (int i = 0; i < seconds * 5; ++i) {
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
  static std::string Find(const std::function<bool(const ListedWindow&)>& pred) {
    for (const ListedWindow& w : e2e::ListWindows())
      if (w.visible && pred(w)) return w.handle;
    return "";
  }
  static std::string ReadWindow() {
    return Find([](const ListedWindow& w) {
      return w.cls != "Postbell" && w.cls != "#32770" && w.title.find("Lunch") != std::string::npos;
    });
  }
  static std::string SendNote() {
    return Find([](const ListedWindow& w) { return w.cls == "#32770" && w.title == "Send Note"; });
  }
  static std::string Popup() {
    return Find([](const ListedWindow& w) { return w.cls == "#32770" && w.title == "You Have Mail"; });
  }
  static std::string Text(const std::string& window, int id) {
    std::string t = pb::test::RunDesktopctl({"text", window, std::to_string(id)}).out;
    if (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
  }
  static bool Click(const std::string& window, int id) {
    return pb::test::RunDesktopctl({"click", window, std::to_string(id)}).status == 0;
  }

  // Starts the program, reads Ann's message from its pop-up and asks for a
  // reply of the given kind; the send dialog's handle.
  std::string OpenReply(int command) {
    Process& p = Start();
    std::string popup;
    EXPECT_TRUE(WaitUntil([&] { return !(popup = Popup()).empty(); })) << p.Stderr();
    if (popup.empty() || !Click(popup, IDC_POP_READ)) return "";
    EXPECT_TRUE(WaitUntil([&] { return !(read_ = ReadWindow()).empty(); }))
        << pb::test::RunDesktopctl({"list"}).out;
    if (read_.empty() || !Click(read_, command)) return "";
    std::string note;
    EXPECT_TRUE(WaitUntil([&] { return !(note = SendNote()).empty(); })) << p.Stderr();
    return note;
  }

  // The reply's note as the read window builds it for Ann's message.
  static std::string ExpectedNote() {
    time_t t = kReceived;
    struct tm tm;
    gmtime_r(&t, &tm);
    char date[128];
    strftime(date, sizeof date, "%A, %B %d, %Y,  %H:%M %p", &tm);
    return std::string("\n\n----------\nDate:\t\t") + date +
           "\nFrom:\t\tAnn\nTo:\t\tBob;Jane Doe\nCopy:\t\tCy\nSubject: \tLunch\n\n\nShall we?\n";
  }
  // The subject and the text of a delivered message, as a mail reader
  // decodes them.
  static std::pair<std::string, std::string> Decoded(const std::string& raw) {
    g_mime_init();
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(raw.data(), raw.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* msg = g_mime_parser_construct_message(parser, nullptr);
    std::pair<std::string, std::string> out;
    if (msg != nullptr) {
      if (const char* s = g_mime_message_get_subject(msg)) out.first = s;
      GMimeObject* body = g_mime_message_get_body(msg);
      if (body != nullptr && GMIME_IS_TEXT_PART(body)) {
        char* t = g_mime_text_part_get_text(GMIME_TEXT_PART(body));
        if (t != nullptr) out.second = t;
        g_free(t);
      }
      g_object_unref(msg);
    }
    g_object_unref(parser);
    g_object_unref(stream);
    return out;
  }
  static std::string Unfold(std::string s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
      if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
    return out;
  }
  std::vector<std::string> Probes() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(maildir_, ec)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      if (text.str().find("IPC.WhoAmI.Note") != std::string::npos) out.push_back(e.path().string());
    }
    return out;
  }

  static constexpr int64_t kReceived = 1798000000;
  static inline Smtpd* smtpd = nullptr;
  static inline bool smtpd_ready = false;
  pb::test::TestDesktop desktop_;
  std::string maildir_, read_;
  std::vector<Process> started_;
};

TEST_F(ReplyE2E, ReplyToAllReachesEveryoneButTheUserAndClosesTheReadWindow) {
  std::string note = OpenReply(ID_READ_REPLY_ALL);
  ASSERT_FALSE(note.empty());
  // The user's own entry was learnt from the store, and its probe is gone.
  EXPECT_EQ(Probes(), std::vector<std::string>{});
  EXPECT_EQ(Text(note, kNoteSubject), "RE: Lunch");
  std::string to = Text(note, kNoteTo), cc = Text(note, kNoteCc);
  EXPECT_NE(to.find("bob@example.test"), std::string::npos) << to;
  EXPECT_NE(to.find("ann@example.test"), std::string::npos) << to;
  EXPECT_EQ((to + cc).find("jane@"), std::string::npos) << to << " / " << cc;
  EXPECT_NE(cc.find("cy@example.test"), std::string::npos) << cc;
  ASSERT_TRUE(Click(note, IDOK));

  // Ann, Bob and Cy each get the reply once, exactly as built.
  for (const char* who : {"ann", "bob", "cy"}) {
    std::vector<std::string> got;
    ASSERT_TRUE(WaitUntil([&] { return !(got = smtpd->texts(who)).empty(); }, 30)) << who;
    ASSERT_EQ(got.size(), 1u) << who;
    auto [subject, text] = Decoded(got[0]);
    EXPECT_EQ(subject, "RE: Lunch") << who;
    EXPECT_EQ(Unfold(text), ExpectedNote()) << who;
  }
  // The sent reply closed the read window; the program goes on.
  EXPECT_TRUE(WaitUntil([&] { return ReadWindow().empty(); }));
  EXPECT_EQ(smtpd->texts("jane"), std::vector<std::string>{}) << "the user was sent her own reply";
  EXPECT_FALSE(Find([](const ListedWindow& w) { return w.cls == "Postbell"; }).empty());
  EXPECT_EQ(Probes(), std::vector<std::string>{});
}

TEST_F(ReplyE2E, ReplyToSenderReachesTheSenderOnly) {
  std::string note = OpenReply(ID_READ_REPLY_SENDER);
  ASSERT_FALSE(note.empty());
  EXPECT_EQ(Text(note, kNoteCc), "");
  ASSERT_TRUE(Click(note, IDOK));
  std::vector<std::string> got;
  ASSERT_TRUE(WaitUntil([&] { return !(got = smtpd->texts("ann")).empty(); }, 30));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Decoded(got[0]).first, "RE: Lunch");
  EXPECT_TRUE(WaitUntil([&] { return ReadWindow().empty(); }));
  for (const char* who : {"bob", "cy", "jane"}) EXPECT_EQ(smtpd->texts(who).size(), 0u) << who;
}

TEST_F(ReplyE2E, WhileTheReplyIsOpenTheProgramRefusesToEndAndCancelKeepsTheReadWindow) {
  std::string note = OpenReply(ID_READ_REPLY_SENDER);
  ASSERT_FALSE(note.empty());
  std::string main = Find([](const ListedWindow& w) { return w.cls == "Postbell"; });
  ASSERT_FALSE(main.empty());
  // Exit from the main window, then Cancel in the send dialog: both are
  // queued in this order, so the exit was refused once the dialog is gone
  // and the main window is still there.
  ASSERT_TRUE(Click(main, ID_APP_EXIT));
  ASSERT_TRUE(Click(note, IDCANCEL));
  ASSERT_TRUE(WaitUntil([&] { return SendNote().empty(); }));
  EXPECT_FALSE(ReadWindow().empty()) << "Cancel closed the read window";
  EXPECT_FALSE(Find([](const ListedWindow& w) { return w.cls == "Postbell"; }).empty())
      << "the program ended under an open reply";
  EXPECT_EQ(pb::test::WaitExit(&started_.back(), 0), -1);
  // With no reply open, Exit ends the program; nothing was sent.
  ASSERT_TRUE(Click(main, ID_APP_EXIT));
  EXPECT_EQ(pb::test::WaitExit(&started_.back(), 30), 0) << started_.back().Stderr();
  for (const char* who : kMailboxes) EXPECT_EQ(smtpd->texts(who).size(), 0u) << who;
}

TEST_F(ReplyE2E, TheEndOfTheSessionIsRefusedWhileAReplyIsOpen) {
  std::string note = OpenReply(ID_READ_REPLY_ALL);
  ASSERT_FALSE(note.empty());
  Process& p = started_.back();
  // The session ends (SIGTERM) with the send dialog up; the next request
  // the program answers comes after it has asked its windows.
  ASSERT_EQ(::kill(p.pid, SIGTERM), 0);
  EXPECT_EQ(Text(note, kNoteSubject), "RE: Lunch");
  ASSERT_TRUE(Click(note, IDCANCEL));
  ASSERT_TRUE(WaitUntil([&] { return SendNote().empty(); }));
  EXPECT_FALSE(ReadWindow().empty());
  EXPECT_EQ(pb::test::WaitExit(&p, 0), -1) << "the program ended under an open reply";
  // With no reply open the same end goes ahead.
  ASSERT_EQ(::kill(p.pid, SIGTERM), 0);
  EXPECT_EQ(pb::test::WaitExit(&p, 30), 0) << p.Stderr();
}

}  // namespace
