// Shared pieces of the provider tests: MAPI.DLL loaded from the build's
// bin folder exactly as the program binds it (by name, through dlopen),
// and a scratch world per test: a Maildir, a Windows directory with
// mapi/profiles.ini, and a private runtime folder for attachments.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mapi.h"

namespace mapitest {

namespace fs = std::filesystem;

// Table of the provider's entry points. A member stays null when the library or that export is not
// found. Nothing here closes the handle, so the pointers stay usable until the process ends.
struct MapiLib {
  void* handle = nullptr;
  LPMAPILOGON Logon = nullptr;
  LPMAPILOGOFF Logoff = nullptr;
  LPMAPISENDMAIL SendMail = nullptr;
  LPMAPISENDDOCUMENTS SendDocuments = nullptr;
  LPMAPIFINDNEXT FindNext = nullptr;
  LPMAPIREADMAIL ReadMail = nullptr;
  LPMAPISAVEMAIL SaveMail = nullptr;
  LPMAPIDELETEMAIL DeleteMail = nullptr;
  LPMAPIFREEBUFFER FreeBuffer = nullptr;
  LPMAPIADDRESS Address = nullptr;
  LPMAPIDETAILS Details = nullptr;
  LPMAPIRESOLVENAME ResolveName = nullptr;

  // The function-local static loads the library at the first call and shares it among the tests. A
  // failed load is kept as well: later calls return the same null handle without retrying.
  static MapiLib& get() {
    static MapiLib lib = load(std::string(PB_BIN_DIR) + "/MAPI.DLL");
    return lib;
  }

  // RTLD_NOW makes an unresolvable function fail here instead of at its first call, and RTLD_LOCAL
  // keeps the library's symbols from satisfying other libraries.
  static MapiLib load(const std::string& path) {
    MapiLib l;
    l.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!l.handle) return l;
    auto sym = [&](const char* n) { return dlsym(l.handle, n); };
    l.Logon = reinterpret_cast<LPMAPILOGON>(sym("MAPILogon"));
    l.Logoff = reinterpret_cast<LPMAPILOGOFF>(sym("MAPILogoff"));
    l.SendMail = reinterpret_cast<LPMAPISENDMAIL>(sym("MAPISendMail"));
    l.SendDocuments = reinterpret_cast<LPMAPISENDDOCUMENTS>(sym("MAPISendDocuments"));
    l.FindNext = reinterpret_cast<LPMAPIFINDNEXT>(sym("MAPIFindNext"));
    l.ReadMail = reinterpret_cast<LPMAPIREADMAIL>(sym("MAPIReadMail"));
    l.SaveMail = reinterpret_cast<LPMAPISAVEMAIL>(sym("MAPISaveMail"));
    l.DeleteMail = reinterpret_cast<LPMAPIDELETEMAIL>(sym("MAPIDeleteMail"));
    l.FreeBuffer = reinterpret_cast<LPMAPIFREEBUFFER>(sym("MAPIFreeBuffer"));
    l.Address = reinterpret_cast<LPMAPIADDRESS>(sym("MAPIAddress"));
    l.Details = reinterpret_cast<LPMAPIDETAILS>(sym("MAPIDetails"));
    l.ResolveName = reinterpret_cast<LPMAPIRESOLVENAME>(sym("MAPIResolveName"));
    return l;
  }
};

// A message file put into the Maildir by hand, as a delivery agent would.
struct Delivered {
  std::string unique;  // the identifier the store must report
  fs::path path;
};

