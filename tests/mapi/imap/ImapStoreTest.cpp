// The provider against a real Dovecot IMAP server on loopback: walks,
// peeks that leave \Seen alone (checked in the server's own Maildir),
// reads that mark, deletes into Trash, the own-address probe, certificate
// checks, and a server that goes away and comes back.
#include <set>

#include "../MapiTestSupport.h"
#include "DovecotServer.h"
#include "store/ImapStore.h"

namespace mapitest {
namespace {

using imaptest::DovecotServer;

class Imap : public servertest::WithSuiteServer<DovecotServer, MaildirWorld> {
 protected:
  void SetUp() override {
    MaildirWorld::SetUp();
    ASSERT_TRUE(ready) << "the test IMAP server did not start";
    user = next_user++;
    ASSERT_LE(user, DovecotServer::kUsers);
  }

  // A profile "P" for this test's user.
  void profile(const std::string& host, const std::string& tls, const std::string& trusted,
               int port = 0) {
    if (port == 0) port = tls == "implicit" ? server->imaps_port : server->imap_port;
    write_profiles("[P]\nStore=imap://" + DovecotServer::user(user) + "@" + host + ":" +
                   std::to_string(port) + "/INBOX?tls=" + tls + "\nTrustedCertificate=" +
                   trusted + "\nName=Test User\nAddress=test@example.org\n");
  }
  std::string ca() const { return (server->root / "ca.pem").string(); }

  ULONG logon(const char* password = DovecotServer::password().c_str()) {
    return lib->Logon(0, const_cast<char*>("P"), const_cast<char*>(password), 0, 0, &session);
  }

  std::string save(const std::string& subject, bool unread, const char* type = nullptr) {
    MapiRecipDesc to{0, MAPI_TO, const_cast<char*>("Someone"),
                     const_cast<char*>("someone@example.org"), 0, nullptr};
    MapiMessage m{};
    m.lpszSubject = const_cast<char*>(subject.c_str());
    m.lpszNoteText = const_cast<char*>("text");
    m.lpszMessageType = const_cast<char*>(type);
    m.flFlags = unread ? MAPI_UNREAD : 0;
    m.nRecipCount = 1;
    m.lpRecips = &to;
    char id[512] = "";
    EXPECT_EQ(lib->SaveMail(session, 0, &m, 0, 0, id), (ULONG)SUCCESS_SUCCESS);
    return id;
  }

  std::string subject_of(const std::string& id) {
    lpMapiMessage m = read(id, MAPI_PEEK | MAPI_ENVELOPE_ONLY | MAPI_SUPPRESS_ATTACH);
    if (!m) return "";
    std::string s = m->lpszSubject;
    lib->FreeBuffer(m);
    return s;
  }

  // The server's own record: file name -> seen, in every folder.
  std::map<std::string, bool> seen_on_disk() const {
    std::map<std::string, bool> out;
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(server->maildir(user), ec)) {
      std::string dir = e.path().parent_path().filename().string();
      if (!e.is_regular_file() || (dir != "cur" && dir != "new")) continue;
      std::string name = e.path().filename().string();
      size_t colon = name.find(":2,");
      std::string unique = name.substr(0, colon);
      bool seen = colon != std::string::npos && name.find('S', colon + 3) != std::string::npos;
      out[fs::relative(e.path().parent_path().parent_path(), server->maildir(user)).string() +
          "/" + unique.substr(0, unique.find(','))] = seen;
    }
    return out;
  }

  static int next_user;
  int user = 0;
};

int Imap::next_user = 1;

TEST_F(Imap, UnreadWalkPeeksAndReadsLeaveExactlyTheRightFlags) {
  profile("localhost", "starttls", ca());
  ASSERT_EQ(logon(), (ULONG)SUCCESS_SUCCESS);
  std::string a = save("one unread", true);
  save("two read", false);
  std::string c = save("three unread", true);
  std::string d = save("four unread", true);
  ASSERT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{a, c, d}));
  EXPECT_EQ(subject_of(c), "three unread");

  auto before = seen_on_disk();
  ASSERT_EQ(before.size(), 4u);
  for (const std::string& id : walk(0)) {
    lpMapiMessage m = read(id, MAPI_PEEK);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->lpszNoteText, "text\n");
    lib->FreeBuffer(m);
  }
  EXPECT_EQ(seen_on_disk(), before);

  lpMapiMessage m = read(c, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->flFlags & MAPI_UNREAD, 0u);
  lib->FreeBuffer(m);
  auto after = seen_on_disk();
  int changed = 0;
  for (auto& [name, seen] : after) changed += seen != before[name];
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{a, d}));
}

