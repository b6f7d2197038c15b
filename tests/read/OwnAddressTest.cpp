// The user's own entry learnt from a probe message, against a real
// Maildir through MAPI.DLL: the probe never stays in the store, not even
// one left by a run that ended between its save and its delete.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "MapiTestSupport.h"
#include "imap/DovecotServer.h"
#include "mail/MailSession.h"
#include "mail/MapiBinding.h"
#include "read/OwnAddress.h"

// What the program's binding and logon would have set.
MapiFunctions MapiFns = {};
LHANDLE lhSession = 0;
int16_t bLoggedOn = 0;

namespace {



class OwnAddress : public mapitest::MaildirWorld {
 protected:
  void SetUp() override {
    MaildirWorld::SetUp();
    write_profiles("[Defaults]\nDefaultProfile=Jane\n\n[Jane]\nStore=" + maildir.string() +
                   "\nName=Jane Doe\nAddress=jane@example.org\n");
    deliver("1000.mine", "new", "", 1000, simple_message("Lunch"));
    logon_default();
    MapiFns.MAPIFindNext = lib->FindNext;
    MapiFns.MAPIReadMail = lib->ReadMail;
    MapiFns.MAPISaveMail = lib->SaveMail;
    MapiFns.MAPIDeleteMail = lib->DeleteMail;
    MapiFns.MAPIFreeBuffer = lib->FreeBuffer;
    lhSession = session;
    bLoggedOn = 1;
    identity = {};
  }
  void TearDown() override {
    bLoggedOn = 0;
    lhSession = 0;
    MaildirWorld::TearDown();
  }

