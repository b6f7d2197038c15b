// The provider over a real Maildir: walks, peeks, reads, deletes, the
// own-address probe, buffers and sessions.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "MapiTestSupport.h"

namespace mapitest {
namespace {

const time_t T0 = 1798000000;  // some time in December 2026

class MaildirStore : public MaildirWorld {};

TEST_F(MaildirStore, UnreadOnlyWalkGivesExactlyTheUnreadInReceivedOrder) {
  // Names sort the other way round from delivery times, so an order by
  // name would fail; two messages share one time and go by name then.
  // These names carry no time, so the files' times are the delivery times.
  deliver("x9000.A.host", "new", "", T0 + 10, simple_message("first"));
  deliver("x8000.B.host", "cur", ":2,S", T0 + 15, simple_message("read one"));
  deliver("x7000.C.host", "cur", ":2,RF", T0 + 20, simple_message("seen flag missing"));
  deliver("x6000.D.host", "new", "", T0 + 30, simple_message("same time b"));
  deliver("x5000.E.host", "new", "", T0 + 30, simple_message("same time a"));
  deliver("x4000.F.host", "cur", ":2,FS", T0 + 40, simple_message("read two"));
  // A hidden message (an unread probe left behind) is never ordinary mail.
  deliver("x3000.G.host", "new", "", T0 + 50,
          simple_message("WhoAmI", "x <x@y>", "X-Postbell-Message-Type: IPC.WhoAmI.Note\n"));
  logon_default();

  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{"x9000.A.host", "x7000.C.host",
                                                              "x5000.E.host", "x6000.D.host"}));
  EXPECT_EQ(walk(0), (std::vector<std::string>{"x9000.A.host", "x8000.B.host", "x7000.C.host",
                                               "x5000.E.host", "x6000.D.host", "x4000.F.host"}));
  EXPECT_EQ(walk(0, "IPC.WhoAmI.Note"), (std::vector<std::string>{"x3000.G.host"}));
}

TEST_F(MaildirStore, TouchDoesNotChangeTheDateReceived) {
  // A standard name carries its delivery time; another name has the file's
  // time when the store first saw it. Neither moves when the file is
  // touched, so the message keeps its key in the notifier.
  const time_t named = T0 + 500;
  deliver(std::to_string(named) + ".M1P2.host", "new", "", T0 + 9000, simple_message("named"));
  deliver("plain-name", "new", "", T0 + 100, simple_message("plain"));
  // Not the standard form: the digits are not followed by two more parts.
  deliver("77.nohost", "new", "", T0 + 200, simple_message("short"));
  logon_default();
  auto date_of = [&](const std::string& id) {
    lpMapiMessage m = read(id, MAPI_PEEK | MAPI_ENVELOPE_ONLY);
    std::string d = m ? m->lpszDateReceived : "";
    if (m) lib->FreeBuffer(m);
    return d;
  };
  auto local = [](time_t t) {
    char buf[32];
    struct tm tm;
    localtime_r(&t, &tm);
    strftime(buf, sizeof buf, "%Y/%m/%d %H:%M", &tm);
    return std::string(buf);
  };
  const std::string named_id = std::to_string(named) + ".M1P2.host";
  const std::vector<std::string> order{"plain-name", "77.nohost", named_id};
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), order);
  EXPECT_EQ(date_of(named_id), local(named));
  EXPECT_EQ(date_of("plain-name"), local(T0 + 100));
  EXPECT_EQ(date_of("77.nohost"), local(T0 + 200));

  for (const char* name : {"plain-name", "77.nohost"}) {
    struct timespec later[2] = {{T0 + 86400, 0}, {T0 + 86400, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (maildir / "new" / name).c_str(), later, 0), 0);
  }
  struct timespec earlier[2] = {{T0, 0}, {T0, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (maildir / "new" / named_id).c_str(), earlier, 0), 0);
  // Also in a later session: the notifier logs off and on again every day.
  for (int session_round = 0; session_round < 2; ++session_round) {
    SCOPED_TRACE(session_round);
    EXPECT_EQ(walk(MAPI_UNREAD_ONLY), order);
    EXPECT_EQ(date_of(named_id), local(named));
    EXPECT_EQ(date_of("plain-name"), local(T0 + 100));
    EXPECT_EQ(date_of("77.nohost"), local(T0 + 200));
    ASSERT_EQ(lib->Logoff(session, 0, 0, 0), (ULONG)SUCCESS_SUCCESS);
    session = 0;
    logon_default();
  }
  // A message new to the store takes its file's time as it is then.
  deliver("later-name", "new", "", T0 + 300, simple_message("later"));
  EXPECT_EQ(date_of("later-name"), local(T0 + 300));
}