TEST_F(Imap, DeleteMovesToTrashAndTheProbeLeavesNothingBehind) {
  profile("localhost", "implicit", ca());
  ASSERT_EQ(logon(), (ULONG)SUCCESS_SUCCESS);
  std::string keep = save("keep", true);
  std::string gone = save("gone", true);
  EXPECT_EQ(lib->DeleteMail(session, 0, const_cast<char*>(gone.c_str()), 0, 0),
            (ULONG)SUCCESS_SUCCESS);
  EXPECT_EQ(walk(0), (std::vector<std::string>{keep}));
  int in_trash = 0;
  for (auto& [name, seen] : seen_on_disk()) in_trash += name.rfind(".Trash/", 0) == 0;
  EXPECT_EQ(in_trash, 1);

  std::string probe = save("WhoAmI message", false, "IPC.WhoAmI.Note");
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{keep}));
  ASSERT_EQ(walk(0, "IPC.WhoAmI.Note"), (std::vector<std::string>{probe}));
  lpMapiMessage m = read(probe, MAPI_PEEK);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->lpszMessageType, "IPC.WhoAmI.Note");
  EXPECT_STREQ(m->lpOriginator->lpszAddress, "test@example.org");
  lib->FreeBuffer(m);
  EXPECT_EQ(lib->DeleteMail(session, 0, const_cast<char*>(probe.c_str()), 0, 0),
            (ULONG)SUCCESS_SUCCESS);
  EXPECT_TRUE(walk(0, "IPC.WhoAmI.Note").empty());
  // A private "IPC." message goes for good: the trash holds only "gone".
  in_trash = 0;
  for (auto& [name, seen] : seen_on_disk()) in_trash += name.rfind(".Trash/", 0) == 0;
  EXPECT_EQ(in_trash, 1);
  EXPECT_EQ(seen_on_disk().size(), 2u);
}

TEST_F(Imap, MailDeliveredByAnotherSessionIsFoundByTheNextWalk) {
  profile("localhost", "starttls", ca());
  ASSERT_EQ(logon(), (ULONG)SUCCESS_SUCCESS);
  EXPECT_TRUE(walk(MAPI_UNREAD_ONLY).empty());
  LHANDLE mine = session;
  session = 0;
  ASSERT_EQ(logon(), (ULONG)SUCCESS_SUCCESS);
  std::string other = save("from elsewhere", true);
  lib->Logoff(session, 0, 0, 0);
  session = mine;
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{other}));
}

TEST_F(Imap, CertificatesAreChecked) {
  struct Row {
    const char* host;
    const char* tls;
    std::string trusted;
    ULONG expect;
  };
  std::string other = (server->root / "other-ca.pem").string();
  const Row rows[] = {
      {"localhost", "implicit", ca(), SUCCESS_SUCCESS},
      {"localhost", "starttls", ca(), SUCCESS_SUCCESS},
      {"localhost", "implicit", other, MAPI_E_NETWORK_FAILURE},   // wrong CA
      {"localhost", "starttls", "", MAPI_E_NETWORK_FAILURE},      // only the system's CAs
      {"127.0.0.1", "implicit", ca(), MAPI_E_NETWORK_FAILURE},   // name not in the certificate
      {"127.0.0.1", "starttls", ca(), MAPI_E_NETWORK_FAILURE},
  };
  for (const Row& r : rows) {
    profile(r.host, r.tls, r.trusted);
    EXPECT_EQ(logon(), r.expect) << r.host << " " << r.tls << " " << r.trusted;
    if (session != 0) lib->Logoff(session, 0, 0, 0);
    session = 0;
  }
}

TEST_F(Imap, RefusedAndUnreachable) {
  profile("localhost", "starttls", ca());
  EXPECT_EQ(logon("wrong password"), (ULONG)MAPI_E_LOGIN_FAILURE);
  profile("localhost", "starttls", ca(), imaptest::free_port());
  EXPECT_EQ(logon(), (ULONG)MAPI_E_NETWORK_FAILURE);
  // Without TLS a password would travel in clear: refused for a host that
  // is not this machine.
  write_profiles("[P]\nStore=imap://u1@mail.example.org/INBOX?tls=none\n");
  EXPECT_EQ(logon(), (ULONG)MAPI_E_LOGIN_FAILURE);
}

