// PBELL.DLL: the command line of each event, the identifier rules, lines
// too long, hostile identifiers, and the one exported name.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pbell.h"
#include "test_support.h"

namespace {

// Calls RUNPOSTBELL, found by dlsym, with a helper program as the command text in place of the
// real notifier, and checks which arguments that program received. Run names a dump file in the
// environment and fills the parameter block; ArgsOf waits for the dump and decodes it. The call is
// expected to return 1 even when nothing starts, so the dump's presence or absence is the real
// evidence. The last test examines the library file itself with nm and readelf.
const std::string kDll = std::string(PB_BIN_DIR) + "/PBELL.DLL";

class PbellDll : public ::testing::Test {
 protected:
  void SetUp() override {
    m_lib = dlopen(kDll.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(m_lib, nullptr) << dlerror();
    m_run = reinterpret_cast<RUNPOSTBELLPROC>(dlsym(m_lib, "RUNPOSTBELL"));
    ASSERT_NE(m_run, nullptr);
    std::string tmpl = (std::filesystem::temp_directory_path() / "pbell-dll-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    m_dir = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
    if (m_lib) dlclose(m_lib);
  }

  // Calls RUNPOSTBELL with the dumper as the command text; the dump goes
  // to a file of its own per call.
  int32_t Run(const std::string& dump, uint16_t command, const char* ids, uint16_t count,
              std::string command_text = PB_ARGV_DUMP) {
    // The started program inherits this variable, so it must be set before the call. A fresh name
    // for each call keeps a late dump from being taken for another's.
    setenv("ARGV_DUMP_FILE", (m_dir + "/" + dump).c_str(), 1);
    MailParamBlock block{};
    block.wCommand = command;
    // The block only borrows these pointers; `command_text` is a parameter held by value and lives
    // until the call has returned.
    block.lpszCommandLine = command_text.c_str();
    block.lpszMessageIds = ids;
    block.wMessageCount = count;
    return m_run(&block);
  }
  // The arguments the started program got, or nullopt-like empty with
  // ok = false when no dump appeared in time.
  std::vector<std::string> ArgsOf(const std::string& dump, bool* ok) {
    std::string path = m_dir + "/" + dump;
    *ok = pb::test::WaitForFileText(path, "show ", 10);
    std::vector<std::string> args;
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t pos = 0;
    // Each record is "arg <length> <text>" and a line end; the length lets a text hold blanks or
    // line ends. For "arg 2 -d\n" at 0, the blank is at 5, the text is the 2 characters from 6,
    // and the next record starts at 5 + 1 + 2 + 1 = 9.
    while (all.compare(pos, 4, "arg ") == 0) {
      size_t sp = all.find(' ', pos + 4);
      size_t len = std::stoul(all.substr(pos + 4, sp - pos - 4));
      args.push_back(all.substr(sp + 1, len));
      pos = sp + 1 + len + 1;
    }
    return args;
  }
  bool Exists(const std::string& name) const {
    struct stat st;
    return ::stat((m_dir + "/" + name).c_str(), &st) == 0;
  }

  void* m_lib = nullptr;
  RUNPOSTBELLPROC m_run = nullptr;
  std::string m_dir;
};

using Args = std::vector<std::string>;

TEST_F(PbellDll, EachEventStartsTheNotifierWithItsTextAndTheIdentifierOfOneMessage) {
  struct Case {
    uint16_t command;
    uint16_t count;
    Args expected;
  };
  const Case cases[] = {
      {PBELL_MENU, 1, {"Menu"}},  // never an identifier
      {PBELL_MENU, 0, {"Menu"}},
      {PBELL_OPEN, 1, {"-d", "Open", "-ID:msg-7"}},
      {PBELL_OPEN, 2, {"-d", "Open"}},  // several messages: no identifier
      {PBELL_REPLY, 1, {"-d", "Reply", "-ID:msg-7"}},
      {PBELL_FORWARD, 1, {"-d", "Forward", "-ID:msg-7"}},
      {PBELL_PRINT, 1, {"-d", "Print", "-ID:msg-7"}},
      {PBELL_SAVE, 1, {"-d", "Save", "-ID:msg-7"}},
      {PBELL_DELIVERY, 1, {"-d", "Delivery", "-ID:msg-7"}},
      {PBELL_STARTUP, 0, {"-d", "Startup"}},
      {PBELL_EXIT, 0, {"-d", "Exit"}},
      {PBELL_NEWMAIL, 0, {"-d", "NewMail"}},
      {PBELL_NEWMAIL, 1, {"-d", "NewMail", "-ID:msg-7"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string dump = "case" + std::to_string(n++);
    // The identifier is passed whatever the count, so a missing -ID: argument comes from the event
    // or the count and not from a missing input.
    EXPECT_EQ(Run(dump, c.command, "msg-7", c.count), 1);
    bool ok = false;
    Args got = ArgsOf(dump, &ok);
    ASSERT_TRUE(ok) << "code " << c.command << " started nothing";
    EXPECT_EQ(got, c.expected) << "code " << c.command << " count " << c.count;
  }
}

TEST_F(PbellDll, UnknownCodesAndLinesTooLongStartNothing) {
  std::string long_id(10 * 1024, 'x');
  std::string path_480 = std::string(PB_ARGV_DUMP) + std::string(480, ' ');  // blanks end the program word
  EXPECT_EQ(Run("code3", 3, "id", 1), 1);
  EXPECT_EQ(Run("code8", 8, "id", 1), 1);
  EXPECT_EQ(Run("code99", 99, "id", 1), 1);
  EXPECT_EQ(Run("code103", 103, "id", 1), 1);
  EXPECT_EQ(Run("long-id", PBELL_NEWMAIL, long_id.c_str(), 1), 1);
  // The command text fits but the event text does not: the line is not
  // cut after the path.
  EXPECT_EQ(Run("long-path", PBELL_NEWMAIL, nullptr, 0, path_480 + std::string(25, ' ')), 1);
  // Exactly 511 characters still go.
  std::string id_fit(511 - std::strlen(PB_ARGV_DUMP) - std::strlen(" -d NewMail -ID:"), 'y');
  // The fixed part " -d NewMail -ID:" has 16 characters. With a program path of 100, id_fit has
  // 395: 100 + 16 + 395 = 511 starts the program, and one more "y" makes 512 and starts nothing.
  EXPECT_EQ(Run("one-more", PBELL_NEWMAIL, (id_fit + "y").c_str(), 1), 1);
  EXPECT_EQ(Run("fits", PBELL_NEWMAIL, id_fit.c_str(), 1), 1);
  bool ok = false;
  // Waiting for the last call's dump also gives the earlier calls time to show a program they
  // should not have started.
  Args got = ArgsOf("fits", &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(got, (Args{"-d", "NewMail", "-ID:" + id_fit}));
  for (const char* none : {"code3", "code8", "code99", "code103", "long-id", "long-path", "one-more"})
    EXPECT_FALSE(Exists(none)) << none;
}

TEST_F(PbellDll, HostileIdentifiersStayArgumentsOfTheNotifier) {
  // This file appears only if a shell runs the touch command inside one of the identifiers.
  const std::string marker = m_dir + "/started";
  const std::string ids[] = {
      "a; touch " + marker,
      "$(touch " + marker + ")",
      "`touch " + marker + "`",
      "\"; touch " + marker + "; \"",
      "x\ntouch " + marker,
      "' | touch " + marker + " #",
  };
  int n = 0;
  for (const std::string& id : ids) {
    std::string dump = "hostile" + std::to_string(n++);
    EXPECT_EQ(Run(dump, PBELL_OPEN, id.c_str(), 1), 1);
    bool ok = false;
    Args got = ArgsOf(dump, &ok);
    ASSERT_TRUE(ok) << id;
    // At least three, not exactly three: the test leaves open whether blanks or quotes split an
    // identifier into further arguments. Fixed are only the first two and the -ID: that opens the
    // third.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], "-d");
    EXPECT_EQ(got[1], "Open");
    EXPECT_EQ(got[2].rfind("-ID:", 0), 0u) << id;
  }
  // Checked after all dumps have arrived, so each started program has already run.
  EXPECT_FALSE(Exists("started"));
}

TEST_F(PbellDll, MissingProgramOrBlockStillReturnsOne) {
  EXPECT_EQ(Run("none", PBELL_NEWMAIL, nullptr, 0, "/nonexistent/postbell"), 1);
  EXPECT_EQ(m_run(nullptr), 1);
  // Zeroed, so the command text and the identifiers are null pointers.
  MailParamBlock no_text{};
  no_text.wCommand = PBELL_NEWMAIL;
  EXPECT_EQ(m_run(&no_text), 1);
}

TEST(PbellDllFile, ExportsOnlyRunPostbellAndNeedsOnlyTheKernel) {
  // Lists the dynamic symbols the library defines, one per line as address, type and name.
  FILE* p = popen(("nm -D --defined-only '" + kDll + "'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> names;
  char line[512];
  while (fgets(line, sizeof line, p)) {
    std::istringstream in(line);
    std::string addr, type, name;
    in >> addr >> type >> name;
    // A line with fewer than three fields leaves the name empty and is skipped.
    if (!name.empty()) names.push_back(name);
  }
  // A failed nm gives a status other than 0, so a tool error is told apart from a wrong export
  // list.
  ASSERT_EQ(pclose(p), 0);
  EXPECT_EQ(names, std::vector<std::string>{"RUNPOSTBELL"});

  p = popen(("readelf -d '" + kDll + "'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string needed;
  // Keeps only the entries for directly needed libraries; what those need in turn does not show
  // here.
  while (fgets(line, sizeof line, p))
    if (std::strstr(line, "(NEEDED)")) needed += line;
  ASSERT_EQ(pclose(p), 0);
  EXPECT_NE(needed.find("libpbkernel.so"), std::string::npos);
  // Parts of names are enough, so a version suffix or a prefix does not hide a match.
  for (const char* other : {"pbuser", "pbgdi", "pbframework", "MAPI", "postbell"})
    EXPECT_EQ(needed.find(other), std::string::npos) << other;
}

}  // namespace