  // The files anywhere below the Maildir (the trash included) that hold a
  // probe.
  std::vector<std::string> probes() const {
    std::vector<std::string> out;
    for (const std::string& f : files()) {
      std::ifstream in(maildir / f, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      if (text.str().find("IPC.WhoAmI.Note") != std::string::npos) out.push_back(f);
    }
    return out;
  }

  // A probe as a run of another profile left it, killed before its delete.
  void leave_orphan(const std::string& unique, time_t when) {
    deliver(unique, "cur", ":2,S", when,
            "From: Old Profile <old@example.org>\nTo: Anybody\nSubject: WhoAmI message\n"
            "X-Postbell-Message-Type: IPC.WhoAmI.Note\nMIME-Version: 1.0\n\nTest\n");
  }

  MapiRecipDesc identity = {};
};

TEST_F(OwnAddress, DiscoveryNamesTheProfileUserAndLeavesNoProbe) {
  std::set<std::string> before = files();
  ASSERT_EQ(DiscoverOwnAddress(&identity), 1);
  ASSERT_NE(identity.lpszName, nullptr);
  ASSERT_NE(identity.lpszAddress, nullptr);
  EXPECT_STREQ(identity.lpszName, "Jane Doe");
  EXPECT_STREQ(identity.lpszAddress, "jane@example.org");
  EXPECT_EQ(identity.ulEIDSize == 0, identity.lpEntryID == nullptr);
  // Not even in the deleted-items folder, and the user's mail is as it was.
  EXPECT_EQ(probes(), std::vector<std::string>{});
  EXPECT_EQ(files(), before);

  // A second discovery replaces the entry with an equal one.
  ASSERT_EQ(DiscoverOwnAddress(&identity), 1);
  EXPECT_STREQ(identity.lpszName, "Jane Doe");
  EXPECT_EQ(files(), before);
}

TEST_F(OwnAddress, ProbesLeftByAKilledRunAreDeletedFirstAndDoNotAnswer) {
  leave_orphan("900.probe", 900);
  leave_orphan("950.probe", 950);
  // Case counts for the type: this one is no probe and stays.
  deliver("960.other", "cur", ":2,S", 960,
          "From: Ann <ann@example.org>\nSubject: x\nX-Postbell-Message-Type: "
          "IPC.whoami.note\n\nkeep\n");
  ASSERT_EQ(probes().size(), 2u);
  ASSERT_EQ(DiscoverOwnAddress(&identity), 1);
  EXPECT_STREQ(identity.lpszName, "Jane Doe");
  EXPECT_EQ(probes(), std::vector<std::string>{});
  EXPECT_TRUE(files().count("cur/960.other:2,S")) << "a message of another type was deleted";
  EXPECT_TRUE(files().count("new/1000.mine"));
}

TEST_F(OwnAddress, FailuresLeaveTheEntryAsItWasAndSaveNothingWhenLoggedOff) {
  std::set<std::string> before = files();
  bLoggedOn = 0;
  EXPECT_EQ(DiscoverOwnAddress(&identity), 0);
  EXPECT_EQ(identity.lpszName, nullptr);
  EXPECT_EQ(identity.lpszAddress, nullptr);
  EXPECT_EQ(files(), before);

  // A store that refuses the save: no entry, nothing written.
  bLoggedOn = 1;
  MapiFns.MAPISaveMail = nullptr;
  EXPECT_EQ(DiscoverOwnAddress(&identity), 0);
  EXPECT_EQ(identity.lpszAddress, nullptr);
  EXPECT_EQ(files(), before);

  // A probe saved but never found again (the search fails) is still
  // deleted by the identifier the save gave.
  MapiFns.MAPISaveMail = lib->SaveMail;
  MapiFns.MAPIFindNext = nullptr;
  EXPECT_EQ(DiscoverOwnAddress(&identity), 0);
  EXPECT_EQ(identity.lpszAddress, nullptr);
  EXPECT_EQ(probes(), std::vector<std::string>{});
}

// The same on a real Dovecot on loopback: the probes are gone from every
// folder of the server's own Maildir, the trash included.
class OwnAddressImap : public servertest::WithSuiteServer<imaptest::DovecotServer, mapitest::MaildirWorld> {
 protected:
  void SetUp() override {
    MaildirWorld::SetUp();
    ASSERT_TRUE(ready) << "the test IMAP server did not start";
    write_profiles("[Defaults]\nDefaultProfile=Jane\n\n[Jane]\nStore=imap://" +
                   imaptest::DovecotServer::user(1) + "@127.0.0.1:" + std::to_string(server->imap_port) +
                   "/INBOX?tls=none\nName=Jane Doe\nAddress=jane@example.org\n");
    ASSERT_EQ(lib->Logon(0, nullptr, const_cast<char*>(imaptest::DovecotServer::password().c_str()), 0, 0,
                         &session),
              (ULONG)SUCCESS_SUCCESS);
    MapiFns.MAPIFindNext = lib->FindNext;
    MapiFns.MAPIReadMail = lib->ReadMail;
    MapiFns.MAPISaveMail = lib->SaveMail;
    MapiFns.MAPIDeleteMail = lib->DeleteMail;
    MapiFns.MAPIFreeBuffer = lib->FreeBuffer;
    lhSession = session;
    bLoggedOn = 1;
  }
  void TearDown() override {
    bLoggedOn = 0;
    lhSession = 0;
    MaildirWorld::TearDown();
  }
  // Message files on the server, in any folder, and those holding a probe.
  std::pair<int, int> server_files() const {
    int all = 0, probes = 0;
    std::error_code ec;
    for (auto& e : std::filesystem::recursive_directory_iterator(server->maildir(1), ec)) {
      std::string dir = e.path().parent_path().filename().string();
      if (!e.is_regular_file() || (dir != "cur" && dir != "new")) continue;
      ++all;
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      probes += text.str().find("IPC.WhoAmI.Note") != std::string::npos;
    }
    return {all, probes};
  }
};

TEST_F(OwnAddressImap, DiscoveryLeavesNoProbeOnTheServerAlsoAfterAKilledRun) {
  // The user's mail, and a probe as a killed run left it.
  MapiRecipDesc to{0, MAPI_TO, const_cast<char*>("Anybody"), nullptr, 0, nullptr};
  MapiMessage m{};
  m.lpszSubject = const_cast<char*>("Lunch");
  m.lpszNoteText = const_cast<char*>("text");
  m.nRecipCount = 1;
  m.lpRecips = &to;
  char id[512] = "";
  ASSERT_EQ(lib->SaveMail(session, 0, &m, 0, 0, id), (ULONG)SUCCESS_SUCCESS);
  m.lpszSubject = const_cast<char*>("WhoAmI message");
  m.lpszMessageType = const_cast<char*>("IPC.WhoAmI.Note");
  id[0] = '\0';
  ASSERT_EQ(lib->SaveMail(session, 0, &m, 0, 0, id), (ULONG)SUCCESS_SUCCESS);
  ASSERT_EQ(server_files(), std::make_pair(2, 1));

  MapiRecipDesc identity = {};
  ASSERT_EQ(DiscoverOwnAddress(&identity), 1);
  EXPECT_STREQ(identity.lpszName, "Jane Doe");
  EXPECT_STREQ(identity.lpszAddress, "jane@example.org");
  EXPECT_EQ(server_files(), std::make_pair(1, 0));
}

}  // namespace