TEST_F(Imap, PasswordCommandGivesThePassword) {
  write_profiles("[P]\nStore=imap://" + DovecotServer::user(user) + "@localhost:" +
                 std::to_string(server->imap_port) + "/INBOX?tls=starttls\nTrustedCertificate=" +
                 ca() + "\nPasswordCommand=/bin/echo " + DovecotServer::password() + "\n");
  // The flags the program's first logon gives.
  ASSERT_EQ(lib->Logon(0, const_cast<char*>("P"), nullptr, MAPI_LOGON_UI | MAPI_FORCE_DOWNLOAD, 0,
                       &session),
            (ULONG)SUCCESS_SUCCESS);
  std::string a = save("after a forced download", true);
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{a}));
}

// Last: it takes the server down and brings it back.
TEST_F(Imap, ServerGoneMidWalkGivesNetworkFailureAndComesBack) {
  profile("localhost", "starttls", ca());
  ASSERT_EQ(logon(), (ULONG)SUCCESS_SUCCESS);
  std::string a = save("a", true);
  save("b", true);
  char found[512];
  ASSERT_EQ(lib->FindNext(session, 0, nullptr, const_cast<char*>(""), MAPI_UNREAD_ONLY, 0, found),
            (ULONG)SUCCESS_SUCCESS);
  server->stop();
  // The walk may still answer from what it has, and the server's own
  // processes take a moment to go; the first call that fails must say
  // MAPI_E_NETWORK_FAILURE and nothing else. Each new walk asks the server.
  ULONG rc = SUCCESS_SUCCESS;
  char seed[512];
  strcpy(seed, found);
  for (int i = 0; i < 100 && (rc == SUCCESS_SUCCESS || rc == MAPI_E_NO_MESSAGES); ++i) {
    rc = lib->FindNext(session, 0, nullptr, seed, MAPI_UNREAD_ONLY, 0, found);
    strcpy(seed, rc == SUCCESS_SUCCESS ? found : "");
    if (rc == MAPI_E_NO_MESSAGES) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(rc, (ULONG)MAPI_E_NETWORK_FAILURE);
  ASSERT_TRUE(server->start());
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY).size(), 2u);
  EXPECT_EQ(subject_of(a), "a");
}

// Dovecot announces what another client changed since our last command
// (a delivered message, a read one) only at the end of the next command
// ("* SEARCH ..." first, then "* n EXISTS" or "* n FETCH (FLAGS ...)"): a
// walk started the moment the change is reported searched the old state
// and missed the change until the next check.
TEST_F(Imap, ChangesMadeElsewhereJustBeforeAWalkAreSeenByIt) {
  profile("127.0.0.1", "none", "");
  ASSERT_EQ(logon(), (ULONG)SUCCESS_SUCCESS);
  std::string a = save("first", true);
  ASSERT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{a}));
  // Another session, with a connection of its own, files a message.
  LHANDLE mine = session;
  ASSERT_EQ(logon(), (ULONG)SUCCESS_SUCCESS);
  LHANDLE other = session;
  ASSERT_NE(other, mine);
  std::string b = save("second", true);
  session = mine;
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{a, b}));
  // The same for a message read in the other session: gone from the walk
  // that follows at once.
  session = other;
  lpMapiMessage m = read(a, 0);
  ASSERT_NE(m, nullptr);
  lib->FreeBuffer(m);
  lib->Logoff(other, 0, 0, 0);
  session = mine;
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{b}));
}

// A walk that learns of no change reuses the last search, so whatever
// changed in the server's own Maildir (a file that a delivery agent such
// as procmail put into new/, flags changed by renaming files, with the
// unread count the same before and after) must reach the next walk.
TEST_F(Imap, ChangesWrittenStraightIntoTheServersMaildirAreSeenByTheNextWalk) {
  profile("127.0.0.1", "none", "");
  ASSERT_EQ(logon(), (ULONG)SUCCESS_SUCCESS);
  std::string a = save("unread", true);
  std::string b = save("read", false);
  ASSERT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{a}));
  ASSERT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{a}));

  // One read and one unread swap their flags on disk.
  fs::path md = server->maildir(user);
  for (auto& e : fs::directory_iterator(md / "cur")) {
    std::string name = e.path().filename().string();
    size_t colon = name.find(":2,");
    ASSERT_NE(colon, std::string::npos) << name;
    std::string flags = name.substr(colon + 3);
    bool seen = flags.find('S') != std::string::npos;
    std::string swapped = seen ? "" : "S";
    fs::rename(e.path(), md / "cur" / (name.substr(0, colon + 3) + swapped));
  }
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{b}));

  // A new file in new/, as a local delivery agent writes it.
  fs::path tmp = md / "tmp" / "1798000000.P1.delivered";
  {
    std::ofstream out(tmp, std::ios::binary);
    out << "From: a@example.org\nTo: b@example.org\nSubject: delivered\n\nbody\n";
  }
  chown(tmp.c_str(), DovecotServer::kNobody, DovecotServer::kNobody);
  fs::rename(tmp, md / "new" / tmp.filename());
  std::vector<std::string> now = walk(MAPI_UNREAD_ONLY);
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0], b);
  EXPECT_EQ(subject_of(now[1]), "delivered");
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), now);
}