TEST_F(MaildirStore, OnlyRegularFilesAreMessages) {
  // A FIFO, a folder and links in new/ and cur/ are passed over: none is
  // counted, opened (a FIFO would block the open for ever), read or moved.
  alarm(20);  // a hang fails the test instead of stalling the suite
  deliver("1.a", "new", "", T0 + 1, simple_message("a"));
  fs::create_directories(root / "outside");
  std::ofstream(root / "outside" / "secret") << simple_message("outside");
  ASSERT_EQ(mkfifo((maildir / "new" / "2.fifo").c_str(), 0600), 0);
  fs::create_directories(maildir / "new" / "3.dir");
  fs::create_symlink(root / "outside" / "secret", maildir / "new" / "4.link");
  fs::create_symlink(root / "outside" / "secret", maildir / "cur" / "5.link:2,");
  logon_default();
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{"1.a"}));
  EXPECT_EQ(walk(0), (std::vector<std::string>{"1.a"}));
  for (const char* id : {"2.fifo", "3.dir", "4.link", "5.link"}) {
    for (FLAGS f : {FLAGS(MAPI_PEEK | MAPI_ENVELOPE_ONLY), FLAGS(0)}) {
      lpMapiMessage m = nullptr;
      EXPECT_EQ(lib->ReadMail(session, 0, const_cast<char*>(id), f, 0, &m),
                (ULONG)MAPI_E_INVALID_MESSAGE)
          << id;
      EXPECT_EQ(m, nullptr);
    }
    EXPECT_EQ(lib->DeleteMail(session, 0, const_cast<char*>(id), 0, 0),
              (ULONG)MAPI_E_INVALID_MESSAGE)
        << id;
  }

  // Swapped in under a listed message's name between the walk and the
  // read: the read fails at once and nothing is renamed.
  char found[512];
  ASSERT_EQ(lib->FindNext(session, 0, nullptr, const_cast<char*>(""), MAPI_UNREAD_ONLY, 0, found),
            (ULONG)SUCCESS_SUCCESS);
  ASSERT_STREQ(found, "1.a");
  fs::path a = maildir / "new" / "1.a";
  for (int swap = 0; swap < 2; ++swap) {
    fs::remove(a);
    if (swap == 0)
      ASSERT_EQ(mkfifo(a.c_str(), 0600), 0);
    else
      fs::create_directory(a);
    for (FLAGS f : {FLAGS(MAPI_PEEK | MAPI_ENVELOPE_ONLY), FLAGS(0)}) {
      lpMapiMessage m = nullptr;
      EXPECT_NE(lib->ReadMail(session, 0, found, f, 0, &m), (ULONG)SUCCESS_SUCCESS) << swap;
      EXPECT_EQ(m, nullptr);
    }
    EXPECT_NE(lib->DeleteMail(session, 0, found, 0, 0), (ULONG)SUCCESS_SUCCESS) << swap;
    EXPECT_EQ(fs::symlink_status(a).type(),
              swap == 0 ? fs::file_type::fifo : fs::file_type::directory);
  }
  // Nothing was moved into cur/ or the trash.
  std::set<std::string> in_cur;
  for (auto& e : fs::directory_iterator(maildir / "cur")) in_cur.insert(e.path().filename());
  EXPECT_EQ(in_cur, (std::set<std::string>{"5.link:2,"}));
  EXPECT_FALSE(fs::exists(maildir / ".Trash"));
  EXPECT_TRUE(fs::exists(root / "outside" / "secret"));
  alarm(0);
}