// googletest builds a new object per test, so session starts at 0 each time. The environment
// variables belong to the whole process, so two of these tests cannot share it at once.
class MaildirWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char tmpl[] = "/tmp/pbmapi-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    maildir = root / "Maildir";
    windir = root / "windows";
    runtime = root / "runtime";
    fs::create_directories(windir / "mapi");
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    // These are set before the library is first loaded, and overwrite the previous test's paths.
    setenv("POSTBELL_WINDIR", windir.c_str(), 1);
    setenv("MAILDIR", maildir.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    lib = &MapiLib::get();
    ASSERT_NE(lib->handle, nullptr) << dlerror();
  }

  void TearDown() override {
    // A zero session also covers a SetUp that stopped before lib was assigned. Logging off comes
    // first, while the session's files still exist.
    if (session != 0) lib->Logoff(session, 0, 0, 0);
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  void logon_default() {
    ASSERT_EQ(lib->Logon(0, nullptr, nullptr, 0, 0, &session), (ULONG)SUCCESS_SUCCESS);
    ASSERT_NE(session, 0u);
  }

  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // following logon.
  void write_profiles(const std::string& text) {
    std::ofstream(windir / "mapi" / "profiles.ini") << text;
  }

  // sub: "new" or "cur"; info: "" or e.g. ":2,S"; when: delivery time.
  Delivered deliver(const std::string& unique, const std::string& sub, const std::string& info,
                    time_t when, const std::string& text) {
    fs::create_directories(maildir / "cur");
    fs::create_directories(maildir / "new");
    fs::create_directories(maildir / "tmp");
    // For example, "a1", "cur" and ":2,S" give cur/a1:2,S, while the returned identifier stays
    // "a1".
    fs::path p = maildir / sub / (unique + info);
    std::ofstream(p, std::ios::binary) << text;
    struct timespec ts[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, p.c_str(), ts, 0);
    return {unique, p};
  }

  // The subject also forms the Message-ID, so distinct subjects give distinct IDs. Each extra
  // header must end with a newline.
  static std::string simple_message(const std::string& subject,
                                    const std::string& from = "Ann Example <ann@example.org>",
                                    const std::string& extra_headers = "") {
    return "From: " + from + "\nTo: Bob <bob@example.org>\nSubject: " + subject +
           "\nDate: Mon, 21 Dec 2026 10:00:00 +0000\n" + extra_headers +
           "Message-ID: <" + subject + "@example.org>\n\nHello.\n";
  }

  // Every file below the Maildir with its name, relative to the root.
  std::set<std::string> files() const {
    std::set<std::string> out;
    std::error_code ec;
    // With the error code, a missing Maildir gives an empty set instead of an exception.
    for (auto& e : fs::recursive_directory_iterator(maildir, ec))
      if (e.is_regular_file()) out.insert(fs::relative(e.path(), maildir).string());
    return out;
  }

  // Starts from an empty seed and feeds each identifier found back as the next seed, until no
  // messages remain. The guard ends a walk that would otherwise cycle.
  std::vector<std::string> walk(FLAGS flags, const char* type = nullptr) {
    std::vector<std::string> ids;
    char seed[512] = "";
    char found[512];
    for (int guard = 0; guard < 10000; ++guard) {
      ULONG rc = lib->FindNext(session, 0, const_cast<char*>(type), seed, flags, 0, found);
      if (rc == MAPI_E_NO_MESSAGES) break;
      EXPECT_EQ(rc, (ULONG)SUCCESS_SUCCESS);
      if (rc != SUCCESS_SUCCESS) break;
      ids.push_back(found);
      strcpy(seed, found);
    }
    return ids;
  }

  // The caller owns the result and releases it with FreeBuffer.
  lpMapiMessage read(const std::string& id, FLAGS flags) {
    lpMapiMessage m = nullptr;
    EXPECT_EQ(lib->ReadMail(session, 0, const_cast<char*>(id.c_str()), flags, 0, &m),
              (ULONG)SUCCESS_SUCCESS)
        << id;
    return m;
  }

  fs::path root, maildir, windir, runtime;
  MapiLib* lib = nullptr;
  // Zero means not logged on; a test that logs off itself must reset it, or TearDown logs off
  // again.
  LHANDLE session = 0;
};

}  // namespace mapitest
