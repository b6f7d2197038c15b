// The audio alert as a user meets it: real postbell processes on a headless
// desktop over a real Maildir, mmsystem.dll playing into a private ALSA
// configuration's file sink (never a sound card), the commands driven
// through desktopctl.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "sound_sink.h"
#include "test_support.h"
#include "win/commdlg.h"
#include "win/winuser.h"

namespace fs = std::filesystem;
using pb::test::Process;
using namespace sndtest;

namespace {

const std::string kFileName = std::to_string(edt1);  // the open-file dialog's name field
const std::string kCancel = std::to_string(IDCANCEL);
const std::string kCheckNow = std::to_string(ID_CHECK_NOW);
const std::string kSoundFileCmd = std::to_string(ID_OPTIONS_SOUND_FILE);
const std::string kBeepCmd = std::to_string(ID_OPTIONS_BEEP);
constexpr int kSoundFileItem = ID_OPTIONS_SOUND_FILE, kBeepItem = ID_OPTIONS_BEEP;

struct MenuItem {
  bool enabled = false, checked = false;
};

class SoundE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    maildir_ = desktop_.Root() + "/Maildir";
    for (const char* sub : {"new", "cur", "tmp"}) fs::create_directories(maildir_ + "/" + sub);
    sink_ = desktop_.Root() + "/sink.raw";
  }
  void TearDown() override {
    for (Process& p : started_) pb::test::KillAndReap(&p);
  }

  // No regular check during a test: only the first one and those asked for.
  void WriteSettings(const std::string& keys) {
    std::ofstream(desktop_.WinDir() + "/POSTBELL.INI") << "[Post Bell]\nSetup=1\nAlertMinutes=10 min\n" << keys;
  }
  void AddMessage(int n) { e2e::WriteMessage(maildir_ + "/new/1798000000.M" + std::to_string(n) + ".host", n); }
  // A short wave file of its own pattern; its samples as the sink gets them.
  std::string AddWave(const std::string& path, int seed) {
    std::vector<short> s = Pattern(800, 1, seed);
    WriteWave(path, 8000, 1, s);
    return AsBytes(s);
  }
  Process& Start(Alsa alsa) {
    std::string conf = WriteAlsaConfig(desktop_.Root() + "/alsa.conf", alsa, sink_);
    started_.push_back(pb::test::Spawn(pb::test::BinDir() + "/postbell", {},
                                       {"MAILDIR=" + maildir_, "POSTBELL_ECHO=1", "ALSA_CONFIG_PATH=" + conf},
                                       desktop_.Root()));
    return started_.back();
  }
  std::string Setting(const char* key) {
    std::ifstream in(desktop_.WinDir() + "/POSTBELL.INI");
    std::string line, want = std::string(key) + "=";
    while (std::getline(in, line))
      if (line.rfind(want, 0) == 0) return line.substr(want.size());
    return "(absent)";
  }
  bool WaitSetting(const char* key, const std::string& value) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30); std::chrono::steady_clock::now() < end;) {
      if (Setting(key) == value) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Waits until the sink holds exactly `plays` (each complete); false after 30 s.
  bool WaitPlays(const std::vector<std::string>& plays) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30); std::chrono::steady_clock::now() < end;) {
      if (SinkPlays(sink_) == plays) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  static bool HasWindow(const std::string& title) {
    for (const e2e::ListedWindow& w : e2e::ListWindows())
      if (w.title == title) return true;
    return false;
  }
  static pb::test::CommandResult Ctl(const std::vector<std::string>& args) { return pb::test::RunDesktopctl(args); }
  static void Wait(const std::string& window) { ASSERT_EQ(Ctl({"wait", window}).status, 0) << window; }
  // The Options menu as it shows when opened, closed again afterwards.
  static std::map<int, MenuItem> OptionsMenu() {
    EXPECT_EQ(Ctl({"key", "Postbell", "alt+o"}).status, 0);
    pb::test::CommandResult r;
    for (int i = 0; i < 100 && (r = Ctl({"menu", "Postbell"})).status != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Ctl({"key", "Postbell", "escape escape"}).status, 0);
    std::map<int, MenuItem> menu;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
      std::vector<std::string> f;  // id, text, enabled|grayed, checked|unchecked
      std::istringstream fields(line);
      for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
      if (f.size() == 4) menu[std::stoi(f[0])] = MenuItem{f[2] == "enabled", f[3] == "checked"};
    }
    EXPECT_TRUE(menu.count(kSoundFileItem) && menu.count(kBeepItem)) << r.out << r.err;
    return menu;
  }
  // One key per desktopctl run: each lands where the one before left the focus.
  static void Keys(const std::string& window, const std::vector<std::string>& keys) {
    for (const std::string& k : keys) ASSERT_EQ(Ctl({"key", window, k}).status, 0) << k;
  }

  pb::test::TestDesktop desktop_{pb::test::Clock::Real};
  pb::test::Watchdog watchdog_{280, "sound end-to-end test"};
  std::string maildir_, sink_;
  std::deque<Process> started_;
};