TEST_F(MaildirStore, WalkGoesOnWhenNewOrCurIsMissing) {
  deliver("1.a", "new", "", T0 + 1, simple_message("a"));
  deliver("2.b", "cur", ":2,", T0 + 2, simple_message("b"));
  logon_default();
  fs::remove_all(maildir / "new");
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{"2.b"}));
  fs::create_directories(maildir / "new");
  deliver("1.a", "new", "", T0 + 1, simple_message("a"));
  fs::remove_all(maildir / "cur");
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{"1.a"}));
}

TEST_F(MaildirStore, WalkGoesOnWhenTheSeedAndTheNextMessageVanish) {
  auto a = deliver("1.a", "new", "", T0 + 1, simple_message("a"));
  auto b = deliver("2.b", "new", "", T0 + 2, simple_message("b"));
  deliver("3.c", "new", "", T0 + 3, simple_message("c"));
  logon_default();
  char found[512];
  ASSERT_EQ(lib->FindNext(session, 0, nullptr, const_cast<char*>(""), MAPI_UNREAD_ONLY, 0, found),
            (ULONG)SUCCESS_SUCCESS);
  EXPECT_STREQ(found, "1.a");
  // The user's mail client reads the seed and deletes the next one.
  fs::rename(a.path, maildir / "cur" / "1.a:2,S");
  fs::remove(b.path);
  char next[512];
  ASSERT_EQ(lib->FindNext(session, 0, nullptr, found, MAPI_UNREAD_ONLY, 0, next),
            (ULONG)SUCCESS_SUCCESS);
  EXPECT_STREQ(next, "3.c");
  // A seed the walk never knew is still refused.
  EXPECT_EQ(lib->FindNext(session, 0, nullptr, const_cast<char*>("9.never"), MAPI_UNREAD_ONLY, 0,
                          next),
            (ULONG)MAPI_E_INVALID_MESSAGE);
}

TEST_F(MaildirStore, EmptyStoreEndsAtOnceAndUnknownIdentifiersAreRefused) {
  logon_default();
  char found[512];
  EXPECT_EQ(lib->FindNext(session, 0, nullptr, const_cast<char*>(""), MAPI_UNREAD_ONLY, 0, found),
            (ULONG)MAPI_E_NO_MESSAGES);
  EXPECT_EQ(lib->FindNext(session, 0, nullptr, const_cast<char*>("no-such-id"), 0, 0, found),
            (ULONG)MAPI_E_INVALID_MESSAGE);
  // Identifiers are looked up among the store's own names, never used as
  // paths.
  fs::create_directories(root / "outside");
  std::ofstream(root / "outside" / "victim") << simple_message("outside");
  for (const char* hostile : {"../../outside/victim", "/etc/passwd", ".."}) {
    lpMapiMessage m = nullptr;
    EXPECT_EQ(lib->ReadMail(session, 0, const_cast<char*>(hostile), 0, 0, &m),
              (ULONG)MAPI_E_INVALID_MESSAGE);
    EXPECT_EQ(lib->DeleteMail(session, 0, const_cast<char*>(hostile), 0, 0),
              (ULONG)MAPI_E_INVALID_MESSAGE);
  }
  EXPECT_TRUE(fs::exists(root / "outside" / "victim"));
}

TEST_F(MaildirStore, WalkGoesOnWhenTheSeedWasReadMeanwhile) {
  auto a = deliver("1.a", "new", "", T0 + 1, simple_message("a"));
  deliver("2.b", "new", "", T0 + 2, simple_message("b"));
  logon_default();
  char found[512];
  ASSERT_EQ(lib->FindNext(session, 0, nullptr, const_cast<char*>(""), MAPI_UNREAD_ONLY, 0, found),
            (ULONG)SUCCESS_SUCCESS);
  EXPECT_STREQ(found, "1.a");
  // The user's mail client reads the seed message before the next step.
  fs::rename(a.path, maildir / "cur" / "1.a:2,S");
  char next[512];
  ASSERT_EQ(lib->FindNext(session, 0, nullptr, found, MAPI_UNREAD_ONLY, 0, next),
            (ULONG)SUCCESS_SUCCESS);
  EXPECT_STREQ(next, "2.b");
}

