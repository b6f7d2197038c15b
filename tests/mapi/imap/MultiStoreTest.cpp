// One profile of three stores (a Maildir and two accounts on two private
// Dovecot servers): one walk counts all of them in received order, reads
// and deletes reach the store that holds the message, and a server that
// stops leaves the other two counted and its own messages as they were.
#include <thread>

#include "../MapiTestSupport.h"
#include "DovecotServer.h"
#include "Profile.h"
#include "Session.h"

namespace mapitest {
namespace {

using imaptest::DovecotServer;

class MultiStore : public servertest::WithSuiteServers<DovecotServer, 2, MaildirWorld> {
 protected:

  void SetUp() override {
    MaildirWorld::SetUp();
    ASSERT_TRUE(ready) << "a test IMAP server did not start";
    user = next_user++;
    ASSERT_LE(user, DovecotServer::kUsers);
    std::string text;
    for (int i = 0; i < 2; ++i) {
      text += "[" + account(i) + "]\nStore=imap://" + DovecotServer::user(user) +
              "@localhost:" + std::to_string(servers[i]->imap_port) +
              "/INBOX?tls=starttls\nTrustedCertificate=" + (servers[i]->root / "ca.pem").string() +
              "\nPasswordCommand=/bin/echo " + DovecotServer::password() + "\nConnectTimeout=2\n";
    }
    text += "[Local]\nStore=" + maildir.string() + "\n";
    text += "[All]\nStores=Local, " + account(0) + ", " + account(1) +
            "\nName=Test User\nAddress=test@example.org\n";
    write_profiles(text);
  }

  static std::string account(int i) { return i == 0 ? "Work" : "Club"; }

  ULONG logon(const char* profile) {
    return lib->Logon(0, const_cast<char*>(profile), nullptr, 0, 0, &session);
  }

  // Puts an unread message into one account, through a session of its own.
  void put(int server, const std::string& subject) {
    LHANDLE own = 0;
    ASSERT_EQ(lib->Logon(0, const_cast<char*>(account(server).c_str()), nullptr, 0, 0, &own),
              (ULONG)SUCCESS_SUCCESS);
    MapiRecipDesc to{0, MAPI_TO, const_cast<char*>("Someone"),
                     const_cast<char*>("someone@example.org"), 0, nullptr};
    MapiMessage m{};
    m.lpszSubject = const_cast<char*>(subject.c_str());
    m.lpszNoteText = const_cast<char*>("text");
    m.flFlags = MAPI_UNREAD;
    m.nRecipCount = 1;
    m.lpRecips = &to;
    char id[512] = "";
    EXPECT_EQ(lib->SaveMail(own, 0, &m, 0, 0, id), (ULONG)SUCCESS_SUCCESS);
    lib->Logoff(own, 0, 0, 0);
  }

  // The unread subjects of one account, seen through a session of its own.
  std::vector<std::string> unread_in(int server) {
    LHANDLE saved = session;
    session = 0;
    EXPECT_EQ(logon(account(server).c_str()), (ULONG)SUCCESS_SUCCESS);
    std::vector<std::string> out = subjects(walk(MAPI_UNREAD_ONLY));
    lib->Logoff(session, 0, 0, 0);
    session = saved;
    return out;
  }

  std::vector<std::string> subjects(const std::vector<std::string>& ids) {
    std::vector<std::string> out;
    for (const std::string& id : ids) {
      lpMapiMessage m = read(id, MAPI_PEEK | MAPI_ENVELOPE_ONLY | MAPI_SUPPRESS_ATTACH);
      out.push_back(m && m->lpszSubject ? m->lpszSubject : "?");
      if (m) lib->FreeBuffer(m);
    }
    return out;
  }

