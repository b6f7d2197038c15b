// What the account editor stands on: profiles written into the file as
// forms (atomically, mode 0600, never a password, every other line kept;
// a file that cannot be written left as it was) and the connection test
// against a private Dovecot server, whose every failure is said plainly.
#include <arpa/inet.h>
#include <signal.h>
#include <sys/resource.h>

#include "../MapiTestSupport.h"
#include "ConnectionTest.h"
#include "DovecotServer.h"
#include "Profile.h"
#include "ProfileFile.h"
#include "Session.h"

namespace mapitest {
namespace {

using imaptest::DovecotServer;

// Checks the functions behind the account editor on a real profiles.ini and against one Dovecot
// server that the whole suite shares. Most tests start from imap_form(), which describes a working
// account, change what they are about, and pass the form to test_connection or save_form. The
// result is then read back as raw text, as a form or through a sign-in, so that an error in
// writing is not hidden by the same error in reading. Failures are checked by the words of their
// message and, for saving, by the file being unchanged.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class AccountEditor : public servertest::WithSuiteServer<DovecotServer, MaildirWorld> {
 protected:
  // The server is started once before the first test; if that failed, the assertion here stops
  // each test before its body runs.
  void SetUp() override {
    MaildirWorld::SetUp();
    ASSERT_TRUE(ready) << "the test IMAP server did not start";
    file = (windir / "mapi" / "profiles.ini").string();
  }

  // An account that signs in as it stands, trusting the authority that signed the server's
  // certificate. The tls field keeps its default, which goes with imap_port; a test that changes
  // one must change the other.
  pbmapi::ProfileForm imap_form() {
    pbmapi::ProfileForm f;
    f.name = "Dovecot";
    f.imap = true;
    f.host = "localhost";
    f.port = server->imap_port;
    f.user = DovecotServer::user(1);
    f.trusted_certificate = (server->root / "ca.pem").string();
    f.display_name = "Test User";
    f.address = "test@example.org";
    return f;
  }