TEST_F(MaildirStore, EnvelopePeeksLeaveEveryFileAsItWas) {
  deliver("1.new", "new", "", T0 + 1, simple_message("in new"));
  deliver("2.unseen", "cur", ":2,R", T0 + 2, simple_message("in cur unseen"));
  deliver("3.seen", "cur", ":2,S", T0 + 3, simple_message("in cur seen"));
  logon_default();
  auto before = files();
  for (const std::string& id : walk(0)) {
    for (FLAGS f : {FLAGS(MAPI_PEEK | MAPI_ENVELOPE_ONLY | MAPI_SUPPRESS_ATTACH),
                    FLAGS(MAPI_PEEK)}) {
      lpMapiMessage m = read(id, f);
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(lib->FreeBuffer(m), (ULONG)SUCCESS_SUCCESS);
    }
  }
  EXPECT_EQ(files(), before);
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{"1.new", "2.unseen"}));
}

// Folder times a second or more in the past, so that a listing made now
// may stand for the next walk.
void age_folders(const fs::path& maildir, time_t when) {
  struct timespec ts[2] = {{when, 0}, {when, 0}};
  for (const char* sub : {"new", "cur"}) utimensat(AT_FDCWD, (maildir / sub).c_str(), ts, 0);
}

TEST_F(MaildirStore, KeptListingFollowsEveryChangeOfTheFolders) {
  deliver("1.a", "new", "", T0 + 1, simple_message("a"));
  deliver("2.b", "new", "", T0 + 2, simple_message("b"));
  deliver("3.c", "cur", ":2,", T0 + 3, simple_message("c"));
  logon_default();
  age_folders(maildir, T0 + 10);
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{"1.a", "2.b", "3.c"}));
  // A delivery, a read elsewhere and a deletion each change a folder's time.
  deliver("4.d", "new", "", T0 + 4, simple_message("d"));
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{"1.a", "2.b", "3.c", "4.d"}));
  age_folders(maildir, T0 + 20);
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY).size(), 4u);
  fs::rename(maildir / "new" / "1.a", maildir / "cur" / "1.a:2,S");
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{"2.b", "3.c", "4.d"}));
  age_folders(maildir, T0 + 30);
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY).size(), 3u);
  fs::remove(maildir / "cur" / "3.c:2,");
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{"2.b", "4.d"}));
  // Moved with the folders' times put back, as a change within one time
  // stamp looks: the walk still does not give a message that has gone.
  age_folders(maildir, T0 + 40);
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY).size(), 2u);
  fs::rename(maildir / "new" / "2.b", maildir / "cur" / "2.b:2,S");
  age_folders(maildir, T0 + 40);
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{"4.d"}));
  // A walk of all messages is not served by a listing of the unread.
  EXPECT_EQ(walk(0), (std::vector<std::string>{"1.a", "2.b", "4.d"}));
}

TEST_F(MaildirStore, ListingMadeInTheSecondItsFolderChangedIsListedAgain) {
  deliver("1.a", "new", "", T0 + 1, simple_message("a"));
  logon_default();
  // The folder's time is not older than the listing's second (here a
  // little ahead, so that the second cannot turn meanwhile): another
  // delivery within the same time stamp would leave it as it is.
  age_folders(maildir, time(nullptr) + 5);
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{"1.a"}));
  deliver("2.b", "new", "", T0 + 2, simple_message("b"));
  age_folders(maildir, time(nullptr) + 5);
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{"1.a", "2.b"}));
}

