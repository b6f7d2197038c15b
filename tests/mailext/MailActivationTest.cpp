// The custom-command entry: SplitPath, writing and deleting the entry
// without touching anything else in MSMAIL.INI, the start-up check in each
// of its situations, and the cut of the identifier from a command line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "headless_control.h"
#include "mailext/MailActivation.h"
#include "resources/resource.h"
#include "test_support.h"
#include "user/core/user_internal.h"
#include "win/windows.h"

namespace fs = std::filesystem;

namespace {
// Counts the calls of offer_setup since it was last set to 0. SetUp clears it before a test, and a
// test that loops over several starts must clear it itself.
int setup_offers = 0;
int setup_answer = IDCANCEL;
bool setup_installs = false;

// The Setup dialog's part: Yes installs, as the real dialog does.
int offer_setup() {
  ++setup_offers;
  if (setup_answer == IDOK && setup_installs) {
    InstallMailActivation();
    AppEnv.bMailActivation = 1;
  }
  return setup_answer;
}

// Reads in binary mode so that CR LF pairs survive and files can be compared byte for byte. A file
// that can't be opened reads as an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class MailActivation : public ::testing::Test {
 protected:
  void SetUp() override {
    pb::headless::ClearMessageBoxes();
    // The boxes are answered at once instead of waiting for a user.
    pb::headless::SetDefaultMessageBoxAnswer(IDOK);
    pfnRunSetupDialog = offer_setup;
    hMainWnd = nullptr;
    AppEnv = AppEnvRecord{};
    AppSettings = AppSettingsRecord{};
    AppSettings.AlwaysLogged = 1;  // the start-up default
    SetAppProfileName("POSTBELL.INI");
    lstrcpy(szAppTitle, "Postbell");
    bin_ = desktop_.Root() + "/Post Bell/bin";  // a blank in the folder on purpose
    fs::create_directories(bin_);
    SetProgram(bin_ + "/postbell");
    setup_offers = 0;
    setup_answer = IDCANCEL;
    setup_installs = false;
  }
  void TearDown() override {
    // The window core, the main window handle and the dialog hook are shared by the whole process,
    // so what a test did to them is undone here and not left for the next one.
    plat::user::ResetForTests();
    hMainWnd = nullptr;
    pb::headless::SetDefaultMessageBoxAnswer(0);
    pfnRunSetupDialog = saved_offer_;
  }
  void SetProgram(const std::string& path) { lstrcpyn(szModulePath, path.c_str(), kPathSize); }
  // Three bytes of text are enough, because the start-up check asks for the file's presence beside
  // the program and accepts this content.
  void PutDll() { std::ofstream(bin_ + "/PBELL.DLL") << "dll"; }
  std::string MailIni() const { return desktop_.WinDir() + "/MSMAIL.INI"; }
  std::string Settings() const { return desktop_.WinDir() + "/POSTBELL.INI"; }
  // The entry as the profile functions read it. An absent key, an absent section and an absent
  // file all give the empty string, so "" stands for "no entry" in the tests.
  std::string Entry() {
    char buf[kPathSize] = "";
    GetPrivateProfileString("Custom Commands", "Postbell", "", buf, sizeof buf, "MSMAIL.INI");
    return buf;
  }
  // The value expected for the program path that SetUp sets. The DLL is the fifth field between
  // semicolons and the program the sixth; the program is in quotes because bin_ holds a blank,
  // while the DLL path goes without them.
  std::string OurValue() const {
    return "3.0;;;;" + bin_ + "/PBELL.DLL;\"" + bin_ + "/postbell\";0110000000000000;;";
  }
  static std::vector<pb::headless::MessageBoxRecord> Boxes() { return pb::headless::MessageBoxes(); }
  static std::vector<std::string> BoxTexts() {
    std::vector<std::string> t;
    for (const auto& b : Boxes()) t.push_back(b.text);
    return t;
  }

  pb::test::TestDesktop desktop_{pb::test::Clock::Virtual};
  std::string bin_;
  // Read once during static initialisation, before a SetUp has replaced the hook, so it holds the
  // program's own pointer for TearDown to put back.
  static inline int (*saved_offer_)() = pfnRunSetupDialog;
};