  static inline int next_user = 1;
  int user = 0;
};

TEST_F(MultiStore, OneWalkCountsAllThreeAndEachCallReachesTheRightStore) {
  time_t now = time(nullptr);
  deliver("1000.old.host", "new", "", now - 3600, simple_message("local-old"));
  put(0, "work-1");
  put(1, "club-1");
  deliver(std::to_string(now + 3600) + ".later.host", "new", "",
          now + 3600, simple_message("local-later"));

  ASSERT_EQ(logon("All"), (ULONG)SUCCESS_SUCCESS);
  std::vector<std::string> ids = walk(MAPI_UNREAD_ONLY);
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_EQ(subjects(ids),
            (std::vector<std::string>{"local-old", "work-1", "club-1", "local-later"}));
  for (size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(ids[i].substr(0, 2), std::string(i == 0 || i == 3 ? "1" : i == 1 ? "2" : "3") + ":");

  // Reading the Club message marks it read there only.
  lpMapiMessage m = read(ids[2], 0);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->lpszSubject, "club-1");
  lib->FreeBuffer(m);
  EXPECT_TRUE(unread_in(1).empty());
  EXPECT_EQ(unread_in(0), std::vector<std::string>{"work-1"});

  // Deleting the Work message deletes it there, and nothing else.
  ASSERT_EQ(lib->DeleteMail(session, 0, const_cast<char*>(ids[1].c_str()), 0, 0),
            (ULONG)SUCCESS_SUCCESS);
  EXPECT_TRUE(unread_in(0).empty());
  EXPECT_EQ(subjects(walk(MAPI_UNREAD_ONLY)),
            (std::vector<std::string>{"local-old", "local-later"}));
  EXPECT_EQ(files().size(), 2u) << "the Maildir's messages stay where they were";
}

TEST_F(MultiStore, AStoppedServerLeavesTheOtherTwoCountedAndItsOwnAsTheyWere) {
  put(0, "work-1");
  put(1, "club-1");
  deliver("1000.old.host", "new", "", time(nullptr) - 3600, simple_message("local-1"));
  ASSERT_EQ(logon("All"), (ULONG)SUCCESS_SUCCESS);
  std::vector<std::string> ids = walk(MAPI_UNREAD_ONLY);
  ASSERT_EQ(ids.size(), 3u);
  std::string club = ids[2];

  servers[1]->stop();
  // The sign of the server gone: the whole message can no longer be read.
  ULONG rc = SUCCESS_SUCCESS;
  for (int i = 0; i < 100 && rc != MAPI_E_NETWORK_FAILURE; ++i) {
    lpMapiMessage m = nullptr;
    rc = lib->ReadMail(session, 0, const_cast<char*>(club.c_str()), MAPI_PEEK, 0, &m);
    if (m) lib->FreeBuffer(m);
    if (rc != MAPI_E_NETWORK_FAILURE) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(rc, (ULONG)MAPI_E_NETWORK_FAILURE);

  put(0, "work-2");
  EXPECT_EQ(subjects(walk(MAPI_UNREAD_ONLY)),
            (std::vector<std::string>{"local-1", "work-1", "club-1", "work-2"}));

  // A sign-in meanwhile opens the two that answer and names the third.
  pbmapi::Profile p;
  ASSERT_TRUE(pbmapi::load_profile("All", &p));
  std::unique_ptr<pbmapi::Session> s;
  ASSERT_EQ(pbmapi::Session::open(p, "", 0, &s), (uint32_t)SUCCESS_SUCCESS);
  ASSERT_EQ(s->failed_stores().size(), 1u);
  EXPECT_EQ(s->failed_stores()[0].first, "Club");
  EXPECT_EQ(s->failed_stores()[0].second, (uint32_t)MAPI_E_NETWORK_FAILURE);
  EXPECT_NE(pbmapi::failed_stores_text(s->failed_stores()).find("\"Club\""), std::string::npos);

  ASSERT_TRUE(servers[1]->start());
  EXPECT_EQ(subjects(walk(MAPI_UNREAD_ONLY)),
            (std::vector<std::string>{"local-1", "work-1", "club-1", "work-2"}));
  lpMapiMessage m = read(club, MAPI_PEEK);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->lpszSubject, "club-1");
  lib->FreeBuffer(m);
}

TEST_F(MultiStore, AProfileWhoseStoresCannotAllBeFoundIsRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"[Bad]\nStores=Local, Nowhere\n[Local]\nStore=/tmp\n", "a store without a section"},
      {"[Bad]\nStores=Local, Local\n[Local]\nStore=/tmp\n", "a store named twice"},
      {"[Bad]\nStores=Bad\nStore=/tmp\n", "the profile itself"},
      {"[Bad]\nStores= , \n", "no store at all"},
  };
  for (const auto& [text, what] : cases) {
    write_profiles(text);
    EXPECT_EQ(logon("Bad"), (ULONG)MAPI_E_LOGIN_FAILURE) << what;
    EXPECT_EQ(session, 0u) << what;
  }
}

}  // namespace
}  // namespace mapitest