TEST_F(MaildirStore, EnvelopeReadAgainTellsTheMessageStateOfNow) {
  deliver("1.a", "new", "", T0 + 1, simple_message("first subject"));
  deliver("2.b", "new", "", T0 + 2, simple_message("second"));
  logon_default();
  age_folders(maildir, T0 + 10);
  const FLAGS envelope = MAPI_PEEK | MAPI_ENVELOPE_ONLY | MAPI_SUPPRESS_ATTACH;
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(walk(MAPI_UNREAD_ONLY).size(), 2u);
    lpMapiMessage m = read("1.a", envelope);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->lpszSubject, "first subject");
    EXPECT_TRUE(m->flFlags & MAPI_UNREAD);
    lib->FreeBuffer(m);
  }
  // Read elsewhere: the envelope, read again without a walk, says so.
  fs::rename(maildir / "new" / "1.a", maildir / "cur" / "1.a:2,S");
  lpMapiMessage m = read("1.a", envelope);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->lpszSubject, "first subject");
  EXPECT_FALSE(m->flFlags & MAPI_UNREAD);
  lib->FreeBuffer(m);
  // Deleted elsewhere: the read fails.
  fs::remove(maildir / "cur" / "1.a:2,S");
  m = nullptr;
  EXPECT_EQ(lib->ReadMail(session, 0, const_cast<char*>("1.a"), envelope, 0, &m),
            (ULONG)MAPI_E_INVALID_MESSAGE);
  EXPECT_EQ(m, nullptr);
  // Read through the library: the next envelope says so as well.
  m = read("2.b", FLAGS(0));
  lib->FreeBuffer(m);
  m = read("2.b", envelope);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->flFlags & MAPI_UNREAD);
  lib->FreeBuffer(m);
}

// A profile of two Maildirs caches envelopes as one Maildir does: a file
// rewritten in place (which a Maildir never does) still shows the envelope
// first parsed, with the read state of now; the whole read shows the file.
TEST_F(MaildirStore, MultiStoreEnvelopeIsServedFromTheListingState) {
  fs::path other = root / "Other";
  for (const char* sub : {"new", "cur", "tmp"}) fs::create_directories(other / sub);
  deliver("1.a", "new", "", T0 + 1, simple_message("first subject"));
  std::ofstream(other / "new" / "2.b") << simple_message("other store");
  write_profiles("[Local]\nStore=" + maildir.string() + "\n[Other]\nStore=" + other.string() +
                 "\n[Both]\nStores=Local, Other\n");
  ASSERT_EQ(lib->Logon(0, const_cast<char*>("Both"), nullptr, 0, 0, &session), (ULONG)SUCCESS_SUCCESS);
  const FLAGS envelope = MAPI_PEEK | MAPI_ENVELOPE_ONLY | MAPI_SUPPRESS_ATTACH;
  auto subject = [&](FLAGS flags) {
    lpMapiMessage m = read("1:1.a", flags);
    std::string s = m && m->lpszSubject ? m->lpszSubject : "?";
    if (m != nullptr) s += (m->flFlags & MAPI_UNREAD) ? " (unread)" : " (read)";
    lib->FreeBuffer(m);
    return s;
  };
  ASSERT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{"1:1.a", "2:2.b"}));
  EXPECT_EQ(subject(envelope), "first subject (unread)");
  std::ofstream(maildir / "new" / "1.a", std::ios::trunc) << simple_message("rewritten");
  ASSERT_EQ(walk(MAPI_UNREAD_ONLY).size(), 2u);
  EXPECT_EQ(subject(envelope), "first subject (unread)");
  EXPECT_EQ(subject(MAPI_PEEK | MAPI_SUPPRESS_ATTACH), "rewritten (unread)");
  fs::rename(maildir / "new" / "1.a", maildir / "cur" / "1.a:2,S");
  EXPECT_EQ(subject(envelope), "first subject (read)");
}