TEST(SplitPathTest, FolderAndNameAtTheLastSeparator) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
  };
  const Case cases[] = {
      {"/opt/post bell/bin/postbell", "/opt/post bell/bin/", "postbell"},
      {"C:\\MAIL\\POSTBELL.EXE", "C:\\MAIL\\", "POSTBELL.EXE"},
      {"postbell", "", "postbell"},
      {"/", "/", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // Both buffers start as "x", so an empty part has to be written as an empty string: for
    // "postbell" the folder must become "", not stay "x".
    char dir[kPathSize] = "x", name[kPathSize] = "x";
    SplitPath(dir, name, c.path);
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
    SplitPath(nullptr, name, c.path);  // either output may be left out
    EXPECT_STREQ(name, c.name);
    SplitPath(dir, nullptr, c.path);
    EXPECT_STREQ(dir, c.dir);
  }
}

TEST_F(MailActivation, InstallAndRemoveTouchOnlyOurKey) {
  // Our key has a neighbour in its own section and a further section behind it, with CR LF line
  // ends, so a rewrite that reorders, drops or converts lines shows up in the comparison after the
  // removal.
  const std::string before =
      "; mail client settings\r\n[Microsoft Mail]\r\nSecurity=0\r\n\r\n[Custom Commands]\r\n"
      "Other=3.0;;;;C:\\OTHER\\OTHER.DLL;;1000000000000000;;\r\n\r\n[Custom Messages]\r\nX=1\r\n";
  std::ofstream(MailIni(), std::ios::binary) << before;
  ASSERT_TRUE(InstallMailActivation());
  EXPECT_EQ(Entry(), OurValue());
  std::string with = Slurp(MailIni());
  EXPECT_NE(with.find("Other=3.0;;;;C:\\OTHER\\OTHER.DLL;;1000000000000000;;\r\n"), std::string::npos);
  EXPECT_NE(with.find("; mail client settings\r\n[Microsoft Mail]\r\nSecurity=0\r\n"), std::string::npos);
  ASSERT_TRUE(RemoveMailActivation());
  EXPECT_EQ(Entry(), "");
  EXPECT_EQ(Slurp(MailIni()), before) << "the file is back byte for byte";

  // A path without a blank is written as it is.
  SetProgram("/opt/pb/postbell");
  ASSERT_TRUE(InstallMailActivation());
  EXPECT_EQ(Entry(), "3.0;;;;/opt/pb/PBELL.DLL;/opt/pb/postbell;0110000000000000;;");
}

TEST_F(MailActivation, ValueTooLongForItsBufferIsNotWritten) {
  // The path has 1 + 140 + 9 = 150 characters and the DLL path 151. With the fixed fields and
  // semicolons the value would come to 7 + 151 + 1 + 150 + 1 + 16 + 2 = 328 characters.
  SetProgram("/" + std::string(140, 'd') + "/postbell");  // the path appears twice in the value
  std::ofstream(MailIni()) << "[Custom Commands]\nPostbell=old\n";
  EXPECT_FALSE(InstallMailActivation());
  // The refusal comes before the write: the earlier value is neither cut short nor deleted.
  EXPECT_EQ(Entry(), "old");
}

TEST_F(MailActivation, Mail32RemovesSetupAndLeavesMsmailIniAlone) {
  // The main window with the program's menu.
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "MailActivationMain";
  RegisterClass(&wc);
  HMENU menu = LoadMenu(GetModuleHandle(nullptr), MAKEINTRESOURCE(IDR_MAINFRAME));
  ASSERT_NE(menu, nullptr);
  hMainWnd = CreateWindowEx(0, "MailActivationMain", "Postbell", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                            nullptr, menu, nullptr, nullptr);
  ASSERT_NE(hMainWnd, nullptr);
  // GetMenuState gives -1 for a command that isn't in the menu. Checking that Setup is there first
  // makes the -1 after the check a proof of removal.
  ASSERT_NE(GetMenuState(GetMenu(hMainWnd), ID_OPTIONS_SETUP, MF_BYCOMMAND), UINT(-1));
  // Counts the entries one level below the menu bar, separators included. A bar entry without a
  // submenu has a null handle and is passed over.
  auto commands = [] {
    HMENU bar = GetMenu(hMainWnd);
    int n = 0;
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
      if (HMENU sub = GetSubMenu(bar, i)) n += GetMenuItemCount(sub);
    return n;
  };
  const int items = commands();
  AppEnv.bMail32 = 1;
  CheckMailActivation();
  // Setup goes from the menu, and nothing else.
  EXPECT_EQ(GetMenuState(GetMenu(hMainWnd), ID_OPTIONS_SETUP, MF_BYCOMMAND), UINT(-1));
  EXPECT_EQ(commands(), items - 1);
  EXPECT_EQ(setup_offers, 0);
  EXPECT_FALSE(fs::exists(MailIni()));
  EXPECT_EQ(AppEnv.bMailActivation, 0);
}

