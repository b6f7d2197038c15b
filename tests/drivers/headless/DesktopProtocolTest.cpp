// The desktop's frames and key names: what a peer sends us may be anything.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "protocol/desktop_protocol.h"

namespace {

using pb::desktop::Fields;
using pb::desktop::Take;

// Builds frames by hand that EncodeFrame would not produce. The words are copied in the machine's
// own byte order: first the length of the body, then the number of fields, then a length before
// each field's bytes.
std::string raw(std::initializer_list<uint32_t> words, const std::string& tail = "") {
  std::string s;
  for (uint32_t w : words) s.append(reinterpret_cast<const char*>(&w), 4);
  return s + tail;
}

TEST(DesktopFrames, RoundTripAndPartialReads) {
  // An empty field, one with a zero byte inside and one longer than 65535 bytes: lengths must be
  // carried as numbers wide enough, not found by looking for a terminator.
  Fields f = {"post", "", std::string("a\0b", 3), std::string(70000, 'x')};
  std::string wire = pb::desktop::EncodeFrame(f) + pb::desktop::EncodeFrame({"list"});
  // Byte by byte, a frame appears only once it is whole.
  std::string buf;
  Fields out;
  size_t i = 0;
  for (; i < wire.size(); ++i) {
    buf += wire[i];
    Take t = pb::desktop::TakeFrame(&buf, &out);
    ASSERT_NE(t, Take::Bad);
    if (t == Take::Frame) break;
  }
  EXPECT_EQ(out, f);
  EXPECT_TRUE(buf.empty());
  // The loop stopped at the last byte of the first frame, so i + 1 is where the second one begins.
  buf = wire.substr(i + 1);
  ASSERT_EQ(pb::desktop::TakeFrame(&buf, &out), Take::Frame);
  EXPECT_EQ(out, Fields{"list"});
}

TEST(DesktopFrames, MalformedFramesAreRefused) {
  // The lengths agree with the bytes given unless the mismatch is the point. In the last case, 4
  // bytes of count, 4 of field length and 3 of text make 11, but the field claims one byte, so two
  // are left over. In the first, a body of 2 bytes cannot even hold the count.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"length below the count", raw({2}, "ab")},
      {"oversized", raw({pb::desktop::kMaxFrame + 1})},
      {"count larger than the body allows", raw({8, 0x7fffffff, 0})},
      {"field longer than the frame", raw({12, 1, 100}, "abcd")},
      {"bytes after the last field", raw({11, 1, 1}, "abc")},
  };
  for (const auto& c : cases) {
    std::string buf = c.bytes;
    Fields out;
    EXPECT_EQ(pb::desktop::TakeFrame(&buf, &out), Take::Bad) << c.what;
  }
}

TEST(DesktopKeys, NamesModifiersAndSequences) {
  struct Case {
    const char* text;
    // The modifiers are bits that add up: shift is 1, ctrl 2 and alt 4, so ctrl+shift gives 3.
    // Letters come out as their capital, whatever case was typed.
    std::vector<std::pair<unsigned, unsigned>> want;  // vk, mods; empty: refused
  } cases[] = {
      {"alt+n", {{'N', 4}}},
      {"Escape", {{0x1B, 0}}},
      {"return", {{0x0D, 0}}},
      {"shift+tab", {{0x09, 1}}},
      {"ctrl+shift+f1", {{0x70, 3}}},
      {"f12", {{0x7B, 0}}},
      {"up down,left right", {{0x26, 0}, {0x28, 0}, {0x25, 0}, {0x27, 0}}},
      {"tab tab space 5", {{0x09, 0}, {0x09, 0}, {0x20, 0}, {'5', 0}}},
      {"f13", {}},
      {"hyper+a", {}},
      {"alt+", {}},
      {"", {}},
      {"enterr", {}},
  };
  for (const auto& c : cases) {
    std::vector<pb::desktop::KeyStroke> keys;
    std::string error;
    bool ok = pb::desktop::ParseKeys(c.text, &keys, &error);
    if (c.want.empty()) {
      EXPECT_FALSE(ok) << c.text;
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    ASSERT_TRUE(ok) << c.text << ": " << error;
    ASSERT_EQ(keys.size(), c.want.size()) << c.text;
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].vk, c.want[i].first) << c.text;
      EXPECT_EQ(keys[i].mods, c.want[i].second) << c.text;
    }
  }
}

TEST(DesktopIds, RemoteIdCarriesPidAndSerial) {
  // Large values in both halves, with the top bit of the serial set, so that a lost bit or a sign
  // carried into the pid would show.
  uint64_t id = pb::desktop::MakeRemoteId(4194303, 0xfffffffe);
  EXPECT_EQ(pb::desktop::RemotePid(id), 4194303);
  EXPECT_EQ(pb::desktop::RemoteSerial(id), 0xfffffffeu);
  uint64_t v = 0;
  EXPECT_TRUE(pb::desktop::ParseU64("0x3f00000001", &v));
  EXPECT_EQ(v, 0x3f00000001u);
  // The C library's unsigned parsers accept a minus sign and wrap the value round, so the refusal
  // has to be made explicitly.
  EXPECT_FALSE(pb::desktop::ParseU64("-1", &v));
  EXPECT_FALSE(pb::desktop::ParseU64("12abc", &v));
}


// Without XDG_RUNTIME_DIR the folder was a fixed name in /tmp that another
// user could make first (the desktop then ran unshared); it is now in the
// user's own home, made private along with the folders above it.
TEST(DesktopFolder, FallsBackToTheUsersHomeNotTheSharedTemporaryFolder) {
  // had keeps a variable that was unset apart from one set to nothing, so that the restore at the
  // end can unset it again. The value is a copy, because the pointer from getenv may not survive a
  // later setenv.
  struct Saved {
    const char* name;
    std::string value;
    bool had;
  };
  std::vector<Saved> saved;
  for (const char* n : {"POSTBELL_DESKTOP", "XDG_RUNTIME_DIR", "HOME"}) {
    const char* v = std::getenv(n);
    saved.push_back({n, v ? v : "", v != nullptr});
  }
  // mkdtemp writes the final name into this array, so it cannot be a constant string.
  char tmpl[] = "/tmp/pb-desk-home-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string home = tmpl;
  ::unsetenv("POSTBELL_DESKTOP");
  ::setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
  EXPECT_EQ(pb::desktop::DesktopFolder(), home + "/run/postbell-desktop");
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("HOME", (home + "/").c_str(), 1);
  const std::string dir = pb::desktop::DesktopFolder();
  // HOME ends in a slash here, yet the path has only one between the home and .cache.
  EXPECT_EQ(dir, home + "/.cache/postbell-desktop");
  std::string error;
  // The home is new and empty, so .cache has to be made on the way to the folder itself.
  EXPECT_TRUE(pb::desktop::PrepareFolder(dir, true, &error)) << error;
  struct stat st{};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  for (const Saved& s : saved) {
    if (s.had) ::setenv(s.name, s.value.c_str(), 1);
    else ::unsetenv(s.name);
  }
  std::filesystem::remove_all(home);
}

}  // namespace