TEST_F(MaildirStore, EnvelopeCarriesTheFieldsThePopupNeeds) {
  deliver("1.x", "new", "", T0,
          "From: =?iso-8859-1?q?J=F6rg?= <joerg@example.org>\n"
          "To: Bob <bob@example.org>, carol@example.org\nCc: Dan <dan@example.org>\n"
          "Subject: =?utf-8?b?R3LDvMOfZQ==?=\n"
          "Disposition-Notification-To: joerg@example.org\n\nbody\n");
  logon_default();
  lpMapiMessage m = read("1.x", MAPI_PEEK | MAPI_ENVELOPE_ONLY | MAPI_SUPPRESS_ATTACH);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->lpszSubject, "Grüße");
  ASSERT_NE(m->lpOriginator, nullptr);
  EXPECT_EQ(m->lpOriginator->ulRecipClass, (ULONG)MAPI_ORIG);
  EXPECT_STREQ(m->lpOriginator->lpszName, "Jörg");
  EXPECT_STREQ(m->lpOriginator->lpszAddress, "joerg@example.org");
  ASSERT_EQ(m->lpOriginator->ulEIDSize, strlen("SMTP:joerg@example.org"));
  EXPECT_EQ(m->flFlags, (ULONG)(MAPI_UNREAD | MAPI_RECEIPT_REQUESTED));
  EXPECT_STREQ(m->lpszMessageType, PB_MAPI_TYPE_NOTE);
  EXPECT_EQ(m->lpszNoteText, nullptr);  // the envelope has no body
  ASSERT_EQ(m->nRecipCount, 3u);
  EXPECT_EQ(m->lpRecips[0].ulRecipClass, (ULONG)MAPI_TO);
  EXPECT_STREQ(m->lpRecips[1].lpszName, "carol@example.org");  // no name: the address
  EXPECT_EQ(m->lpRecips[2].ulRecipClass, (ULONG)MAPI_CC);
  // The received date in local time.
  char expect[32];
  time_t t = T0;
  struct tm tm;
  localtime_r(&t, &tm);
  strftime(expect, sizeof expect, "%Y/%m/%d %H:%M", &tm);
  EXPECT_STREQ(m->lpszDateReceived, expect);
  lib->FreeBuffer(m);
}

TEST_F(MaildirStore, ReportsGetTypesBothClientModesRecognise) {
  deliver("1.mdn", "new", "", T0 + 1,
          simple_message("Read: hi", "a <a@b>",
                         "Content-Type: multipart/report; report-type=disposition-notification;"
                         " boundary=\"b\"\n"));
  deliver("2.dsn", "new", "", T0 + 2,
          simple_message("Undeliverable", "MAILER-DAEMON <m@b>",
                         "Content-Type: multipart/report; report-type=delivery-status;"
                         " boundary=\"b\"\n"));
  logon_default();
  for (const char* id : {"1.mdn", "2.dsn"}) {
    lpMapiMessage m = read(id, MAPI_PEEK | MAPI_ENVELOPE_ONLY);
    ASSERT_NE(m, nullptr);
    std::string type = m->lpszMessageType;
    std::string upper = type;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // The Exchange-mode test upper-cases; the Microsoft Mail one does not.
    EXPECT_TRUE(upper.find("REPORT.IPM.NOTE.IPNRN") != std::string::npos ||
                upper.find("REPORT.IPM.NOTE.DR") != std::string::npos)
        << type;
    EXPECT_NE(type.find("Read Receipt"), std::string::npos) << type;
    lib->FreeBuffer(m);
  }
}

TEST_F(MaildirStore, ReadWithoutPeekMarksExactlyThatMessage) {
  deliver("1.a", "new", "", T0 + 1, simple_message("a"));
  deliver("2.b", "new", "", T0 + 2, simple_message("b"));
  deliver("3.c", "cur", ":2,FR", T0 + 3, simple_message("c"));
  logon_default();
  for (const char* id : {"2.b", "3.c"}) {
    lpMapiMessage m = read(id, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->flFlags & MAPI_UNREAD, 0u);
    EXPECT_STREQ(m->lpszNoteText, "Hello.\n");
    lib->FreeBuffer(m);
  }
  EXPECT_EQ(files(), (std::set<std::string>{"new/1.a", "cur/2.b:2,S", "cur/3.c:2,FRS"}));
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{"1.a"}));
}