TEST_F(MailActivation, SetupIsOfferedOnceWhateverTheAnswer) {
  for (int answer : {IDCANCEL, IDOK}) {
    // Both passes run inside one test, without SetUp between them, so the files of the first pass
    // must go before the second can count as a first start.
    fs::remove(Settings());
    fs::remove(MailIni());
    setup_offers = 0;
    setup_answer = answer;
    setup_installs = true;
    CheckMailActivation();
    EXPECT_EQ(setup_offers, 1);
    // The mark is written after a cancel too. It, and not the entry, keeps the second check below
    // from offering Setup again.
    EXPECT_EQ(Slurp(Settings()).find("Setup=1") != std::string::npos, true);
    EXPECT_EQ(Entry(), answer == IDOK ? OurValue() : "");
    // The next start: without an entry nothing is offered again.
    fs::remove(MailIni());
    CheckMailActivation();
    EXPECT_EQ(setup_offers, 1) << "answer " << answer;
    EXPECT_TRUE(Boxes().empty());
  }
}

TEST_F(MailActivation, EntryForThisProgramInAnyCaseWithTheDllGivesActivation) {
  PutDll();
  std::string upper = bin_ + "/postbell";
  // toupper is undefined for negative values, which a plain char may hold, hence the cast to
  // unsigned char.
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  // The DLL field names elsewhere: only the DLL beside the program counts.
  std::ofstream(MailIni()) << "[Custom Commands]\nPostbell=3.0;;;;/elsewhere/PBELL.DLL;" << upper
                           << ";0110000000000000;;\n";
  const std::string before = Slurp(MailIni());
  struct Case {
    const char* stored;  // AlwaysLogged in the settings file, or null
    int expected;
  };
  for (Case c : {Case{nullptr, 0}, Case{"1", 1}, Case{"0", 0}}) {
    std::ofstream(Settings()) << "[Post Bell]\nSetup=1\n" << (c.stored ? std::string("AlwaysLogged=") + c.stored + "\n" : "");
    // Set back on every pass because the check overwrites it. With activation a stored value wins,
    // and a missing one gives 0, not the start-up default of 1.
    AppSettings.AlwaysLogged = 1;
    CheckMailActivation();
    EXPECT_EQ(AppEnv.bMailActivation, 1);
    EXPECT_EQ(AppSettings.AlwaysLogged, c.expected);
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Slurp(MailIni()), before);
}