TEST_F(SoundE2E, NewMailPlaysTheWaveFileOncePerScan) {
  std::string chime = desktop_.Root() + "/chime.wav";
  std::string bytes = AddWave(chime, 1);
  WriteSettings("SoundFileName=" + chime + "\n");
  for (int n = 1; n <= 3; ++n) AddMessage(n);
  Process& p = Start(Alsa::kFileSink);
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 3 Unread")) << p.Stderr();
  // Three messages, one scan: one play, whole.
  EXPECT_TRUE(WaitPlays({bytes})) << ::testing::PrintToString(Sizes(SinkPlays(sink_)));

  AddMessage(4);
  ASSERT_EQ(Ctl({"click", "Postbell", kCheckNow}).status, 0);
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 4 Unread")) << p.Stderr();
  EXPECT_TRUE(WaitPlays({bytes, bytes})) << ::testing::PrintToString(Sizes(SinkPlays(sink_)));
  EXPECT_EQ(p.Stderr().find("[desktop] beep"), std::string::npos) << "the file played: no beep";
}

TEST_F(SoundE2E, WithoutAnOutputDeviceSoundFileIsGreyAndNewMailBeeps) {
  std::string chime = desktop_.Root() + "/chime.wav";
  AddWave(chime, 1);
  WriteSettings("SoundFileName=" + chime + "\n");
  AddMessage(1);
  Process& p = Start(Alsa::kNullOnly);
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 1 Unread")) << p.Stderr();
  EXPECT_TRUE(pb::test::WaitForFileText(p.err_path, "[desktop] beep", 30)) << p.Stderr();

  // The file is still the choice, but it cannot be used: grey and
  // unchecked; the beep is not chosen.
  std::map<int, MenuItem> menu = OptionsMenu();
  EXPECT_FALSE(menu[kSoundFileItem].enabled);
  EXPECT_FALSE(menu[kSoundFileItem].checked);
  EXPECT_FALSE(menu[kBeepItem].checked);
  EXPECT_FALSE(HasWindow("Sound File"));
  EXPECT_TRUE(SinkPlays(sink_).empty());
}