TEST_F(MaildirStore, DeleteMovesTheMessageToTrash) {
  deliver("1.a", "new", "", T0 + 1, simple_message("a"));
  deliver("2.b", "cur", ":2,S", T0 + 2, simple_message("b"));
  logon_default();
  EXPECT_EQ(lib->DeleteMail(session, 0, const_cast<char*>("1.a"), 0, 0), (ULONG)SUCCESS_SUCCESS);
  EXPECT_EQ(lib->DeleteMail(session, 0, const_cast<char*>("2.b"), 0, 0), (ULONG)SUCCESS_SUCCESS);
  EXPECT_EQ(files(), (std::set<std::string>{".Trash/new/1.a", ".Trash/cur/2.b:2,S"}));
  EXPECT_TRUE(walk(0).empty());
  EXPECT_EQ(lib->DeleteMail(session, 0, const_cast<char*>("1.a"), 0, 0),
            (ULONG)MAPI_E_INVALID_MESSAGE);
}

TEST_F(MaildirStore, ProbeSavedFoundByTypeAndDeletedLeavesNoProbe) {
  write_profiles("[Defaults]\nDefaultProfile=Home\n[Home]\nStore=" + maildir.string() +
                 "\nName=Jane Doe\nAddress=jane@example.org\n");
  deliver("1.a", "new", "", T0, simple_message("ordinary"));
  logon_default();

  MapiRecipDesc anybody{0, MAPI_TO, const_cast<char*>("Anybody"), nullptr, 0, nullptr};
  MapiMessage probe{};
  probe.lpszSubject = const_cast<char*>("WhoAmI message");
  probe.lpszNoteText = const_cast<char*>("Test");
  probe.lpszMessageType = const_cast<char*>("IPC.WhoAmI.Note");
  probe.nRecipCount = 1;
  probe.lpRecips = &anybody;
  char saved[512] = "";
  ASSERT_EQ(lib->SaveMail(session, 0, &probe, 0, 0, saved), (ULONG)SUCCESS_SUCCESS);
  EXPECT_GT(strlen(saved), 0u);
  EXPECT_LE(strlen(saved), (size_t)PB_MAPI_MAX_MSGID);
  // The probe is no ordinary mail: unread walks never announce it.
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{"1.a"}));

  char found[512];
  ASSERT_EQ(lib->FindNext(session, 0, const_cast<char*>("IPC.WhoAmI.Note"), const_cast<char*>(""),
                          0, 0, found),
            (ULONG)SUCCESS_SUCCESS);
  EXPECT_STREQ(found, saved);
  lpMapiMessage m = read(found, MAPI_PEEK);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->lpszMessageType, "IPC.WhoAmI.Note");
  EXPECT_STREQ(m->lpOriginator->lpszName, "Jane Doe");
  EXPECT_STREQ(m->lpOriginator->lpszAddress, "jane@example.org");
  lib->FreeBuffer(m);
  EXPECT_EQ(lib->DeleteMail(session, 0, found, 0, 0), (ULONG)SUCCESS_SUCCESS);
  EXPECT_EQ(lib->FindNext(session, 0, const_cast<char*>("IPC.WhoAmI.Note"), const_cast<char*>(""),
                          0, 0, found),
            (ULONG)MAPI_E_NO_MESSAGES);
  EXPECT_EQ(walk(0), (std::vector<std::string>{"1.a"}));
}

TEST_F(MaildirStore, FreeBufferFreesOnceAndRefusesWhatItDidNotHandOut) {
  deliver("1.a", "new", "", T0, simple_message("a"));
  logon_default();
  lpMapiMessage m = read("1.a", MAPI_PEEK);
  ASSERT_NE(m, nullptr);
  int local = 0;
  EXPECT_EQ(lib->FreeBuffer(&local), (ULONG)MAPI_E_FAILURE);
  EXPECT_EQ(lib->FreeBuffer(m->lpszSubject), (ULONG)MAPI_E_FAILURE);  // inside, not the message
  EXPECT_EQ(lib->FreeBuffer(m), (ULONG)SUCCESS_SUCCESS);
  EXPECT_EQ(lib->FreeBuffer(m), (ULONG)MAPI_E_FAILURE);
  EXPECT_EQ(lib->FreeBuffer(nullptr), (ULONG)SUCCESS_SUCCESS);
}

