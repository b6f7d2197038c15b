// A private Dovecot IMAP server for the tests, on 127.0.0.1: its own
// configuration, base and state folders, passwd-file users whose mail
// processes run as nobody, and a certificate for "localhost" signed by a
// test CA made with openssl (plus a second CA that signed nothing the
// server uses). Started and stopped by pid; starting takes milliseconds,
// stopping a second or more, so a suite starts it once.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../ServerProcess.h"

namespace imaptest {

namespace fs = std::filesystem;
using servertest::free_port;
using servertest::run;

class DovecotServer {
 public:
  static constexpr int kUsers = 12;
  static constexpr uid_t kNobody = servertest::kNobody;

  // Makes the folders, keys and configuration; false when a tool failed.
  bool prepare() {
    char tmpl[] = "/tmp/pbmapi-dovecot-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    root = tmpl;
    // The mail processes run as nobody and must reach their folders.
    chmod(tmpl, 0755);
    fs::create_directories(root / "run");
    fs::create_directories(root / "state");
    std::ofstream passwd(root / "passwd");
    for (int i = 1; i <= kUsers; ++i) {
      fs::path home = root / "mail" / user(i);
      fs::create_directories(home);
      chown((root / "mail").c_str(), 0, 0);
      chmod((root / "mail").c_str(), 0755);
      chown(home.c_str(), kNobody, kNobody);
      passwd << user(i) << ":{PLAIN}" << password() << ":" << kNobody << ":" << kNobody
             << "::" << home.string() << "::\n";
    }
    passwd.close();
    std::string r = root.string();
    auto ossl = [&](std::vector<std::string> a) {
      a.insert(a.begin(), "openssl");
      return run(a) == 0;
    };
    std::ofstream(root / "server.ext")
        << "subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n"
           "extendedKeyUsage=serverAuth\n";
    for (const char* ca : {"ca", "other-ca"}) {
      if (!ossl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                 r + "/" + ca + ".key", "-out", r + "/" + ca + ".pem", "-days", "2", "-subj",
                 std::string("/CN=Postbell test ") + ca, "-addext",
                 "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=keyCertSign,cRLSign"}))
        return false;
    }
    if (!ossl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", r + "/server.key", "-out",
               r + "/server.csr", "-subj", "/CN=localhost"}) ||
        !ossl({"x509", "-req", "-in", r + "/server.csr", "-CA", r + "/ca.pem", "-CAkey",
               r + "/ca.key", "-CAcreateserial", "-out", r + "/server.pem", "-days", "2",
               "-extfile", r + "/server.ext"}))
      return false;
    imap_port = free_port();
    imaps_port = free_port();
    std::ofstream conf(root / "dovecot.conf");
    conf << "base_dir = " << r << "/run\n"
         << "state_dir = " << r << "/state\n"
         << "log_path = " << r << "/dovecot.log\n"
         << "protocols = imap\nlisten = 127.0.0.1\nssl = yes\n"
         << "ssl_cert = <" << r << "/server.pem\n"
         << "ssl_key = <" << r << "/server.key\n"
         << "disable_plaintext_auth = no\nauth_mechanisms = plain login\n"
         << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " << r
         << "/passwd\n}\n"
         << "userdb {\n  driver = passwd-file\n  args = username_format=%u " << r
         << "/passwd\n}\n"
         << "mail_location = maildir:~\n"
         << "service imap-login {\n"
         << "  inet_listener imap {\n    address = 127.0.0.1\n    port = " << imap_port
         << "\n  }\n"
         << "  inet_listener imaps {\n    address = 127.0.0.1\n    port = " << imaps_port
         << "\n    ssl = yes\n  }\n}\n";
    return true;
  }

  // Starts the server in the foreground; true once it accepts connections
  // (a generous wait, so a slow machine does not fail the suite).
  bool start() {
    return process.start({"dovecot", "-F", "-c", (root / "dovecot.conf").string()}, "",
                         {imap_port, imaps_port});
  }

  // Stops the master and every process it had started, as if it had
  // crashed (a client's imap process outlives the master for a while).
  void stop() { process.stop(); }

  void remove() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }

  static std::string user(int i) { return "u" + std::to_string(i); }
  static std::string password() { return "test-password"; }
  fs::path maildir(int i) const { return root / "mail" / user(i); }

  fs::path root;
  int imap_port = 0;
  int imaps_port = 0;
  servertest::ServerProcess process;
};

}  // namespace imaptest