TEST_F(SoundE2E, CommandsSwitchTheSoundAndTheDialogPreviewsEachSelectedFile) {
  // The dialog opens in the Windows directory: three wave files (one
  // named in capitals), a text file and a folder whose name looks like a
  // wave file.
  const std::string dir = desktop_.WinDir();
  std::string a = AddWave(dir + "/a.wav", 1), b = AddWave(dir + "/b.wav", 2), c = AddWave(dir + "/C.WAV", 3);
  std::ofstream(dir + "/notes.txt") << "not a sound\n";
  fs::create_directory(dir + "/sub.wav");
  WriteSettings("SoundFileName=1\nPopup=No\nAlwaysOnTop=0\n");
  Process& p = Start(Alsa::kFileSink);
  Wait("Postbell");
  std::map<int, MenuItem> menu = OptionsMenu();
  EXPECT_TRUE(menu[kSoundFileItem].enabled && !menu[kSoundFileItem].checked);
  EXPECT_TRUE(menu[kBeepItem].enabled && menu[kBeepItem].checked);

  // Beep stored: the dialog offers the pattern; Cancel keeps the beep.
  ASSERT_EQ(Ctl({"click", "Postbell", kSoundFileCmd}).status, 0);
  Wait("Sound File");
  EXPECT_EQ(Ctl({"text", "Sound File", kFileName}).out, "*.WAV\n");
  ASSERT_EQ(Ctl({"click", "Sound File", kCancel}).status, 0);
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       HasWindow("Sound File") && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_FALSE(HasWindow("Sound File"));
  EXPECT_EQ(Setting("SoundFileName"), "1");

  // Beep off: nothing notifies any more, and the user is told.
  ASSERT_EQ(Ctl({"click", "Postbell", kBeepCmd}).status, 0);
  EXPECT_TRUE(WaitSetting("SoundFileName", "0"));
  ASSERT_TRUE(pb::test::WaitForFileText(p.err_path, "You have disabled all notification!", 30)) << p.Stderr();
  ASSERT_EQ(Ctl({"answer", "ok"}).status, 0);
  ASSERT_EQ(Ctl({"click", "Postbell", kBeepCmd}).status, 0);
  EXPECT_TRUE(WaitSetting("SoundFileName", "1"));

  // Each file selected in the list plays once, another file and then the
  // first again plays the first again; folder entries play nothing.
  ASSERT_EQ(Ctl({"click", "Postbell", kSoundFileCmd}).status, 0);
  Wait("Sound File");
  Keys("Sound File", {"tab", "down"});
  ASSERT_TRUE(WaitPlays({a})) << ::testing::PrintToString(Sizes(SinkPlays(sink_)));
  Keys("Sound File", {"down"});
  ASSERT_TRUE(WaitPlays({a, b}));
  Keys("Sound File", {"up"});
  ASSERT_TRUE(WaitPlays({a, b, a}));
  Keys("Sound File", {"tab", "down", "down", "shift+tab", "down"});
  ASSERT_TRUE(WaitPlays({a, b, a, b})) << ::testing::PrintToString(Sizes(SinkPlays(sink_)));
  // The name is compared lower-cased but played as listed.
  Keys("Sound File", {"down"});
  ASSERT_TRUE(WaitPlays({a, b, a, b, c})) << ::testing::PrintToString(Sizes(SinkPlays(sink_)));

  // OK chooses the file and turns the beep off.
  ASSERT_EQ(Ctl({"key", "Sound File", "return"}).status, 0);
  ASSERT_TRUE(WaitSetting("SoundFileName", dir + "/C.WAV")) << Setting("SoundFileName");
  menu = OptionsMenu();
  EXPECT_TRUE(menu[kSoundFileItem].checked);
  EXPECT_FALSE(menu[kBeepItem].checked);

  // In use, the command switches the file off without a dialog; with the
  // beep and pop-ups off the user is told.
  ASSERT_EQ(Ctl({"click", "Postbell", kSoundFileCmd}).status, 0);
  EXPECT_TRUE(WaitSetting("SoundFileName", "0"));
  ASSERT_EQ(Ctl({"answer", "ok"}).status, 0);
  EXPECT_FALSE(HasWindow("Sound File"));

  // The next dialog starts from the file switched off; Cancel leaves all
  // sound off.
  ASSERT_EQ(Ctl({"click", "Postbell", kSoundFileCmd}).status, 0);
  Wait("Sound File");
  EXPECT_EQ(Ctl({"text", "Sound File", kFileName}).out, "C.WAV\n");
  ASSERT_EQ(Ctl({"click", "Sound File", kCancel}).status, 0);
  ASSERT_EQ(Ctl({"answer", "ok"}).status, 0);
  EXPECT_EQ(Setting("SoundFileName"), "0");
  EXPECT_EQ(SinkPlays(sink_).size(), 5u);
}

// A wave file that cannot be played: the scan beeps instead, and the
// program goes on answering.
class SoundBadFileE2E : public SoundE2E, public ::testing::WithParamInterface<const char*> {
 protected:
  // Makes the bad file of kind `kind` at `path` (nothing for "missing").
  void MakeBadFile(const std::string& kind, const std::string& path) {
    std::string good = desktop_.Root() + "/good.wav";
    AddWave(good, 1);
    std::ifstream in(good, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (kind == "truncated") std::ofstream(path, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    if (kind == "not-a-wave") std::ofstream(path, std::ios::binary) << "just some text\n";
    if (kind == "2gb-sparse") {
      // Its header announces 2 GB of samples, all there as a hole.
      const uint64_t data = uint64_t(1) << 31;
      uint32_t riff = uint32_t(data + 36), size = uint32_t(data);
      bytes.replace(4, 4, reinterpret_cast<const char*>(&riff), 4);
      bytes.replace(40, 4, reinterpret_cast<const char*>(&size), 4);
      std::ofstream(path, std::ios::binary) << bytes.substr(0, 44);
      fs::resize_file(path, data + 44);
    }
  }
};

TEST_P(SoundBadFileE2E, NewMailBeepsInstead) {
  std::string path = desktop_.Root() + "/bad.wav";
  MakeBadFile(GetParam(), path);
  WriteSettings("SoundFileName=" + path + "\n");
  AddMessage(1);
  Process& p = Start(Alsa::kFileSink);
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 1 Unread")) << p.Stderr();
  EXPECT_TRUE(pb::test::WaitForFileText(p.err_path, "[desktop] beep", 30)) << p.Stderr();
  // desktopctl's requests are served by the program's message loop.
  EXPECT_EQ(Ctl({"wait", "Postbell", "5"}).status, 0) << "the message loop answers";
  EXPECT_TRUE(SinkPlays(sink_).empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, SoundBadFileE2E, ::testing::Values("missing", "truncated", "not-a-wave", "2gb-sparse"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           std::string n = i.param;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

}  // namespace
