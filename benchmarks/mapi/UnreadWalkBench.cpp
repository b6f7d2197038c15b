// The cost of the notifier's check over a Maildir: one full walk of the
// unread messages with MAPI_UNREAD_ONLY, reading each envelope with
// MAPI_PEEK | MAPI_ENVELOPE_ONLY | MAPI_SUPPRESS_ATTACH and freeing it,
// over 100, 1,000 and 10,000 unread messages among ten times as many read
// ones. The first walk of a session also learns each message's type; the
// second is what every later check costs. Then the same messages spread
// over the three Maildirs of one profile of several stores, walked as one.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "mapi.h"

namespace fs = std::filesystem;

namespace {

// Entry points of MAPI.DLL, looked up by name at run time. main fills them by position, so the
// initialisers there must keep the order of the fields here.
struct Lib {
  LPMAPILOGON Logon;
  LPMAPILOGOFF Logoff;
  LPMAPIFINDNEXT FindNext;
  LPMAPIREADMAIL ReadMail;
  LPMAPIFREEBUFFER FreeBuffer;
};

// The caller names T, since nothing in the arguments gives it. It must match the signature the
// library exports, as the cast checks nothing.
template <typename T>
T sym(void* h, const char* n) {
  return reinterpret_cast<T>(dlsym(h, n));
}

// Writes one message and dates its file `when`. n goes into the sender, subject, Message-ID and
// body, so no two messages of a store are alike.
void write_message(const fs::path& p, int n, time_t when) {
  std::ofstream out(p, std::ios::binary);
  out << "Return-Path: <sender" << n << "@example.org>\n"
      << "Received: from mx.example.org by mail.example.org; Tue, 22 Dec 2026 10:00:00 +0000\n"
      << "From: Sender " << n << " <sender" << n << "@example.org>\n"
      << "To: Reader <reader@example.org>\nCc: Team <team@example.org>\n"
      << "Subject: =?utf-8?q?Message_number_" << n << "_=C3=BCber_things?=\n"
      << "Date: Tue, 22 Dec 2026 10:00:00 +0000\nMessage-ID: <" << n << "@example.org>\n"
      << "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n\n";
  // A body of some size, which an envelope read must not pay for.
  for (int i = 0; i < 200; ++i) out << "Line " << i << " of the body of message " << n << "\n";
  // Closed first: data still buffered would reach the file after utimensat and move its time back
  // to now.
  out.close();
  struct timespec ts[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, p.c_str(), ts, 0);
}

// Times one pass over the unread messages in milliseconds and counts them. MAPI_PEEK leaves each
// message unread, which is why a second walk in the same session finds the same ones. Any status
// but SUCCESS_SUCCESS ends the loop, an error as much as the end of the messages, so main compares
// the count with what it wrote.
double walk(const Lib& lib, LHANDLE s, int* count) {
  auto t0 = std::chrono::steady_clock::now();
  // An empty seed asks for the first message; 512 characters is the room MAPI wants for a message
  // id.
  char seed[512] = "", found[512];
  *count = 0;
  while (lib.FindNext(s, 0, nullptr, seed, MAPI_UNREAD_ONLY, 0, found) == SUCCESS_SUCCESS) {
    lpMapiMessage m = nullptr;
    if (lib.ReadMail(s, 0, found, MAPI_PEEK | MAPI_ENVELOPE_ONLY | MAPI_SUPPRESS_ATTACH, 0, &m) ==
        SUCCESS_SUCCESS)
      lib.FreeBuffer(m);
    ++*count;
    // The id just found becomes the seed, so the next call goes on after it; without this the loop
    // would get the first message over and over.
    std::strcpy(seed, found);
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
  void* h = dlopen((std::string(PB_BIN_DIR) + "/MAPI.DLL").c_str(), RTLD_NOW);
  if (!h) {
    std::fprintf(stderr, "cannot load MAPI.DLL: %s\n", dlerror());
    return 1;
  }
  Lib lib{sym<LPMAPILOGON>(h, "MAPILogon"), sym<LPMAPILOGOFF>(h, "MAPILogoff"),
          sym<LPMAPIFINDNEXT>(h, "MAPIFindNext"), sym<LPMAPIREADMAIL>(h, "MAPIReadMail"),
          sym<LPMAPIFREEBUFFER>(h, "MAPIFreeBuffer")};
  char tmpl[] = "/tmp/pbmapi-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  fs::path root = tmpl;
  setenv("POSTBELL_WINDIR", (root / "windows").c_str(), 1);

  std::printf("%-8s %-8s %14s %14s %16s\n", "unread", "read", "first walk ms", "next walk ms",
              "per message us");
  for (int unread : {100, 1000, 10000}) {
    fs::path md = root / ("Maildir-" + std::to_string(unread));
    for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(md / sub);
    int n = 0;
    time_t t = 1798000000;
    // Each round writes one unread message and ten read ones under one running n: 0 is unread, 1
    // to 10 are read, 11 is unread again. For 100 unread that makes 1,100 files, their times one
    // second apart.
    for (int i = 0; i < unread; ++i) {
      write_message(md / "new" / (std::to_string(t) + ".U" + std::to_string(n) + ".bench"), n,
                    t + n);
      ++n;
      for (int r = 0; r < 10; ++r, ++n)
        write_message(md / "cur" / (std::to_string(t) + ".R" + std::to_string(n) + ".bench:2,S"),
                      n, t + n);
    }
    setenv("MAILDIR", md.c_str(), 1);
    LHANDLE s = 0;
    if (lib.Logon(0, nullptr, nullptr, 0, 0, &s) != SUCCESS_SUCCESS) return 1;
    int c1 = 0, c2 = 0;
    double first = walk(lib, s, &c1);
    double next = walk(lib, s, &c2);
    lib.Logoff(s, 0, 0, 0);
    if (c1 != unread || c2 != unread) {
      std::fprintf(stderr, "walk found %d and %d of %d\n", c1, c2, unread);
      return 1;
    }
    // Milliseconds times 1,000 over the message count gives microseconds each: 50 ms for 1,000
    // messages prints 50.0.
    std::printf("%-8d %-8d %14.1f %14.1f %16.1f\n", unread, unread * 10, first, next,
                next * 1000.0 / unread);
    fs::remove_all(md);
  }

  // Three stores: message n goes to store n % 3, so the merged walk
  // alternates between them.
  std::printf("\nthree Maildirs in one profile\n");
  std::printf("%-8s %-8s %14s %14s %16s\n", "unread", "read", "first walk ms", "next walk ms",
              "per message us");
  fs::create_directories(root / "windows" / "mapi");
  // Multiples of three, so each store gets the same share of unread messages: 33, 333 or 3,333.
  for (int unread : {99, 999, 9999}) {
    fs::path mds[3];
    std::ofstream ini(root / "windows" / "mapi" / "profiles.ini");
    ini << "[All]\nStores=S0, S1, S2\n";
    for (int k = 0; k < 3; ++k) {
      mds[k] = root / ("Store" + std::to_string(k) + "-" + std::to_string(unread));
      for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(mds[k] / sub);
      ini << "[S" << k << "]\nStore=" << mds[k].string() << "\n";
    }
    // Flushes the profile to disk before the logon that names it.
    ini.close();
    int n = 0;
    time_t t = 1798000000;
    for (int i = 0; i < unread; ++i) {
      // i picks the store, so an unread message and the ten read ones after it stay together: n 0
      // to 10 go to S0, 11 to 21 to S1.
      const fs::path& md = mds[i % 3];
      write_message(md / "new" / (std::to_string(t + n) + ".U" + std::to_string(n) + ".bench"), n,
                    t + n);
      ++n;
      for (int r = 0; r < 10; ++r, ++n)
        write_message(md / "cur" / (std::to_string(t + n) + ".R" + std::to_string(n) + ".bench:2,S"),
                      n, t + n);
    }
    LHANDLE s = 0;
    if (lib.Logon(0, const_cast<char*>("All"), nullptr, 0, 0, &s) != SUCCESS_SUCCESS) return 1;
    int c1 = 0, c2 = 0;
    double first = walk(lib, s, &c1);
    double next = walk(lib, s, &c2);
    lib.Logoff(s, 0, 0, 0);
    if (c1 != unread || c2 != unread) {
      std::fprintf(stderr, "walk found %d and %d of %d\n", c1, c2, unread);
      return 1;
    }
    std::printf("%-8d %-8d %14.1f %14.1f %16.1f\n", unread, unread * 10, first, next,
                next * 1000.0 / unread);
    for (const fs::path& md : mds) fs::remove_all(md);
  }
  fs::remove_all(root);
  return 0;
}