  std::string file;
};

TEST_F(AccountEditor, ANewImapProfileIsTestedWrittenWithoutPasswordAndSignsIn) {
  pbmapi::ProfileForm f = imap_form();
  pbmapi::TestOutcome t = pbmapi::test_connection(f, DovecotServer::password());
  EXPECT_TRUE(t.ok) << t.text;
  EXPECT_NE(t.text.find("Signed in"), std::string::npos) << t.text;

  std::string error;
  // The empty second argument means a new profile; when editing, it is the name the profile had
  // before.
  ASSERT_TRUE(pbmapi::save_form(file, "", f, &error)) << error;
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string text = slurp(file);
  // The form has no place for the password: it went to test_connection separately, and must not
  // reach the file by any way.
  EXPECT_EQ(text.find(DovecotServer::password()), std::string::npos) << text;
  EXPECT_EQ(pbmapi::list_profiles(file), std::vector<std::string>{"Dovecot"});
  // The password is asked at sign-in.
  ASSERT_EQ(lib->Logon(0, const_cast<char*>("Dovecot"),
                       const_cast<char*>(DovecotServer::password().c_str()), 0, 0, &session),
            (ULONG)SUCCESS_SUCCESS);
  EXPECT_TRUE(walk(MAPI_UNREAD_ONLY).empty());

  // Read back, it is the same form.
  pbmapi::ProfileForm back;
  ASSERT_TRUE(pbmapi::load_form(file, "Dovecot", &back));
  // Compared as the store line built from each form, which covers the parts of the server address
  // at once.
  EXPECT_EQ(pbmapi::store_value(back), pbmapi::store_value(f));
  EXPECT_EQ(back.trusted_certificate, f.trusted_certificate);
  EXPECT_EQ(back.address, "test@example.org");
}

TEST_F(AccountEditor, EachFailureOfTheTestIsSaidPlainly) {
  // A port bound and held but not listening: refused, and no other test's
  // server can be given it meanwhile.
  int held = socket(AF_INET, SOCK_STREAM, 0);
  // Port 0 lets the system choose; getsockname then tells which one it was. If either call fails
  // closed_port stays 0 and the assertion in the loop stops the test.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int closed_port = 0;
  if (bind(held, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(held, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    closed_port = ntohs(a.sin_port);
  // Each row changes a working form in one respect, and every text in `says` must appear in the
  // message.
  struct Row {
    const char* what;
    std::function<void(pbmapi::ProfileForm*)> change;
    std::string password;
    std::vector<std::string> says;
  };
  const Row rows[] = {
      {"a wrong password", [](pbmapi::ProfileForm*) {}, "not-the-password",
       {"refused the sign-in of \"u1\""}},
      {"a certificate of another authority",
       [&](pbmapi::ProfileForm* f) { f->trusted_certificate = (server->root / "other-ca.pem").string(); },
       DovecotServer::password(), {"is not trusted", "no trusted authority signed it", "SHA-256 fingerprint"}},
      {"the certificate over implicit TLS, none trusted",
       [&](pbmapi::ProfileForm* f) {
         // With no trusted certificate named, the private authority is unknown. Implicit TLS needs
         // its own port, so both change together.
         f->trusted_certificate.clear();
         f->tls = pbmapi::TlsMode::Implicit;
         f->port = server->imaps_port;
       },
       DovecotServer::password(), {"is not trusted", "fingerprint"}},
      {"a name that does not resolve", [](pbmapi::ProfileForm* f) { f->host = "no-such-host.invalid"; },
       DovecotServer::password(), {"\"no-such-host.invalid\", could not be resolved"}},
      {"a port where nothing listens",
       [&](pbmapi::ProfileForm* f) { f->port = closed_port; },
       DovecotServer::password(), {"refused the connection on port"}},
      {"clear text to another computer",
       [](pbmapi::ProfileForm* f) {
         // Clear text is accepted for this machine, so the host must be changed too for the
         // refusal to come.
         f->host = "mail.example.org";
         f->tls = pbmapi::TlsMode::None;
       },
       DovecotServer::password(), {"in clear"}},
  };
  for (const Row& r : rows) {
    // A fresh form for each row, so that no change carries over to the next.
    pbmapi::ProfileForm f = imap_form();
    ASSERT_GT(closed_port, 0);
    r.change(&f);
    pbmapi::TestOutcome t = pbmapi::test_connection(f, r.password, 3000);
    EXPECT_FALSE(t.ok) << r.what;
    for (const std::string& s : r.says) EXPECT_NE(t.text.find(s), std::string::npos) << r.what << ": " << t.text;
  }
  // The fingerprint is the server certificate's own, in the usual form.
  pbmapi::ProfileForm f = imap_form();
  // Without the trusted certificate the test stops at the certificate and reports its fingerprint,
  // so an empty password will do.
  f.trusted_certificate.clear();
  std::string text = pbmapi::test_connection(f, "").text;
  std::string fp;
  std::string cmd = "openssl x509 -noout -fingerprint -sha256 -in '" +
                    (server->root / "server.pem").string() + "'";
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) fp += buf;
    pclose(p);
  }
  // openssl prints a label, '=' and the fingerprint; what follows '=' is kept. Without a '=' find
  // gives npos, and npos + 1 is 0, so the whole text stays.
  fp = fp.substr(fp.find('=') + 1);
  while (!fp.empty() && (fp.back() == '\n' || fp.back() == '\r')) fp.pop_back();
  // An empty string is found in any text, so the next check would pass without proving anything if
  // openssl gave no output.
  ASSERT_FALSE(fp.empty());
  EXPECT_NE(text.find(fp), std::string::npos) << text << " / " << fp;
  close(held);
}

TEST_F(AccountEditor, EditingKeepsWhatTheFormDoesNotShowAndRenamesEverywhere) {
  // Home is named in three places: as the default, as a section and in the store list of All. The
  // comment, Trash and CallTimeout are lines the form does not show.
  write_profiles("; my accounts\n[Defaults]\nDefaultProfile=Home\n\n[Home]\nStore=/srv/mail\n"
                 "Trash=.Bin\nCallTimeout=30\n\n[All]\nStores=Home, Other\n\n[Other]\nStore=/x\n");
  pbmapi::ProfileForm f;
  ASSERT_TRUE(pbmapi::load_form(file, "Home", &f));
  EXPECT_FALSE(f.imap);
  EXPECT_EQ(f.folder, "/srv/mail");
  EXPECT_FALSE(pbmapi::load_form(file, "All", &f)) << "several stores are edited in the file";
  // Loaded again, because the refused load was given the same form and may have changed it.
  ASSERT_TRUE(pbmapi::load_form(file, "Home", &f));
  f.name = "House";
  f.smtp_host = "localhost";
  f.smtp_port = 2525;
  // The '@' in the user name must be written as %40 in the Transport line, where a plain '@'
  // separates user and host.
  f.smtp_user = "jane@example.org";
  std::string error;
  ASSERT_TRUE(pbmapi::save_form(file, "Home", f, &error)) << error;
  std::string text = slurp(file);
  for (const char* kept : {"; my accounts", "Trash=.Bin", "CallTimeout=30", "DefaultProfile=House",
                           "Stores=House, Other",
                           "Transport=smtp://jane%40example.org@localhost:2525?tls=starttls"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
  EXPECT_EQ(text.find("[Home]"), std::string::npos);
  pbmapi::Profile p;
  // All resolves to two stores only if its reference to Home was renamed along with the section.
  ASSERT_TRUE(pbmapi::load_profile("All", &p));
  EXPECT_EQ(p.stores.size(), 2u);

  // A name taken, a line break smuggled into a field: refused, file unchanged.
  pbmapi::ProfileForm other = f;
  // Differs from the existing Other only in case, which still counts as taken.
  other.name = "other";
  EXPECT_FALSE(pbmapi::save_form(file, "", other, &error));
  EXPECT_NE(error.find("already"), std::string::npos) << error;
  // A free name, so that only the line break can be the reason for the refusal. Written as it is,
  // the text after the break would become a Store line of its own.
  other.name = "New";
  other.password_command = "pass x\nStore=/etc";
  EXPECT_FALSE(pbmapi::save_form(file, "", other, &error));
  EXPECT_EQ(slurp(file), text);

  // Deleting also takes the name out of the default and out of All, whose "House, Other" becomes
  // "Other" with no comma left over.
  ASSERT_TRUE(pbmapi::delete_profile(file, "House", &error)) << error;
  text = slurp(file);
  EXPECT_EQ(text.find("House"), std::string::npos) << text;
  EXPECT_NE(text.find("Stores=Other"), std::string::npos) << text;
}

TEST_F(AccountEditor, AFileThatCannotBeWrittenStaysAsItWas) {
  write_profiles("[Home]\nStore=/srv/mail\n");
  std::string before = slurp(file);
  pbmapi::ProfileForm f = imap_form();
  std::string error;

  fs::permissions(file, fs::perms::owner_read, fs::perm_options::replace);
  EXPECT_FALSE(pbmapi::save_form(file, "", f, &error));
  EXPECT_NE(error.find("read-only"), std::string::npos) << error;
  // Writable again, so that the next failure comes from the size limit and not from the mode.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);

  // A full disk: writes past a few bytes fail.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  // Only the soft limit is lowered; the hard limit is kept, so the old value can be set again
  // without privileges. With SIGXFSZ ignored, a write past the limit returns an error instead of
  // ending the process.
  rlimit tiny = old;
  // The existing file alone has 23 bytes, so no complete new version fits into 16.
  tiny.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &tiny);
  bool saved = pbmapi::save_form(file, "", f, &error);
  // Restored before anything is checked, since the limit holds for every file this process writes.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(saved);
  EXPECT_NE(error.find("could not be written"), std::string::npos) << error;

  EXPECT_EQ(slurp(file), before);
  size_t entries = 0;
  // Each regular file adds 1; a temporary file left by the failed save would make it 2.
  for (auto& e : fs::directory_iterator(windir / "mapi")) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1u) << "no half-written file is left behind";
}

}  // namespace
}  // namespace mapitest