TEST_F(Imap, EnvelopeReadsCountAndNameTheFilesFromTheStructure) {
  profile("127.0.0.1", "none", "");
  ASSERT_EQ(logon(), (ULONG)SUCCESS_SUCCESS);
  fs::path a = root / "plan.pdf", b = root / "caf\xC3\xA9 list.txt";
  std::ofstream(a) << "%PDF";
  std::ofstream(b) << "one\ntwo\n";
  MapiFileDesc files[2] = {{0, 0, ULONG(-1), const_cast<char*>(a.c_str()), nullptr, nullptr},
                           {0, 0, ULONG(-1), const_cast<char*>(b.c_str()), nullptr, nullptr}};
  MapiRecipDesc to{0, MAPI_TO, const_cast<char*>("Someone"), const_cast<char*>("someone@example.org"), 0, nullptr};
  MapiMessage m{};
  m.lpszSubject = const_cast<char*>("with files");
  m.lpszNoteText = const_cast<char*>("see the files");
  m.flFlags = MAPI_UNREAD;
  m.nRecipCount = 1;
  m.lpRecips = &to;
  m.nFileCount = 2;
  m.lpFiles = files;
  char id[512] = "";
  ASSERT_EQ(lib->SaveMail(session, 0, &m, 0, 0, id), (ULONG)SUCCESS_SUCCESS);
  std::string plain = save("no files", true);
  // A new session learns of both in its walk, as the check cycle does.
  lib->Logoff(session, 0, 0, 0);
  session = 0;
  ASSERT_EQ(logon(), (ULONG)SUCCESS_SUCCESS);
  ASSERT_EQ(walk(MAPI_UNREAD_ONLY).size(), 2u);
  lpMapiMessage env = read(id, MAPI_PEEK | MAPI_ENVELOPE_ONLY);
  ASSERT_NE(env, nullptr);
  ASSERT_EQ(env->nFileCount, 2u);
  EXPECT_STREQ(env->lpFiles[0].lpszFileName, "plan.pdf");
  EXPECT_STREQ(env->lpFiles[1].lpszFileName, "caf\xC3\xA9 list.txt");
  EXPECT_EQ(env->lpFiles[0].lpszPathName, nullptr) << "no file written";
  EXPECT_EQ(env->lpszNoteText, nullptr);
  lib->FreeBuffer(env);
  lpMapiMessage none = read(plain, MAPI_PEEK | MAPI_ENVELOPE_ONLY);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->nFileCount, 0u);
  lib->FreeBuffer(none);
  EXPECT_TRUE(seen_on_disk().size() >= 2);
  for (const auto& [name, seen] : seen_on_disk()) EXPECT_FALSE(seen) << name << ": envelope reads only peek";
}