TEST_F(MaildirStore, DefaultLogonCreatesTheMaildir) {
  ASSERT_FALSE(fs::exists(maildir));
  logon_default();
  for (const char* sub : {"cur", "new", "tmp"}) EXPECT_TRUE(fs::is_directory(maildir / sub));
}

TEST_F(MaildirStore, LogonRefusals) {
  write_profiles("[Home]\nStore=" + maildir.string() + "\n[Broken]\nName=no store\n");
  LHANDLE h = 77;
  EXPECT_EQ(lib->Logon(0, const_cast<char*>("Nobody"), nullptr, 0, 0, &h),
            (ULONG)MAPI_E_LOGIN_FAILURE);
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(lib->Logon(0, const_cast<char*>("Broken"), nullptr, 0, 0, &h),
            (ULONG)MAPI_E_LOGIN_FAILURE);
  // A store path that is a file cannot be opened.
  fs::create_directories(root);
  std::ofstream(root / "plainfile") << "x";
  write_profiles("[Home]\nStore=" + (root / "plainfile").string() + "\n");
  EXPECT_EQ(lib->Logon(0, const_cast<char*>("home"), nullptr, 0, 0, &h),
            (ULONG)MAPI_E_LOGIN_FAILURE);
}

TEST_F(MaildirStore, SessionsAreIndependent) {
  write_profiles("[Other]\nStore=" + (root / "Other").string() + "\n");
  deliver("1.a", "new", "", T0, simple_message("a"));
  logon_default();
  LHANDLE other = 0;
  ASSERT_EQ(lib->Logon(0, const_cast<char*>("Other"), nullptr, 0, 0, &other),
            (ULONG)SUCCESS_SUCCESS);
  EXPECT_NE(other, session);
  char found[512];
  EXPECT_EQ(lib->FindNext(other, 0, nullptr, const_cast<char*>(""), 0, 0, found),
            (ULONG)MAPI_E_NO_MESSAGES);
  EXPECT_EQ(lib->Logoff(other, 0, 0, 0), (ULONG)SUCCESS_SUCCESS);
  EXPECT_EQ(lib->FindNext(other, 0, nullptr, const_cast<char*>(""), 0, 0, found),
            (ULONG)MAPI_E_INVALID_SESSION);
  EXPECT_EQ(walk(0), (std::vector<std::string>{"1.a"}));
}

TEST_F(MaildirStore, CallsOutsideTheContractAreNotSupported) {
  logon_default();
  EXPECT_EQ(lib->SendDocuments(0, nullptr, nullptr, nullptr, 0), (ULONG)MAPI_E_NOT_SUPPORTED);
  EXPECT_EQ(lib->Address(session, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, nullptr),
            (ULONG)MAPI_E_NOT_SUPPORTED);
  EXPECT_EQ(lib->Details(session, 0, nullptr, 0, 0), (ULONG)MAPI_E_NOT_SUPPORTED);
  EXPECT_EQ(lib->ResolveName(session, 0, nullptr, 0, 0, nullptr), (ULONG)MAPI_E_NOT_SUPPORTED);
}

TEST_F(MaildirStore, AVanishedStoreGivesAFailureNotACrash) {
  deliver("1.a", "new", "", T0, simple_message("a"));
  logon_default();
  fs::remove_all(maildir);
  char found[512];
  EXPECT_EQ(lib->FindNext(session, 0, nullptr, const_cast<char*>(""), 0, 0, found),
            (ULONG)MAPI_E_FAILURE);
  lpMapiMessage m = nullptr;
  EXPECT_EQ(lib->ReadMail(session, 0, const_cast<char*>("1.a"), 0, 0, &m),
            (ULONG)MAPI_E_INVALID_MESSAGE);
  EXPECT_EQ(m, nullptr);
}

}  // namespace
}  // namespace mapitest