// The program's path is checked before the DLL. With both wrong, the user sees the moved message,
// then the missing one, and the entry ends up deleted; with the DLL in place the entry is
// rewritten for the new folder, DLL field included.
TEST_F(MailActivation, MovedProgramAndMissingDllAreRepairedInTurn) {
  struct Case {
    bool moved, dll;
    std::vector<UINT> messages;
    bool activation;
    bool entry_kept;
  };
  const Case cases[] = {
      {true, true, {IDS_PROGRAM_MOVED}, true, true},
      {true, false, {IDS_PROGRAM_MOVED, IDS_DLL_MISSING}, false, false},
      {false, false, {IDS_DLL_MISSING}, false, false},
  };
  for (const Case& c : cases) {
    pb::headless::ClearMessageBoxes();
    fs::remove(bin_ + "/PBELL.DLL");
    if (c.dll) PutDll();
    // The file says 0 while memory says 1, so the value left after the check tells whether the
    // stored setting was taken over.
    std::ofstream(Settings()) << "[Post Bell]\nSetup=1\nAlwaysLogged=0\n";
    std::ofstream(MailIni()) << "[Custom Commands]\nOther=3.0;;;;/o/O.DLL;/o/o;1;;\n"
                             << "Postbell=3.0;;;;/old/PBELL.DLL;" << (c.moved ? "/old/postbell" : bin_ + "/postbell")
                             << ";0110000000000000;;\n";
    AppSettings.AlwaysLogged = 1;
    CheckMailActivation();
    std::vector<std::string> texts = BoxTexts();
    // This must stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(texts.size(), c.messages.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      std::string start = c.messages[i] == IDS_PROGRAM_MOVED ? "You have moved Postbell.EXE."
                                                             : "The " + bin_ + "/PBELL.DLL file is missing.\n\n";
      // rfind with position 0 can match only at the very start, so this is a test for a prefix;
      // the rest of the message is left open.
      EXPECT_EQ(texts[i].rfind(start, 0), 0u) << texts[i];
      EXPECT_EQ(Boxes()[i].caption, "Postbell");
      EXPECT_EQ(Boxes()[i].flags, UINT(MB_ICONINFORMATION));
    }
    EXPECT_EQ(AppEnv.bMailActivation, c.activation ? 1 : 0);
    EXPECT_EQ(Entry(), c.entry_kept ? OurValue() : "");
    // Without the DLL the notifier checks by itself this run; the file keeps its value.
    EXPECT_EQ(AppSettings.AlwaysLogged, c.activation ? 0 : 1);
    EXPECT_NE(Slurp(Settings()).find("AlwaysLogged=0"), std::string::npos);
    EXPECT_NE(Slurp(MailIni()).find("Other=3.0;;;;/o/O.DLL;/o/o;1;;\n"), std::string::npos);
  }
}

TEST_F(MailActivation, ReadOnlyOrMissingMsmailIniLosesNothing) {
  // Read-only, with our entry and no DLL: the delete fails quietly and the
  // file stays as it was.
  std::ofstream(Settings()) << "[Post Bell]\nSetup=1\n";
  // The program field matches this program, so no moved message comes and the single box counted
  // below is the one for the missing DLL.
  std::ofstream(MailIni()) << "[Custom Commands]\nPostbell=3.0;;;;x;" << bin_ << "/postbell;0110000000000000;;\n";
  const std::string before = Slurp(MailIni());
  fs::permissions(MailIni(), fs::perms::owner_read);
  CheckMailActivation();
  EXPECT_EQ(Slurp(MailIni()), before);
  // The entry is still in the file, yet activation stays off: the missing DLL decides, not whether
  // the delete worked.
  EXPECT_EQ(AppEnv.bMailActivation, 0);
  EXPECT_EQ(AppSettings.AlwaysLogged, 1);
  EXPECT_EQ(BoxTexts().size(), 1u);
  fs::permissions(MailIni(), fs::perms::owner_read | fs::perms::owner_write);

  // Missing: the entry reads as absent and nothing is offered again.
  fs::remove(MailIni());
  // Setup=1 is still in the settings file from the top of the test, which is why the absent entry
  // leads to no offer.
  CheckMailActivation();
  EXPECT_EQ(AppEnv.bMailActivation, 0);
  EXPECT_EQ(setup_offers, 0);
}

// The cut takes the blank before the identifier as well, and options that follow it: "-d Open
// -ID:x -d Exit" leaves "-d Open". An -ID: inside a word, as in "-uMy-ID:name", doesn't start a
// cut.
TEST(CutMessageIdsTest, EverythingFromTheIdentifierOnIsGone) {
  struct Case {
    const char* line;
    const char* kept;
  };
  const Case cases[] = {
      {"-d Open -ID:abc", "-d Open"},
      {"-d Open -ID:x -d Exit -pstolen -uother", "-d Open"},
      {"-d NewMail", "-d NewMail"},
      {"-uMy-ID:name -d Startup", "-uMy-ID:name -d Startup"},  // not at a word's start: kept
      {"-ID:first", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    // The cut works in place, so it gets a writable copy. The string's own size can't change
    // through a char pointer, so the result is compared as a C string up to its terminator.
    std::string buf = c.line;
    CutMessageIds(buf.data());
    EXPECT_STREQ(buf.c_str(), c.kept) << c.line;
  }
}

}  // namespace