// Once the session holds a message's envelope the store lets its raw
// headers go. The walks after that must still find the message, and its
// envelope must come back the same, with the read state the server has
// now (read by another client meanwhile), also once the server is gone.
TEST_F(Imap, AnEnvelopeWhoseHeadersWentIsTheSameWithTheCurrentReadState) {
  profile("127.0.0.1", "none", "");
  ASSERT_EQ(logon(), (ULONG)SUCCESS_SUCCESS);
  std::string a = save("read elsewhere", true);
  std::string b = save("still unread", true);
  lib->Logoff(session, 0, 0, 0);
  session = 0;
  ASSERT_EQ(logon(), (ULONG)SUCCESS_SUCCESS);
  LHANDLE mine = session;

  struct Seen {
    std::string subject, from, date;
    ULONG unread;
    bool operator==(const Seen&) const = default;
  };
  auto envelope = [&](const std::string& id) {
    lpMapiMessage m = read(id, MAPI_PEEK | MAPI_ENVELOPE_ONLY);
    EXPECT_NE(m, nullptr) << id;
    if (m == nullptr) return Seen{};
    Seen s{m->lpszSubject, m->lpOriginator->lpszAddress, m->lpszDateReceived,
           m->flFlags & MAPI_UNREAD};
    lib->FreeBuffer(m);
    return s;
  };
  ASSERT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{a, b}));
  Seen first_a = envelope(a), first_b = envelope(b);
  EXPECT_EQ(first_a.subject, "read elsewhere");
  EXPECT_EQ(first_a.unread, (ULONG)MAPI_UNREAD);
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{a, b}));
  EXPECT_EQ(envelope(b), first_b);

  ASSERT_EQ(logon(), (ULONG)SUCCESS_SUCCESS);
  lpMapiMessage m = read(a, 0);
  ASSERT_NE(m, nullptr);
  lib->FreeBuffer(m);
  lib->Logoff(session, 0, 0, 0);
  session = mine;
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{b}));
  Seen read_a = first_a;
  read_a.unread = 0;
  EXPECT_EQ(envelope(a), read_a);
  EXPECT_EQ(envelope(b), first_b);

  server->stop();
  EXPECT_EQ(envelope(b), first_b) << "the envelope is the session's own";
  ASSERT_TRUE(server->start());
}

// The store itself: headers let go are fetched again for a read that
// needs them, and by the next walk once the session no longer holds the
// envelope; an unchanged walk meanwhile costs its one command.
TEST_F(Imap, HeadersLetGoAreFetchedAgainWhenNeeded) {
  profile("127.0.0.1", "none", "");
  ASSERT_EQ(logon(), (ULONG)SUCCESS_SUCCESS);
  std::string a = save("kept short", true);
  pbmapi::ImapStore::Options o;
  o.target.host = "127.0.0.1";
  o.target.port = server->imap_port;
  o.target.user = DovecotServer::user(user);
  o.target.tls = pbmapi::TlsMode::None;
  o.password = DovecotServer::password();
  std::unique_ptr<pbmapi::Store> made;
  ASSERT_EQ(pbmapi::open_imap_store(o, true, &made), (uint32_t)SUCCESS_SUCCESS);
  auto& store = static_cast<pbmapi::ImapStore&>(*made);
  pbmapi::FindQuery unread;
  unread.unread_only = true;
  std::string found, headers, again;
  pbmapi::StoreEntry entry;
  ASSERT_EQ(store.find_next(unread, "", &found), (uint32_t)SUCCESS_SUCCESS);
  ASSERT_EQ(found, a);
  unsigned before = store.commands();
  ASSERT_EQ(store.read_raw(a, pbmapi::ReadPart::HeadersOnly, &headers, &entry),
            (uint32_t)SUCCESS_SUCCESS);
  EXPECT_EQ(store.commands(), before) << "kept until the session holds the envelope";
  EXPECT_NE(headers.find("Subject: kept short"), std::string::npos);

  // The headers go at the latest when the next walk starts.
  store.envelope_kept(a, true);
  before = store.commands();
  ASSERT_EQ(store.find_next(unread, "", &found), (uint32_t)SUCCESS_SUCCESS);
  EXPECT_EQ(found, a);
  EXPECT_EQ(store.commands(), before + 1) << "an unchanged walk is its NOOP";
  ASSERT_TRUE(store.listed_entry(a, &entry));
  EXPECT_TRUE(entry.unread);
  for (int i = 0; i < 2; ++i) {
    before = store.commands();
    ASSERT_EQ(store.read_raw(a, pbmapi::ReadPart::HeadersOnly, &again, &entry),
              (uint32_t)SUCCESS_SUCCESS);
    EXPECT_EQ(again, headers);
    EXPECT_EQ(store.commands(), before + 1) << "read " << i << " fetches them, and keeps nothing";
  }

  store.envelope_kept(a, false);
  before = store.commands();
  ASSERT_EQ(store.find_next(unread, "", &found), (uint32_t)SUCCESS_SUCCESS);
  EXPECT_EQ(store.commands(), before + 2) << "the NOOP, and the FETCH of the headers";
  before = store.commands();
  ASSERT_EQ(store.read_raw(a, pbmapi::ReadPart::HeadersOnly, &again, &entry),
            (uint32_t)SUCCESS_SUCCESS);
  EXPECT_EQ(again, headers);
  EXPECT_EQ(store.commands(), before);
}

}  // namespace
}  // namespace mapitest

