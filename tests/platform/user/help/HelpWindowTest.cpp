// WinHelp and the help window on the headless desktop: each request opens
// its topic, an unusable file opens nothing and says why, the keys follow
// links, go back and search, and the drawing keeps inside the pane.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "headless_control.h"
#include "headless_fixture.h"
#include "user/core/user_internal.h"
#include "user/help/help_viewer.h"
#include "user/help/help_window.h"
#include "win/windows.h"

namespace {

namespace help = plat::user::help;

const std::string kFixture = std::string(PB_TEST_SOURCE_DIR) + "/fixture.hlp";

// The directory is derived from the running program's own path, so renders land beside it whatever
// the working directory is.
std::string render_dir() {
  char buf[PATH_MAX];
  // readlink does not end the string with a null, so the length it returns is used to build the
  // string.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  // If the link cannot be read, "." stands in; it has no slash, so the next line keeps it whole
  // and gives "./renders".
  std::string dir = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(".");
  dir = dir.substr(0, dir.find_last_of('/')) + "/renders";
  // The result is ignored, since the directory usually exists from an earlier run.
  mkdir(dir.c_str(), 0755);
  return dir;
}

class HelpWindowTest : public pb::test::HeadlessFixture {
 protected:
  void TearDown() override {
    // The help window goes first, while the user layer that holds it is still in place.
    help::close_help_window();
    plat::user::ResetForTests();
  }

  // Stops after 10000 messages, so a window that keeps posting to itself cannot hang the test.
  // There is no IsDialogMessage call here: Tab, Return and the other keys have to be handled by
  // the help window's own code.
  static void Pump() {
    MSG m;
    for (int i = 0; i < 10000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  static std::string TextOf(int id) {
    char buf[512] = "";
    GetWindowText(GetDlgItem(help::help_window(), id), buf, sizeof buf);
    return buf;
  }
  // The topic pane carries the title of the topic on show as its window text, which is how the
  // tests tell where they are.
  static std::string Shown() { return TextOf(help::kIdTopicPane); }
  // The search edit is visible just while the window is in its search state.
  static bool Searching() { return IsWindowVisible(GetDlgItem(help::help_window(), help::kIdSearchEdit)) != 0; }
  // Pumps before returning, so the effect of the key can be checked straight away.
  static void Key(unsigned vk, unsigned mods = 0) {
    pb::headless::KeyPress(plat::user::IdFromWindow(help::help_window()), vk, mods);
    Pump();
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = desktop.Root() + "/" + name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is handed out.
    std::ofstream(path) << text;
    return path;
  }
};

TEST_F(HelpWindowTest, EachRequestOpensItsTopic) {
  struct Case {
    UINT command;
    const char* key;  // HELP_KEY / HELP_PARTIALKEY data
    uint32_t context;
    // Null where the title is not checked, as in the cases that end in the search.
    const char* shown;
    bool searching;
  };
  // The requests run one after another on the same window, so each must also undo what the one
  // before left, such as the search state. A key with one topic opens it, a key with two opens a
  // list page, and an unknown or partial key opens the search.
  const Case cases[] = {
      {HELP_INDEX, nullptr, 0, "Test Contents", false},
      {HELP_CONTEXT, nullptr, 0x20064, "Second Topic", false},
      {HELP_CONTEXT, nullptr, 0x20999, "Topic not found", false},
      {HELP_KEY, "options login", 0, "Second Topic", false},
      {HELP_KEY, "Shared", 0, "Topics for \"Shared\"", false},
      {HELP_KEY, "Nothing", 0, nullptr, true},
      {HELP_PARTIALKEY, "sha", 0, nullptr, true},
  };
  for (const Case& c : cases) {
    // WinHelp takes one data value whose meaning depends on the command: a string pointer for the
    // key requests, a number for HELP_CONTEXT.
    UINT_PTR data = c.key ? reinterpret_cast<UINT_PTR>(c.key) : c.context;
    ASSERT_TRUE(WinHelp(nullptr, kFixture.c_str(), c.command, data)) << c.command;
    Pump();
    HWND w = help::help_window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(Searching(), c.searching) << c.command << " " << (c.key ? c.key : "");
    if (c.shown) {
      EXPECT_EQ(Shown(), c.shown) << c.command;
    }
    if (c.searching) {
      // The search starts with the requested key already typed in.
      EXPECT_EQ(TextOf(help::kIdSearchEdit), c.key);
    }
  }
  // One window for all of them; HELP_QUIT takes it away.
  int windows = 0;
  // The fixture's title serves as the window caption, so a second help window would be counted
  // here.
  for (const auto& info : pb::headless::Windows()) windows += info.title == "Test Help";
  EXPECT_EQ(windows, 1);
  EXPECT_TRUE(WinHelp(nullptr, kFixture.c_str(), HELP_QUIT, 0));
  Pump();
  EXPECT_EQ(help::help_window(), nullptr);
}

TEST_F(HelpWindowTest, UnusableFilesOpenNothingAndSayWhy) {
  struct Case {
    std::string file;
    const char* said;
  };
  const Case cases[] = {
      {desktop.Root() + "/missing.hlp", "cannot find"},
      {Write("plain.hlp", "just some text\n"), "line 1: not a help file"},
      {Write("dead.hlp", "POSTBELL HELP 1\n== a | A\nsee [[b|nowhere]]\n"), "which is no topic"},
      {"", "no help file named"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(WinHelp(nullptr, c.file.c_str(), HELP_INDEX, 0)) << c.file;
    EXPECT_EQ(help::help_window(), nullptr) << c.file;
    std::vector<std::string> lines = pb::headless::EchoedLines();
    ASSERT_FALSE(lines.empty());
    // Echoed lines pile up over the loop, so only the newest one belongs to this case.
    EXPECT_NE(lines.back().find(c.said), std::string::npos) << lines.back();
  }
  // The file is the good fixture, so the refusal can only come from the command.
  EXPECT_FALSE(WinHelp(nullptr, kFixture.c_str(), HELP_SETINDEX, 0)) << "a request it does not serve";
}

TEST_F(HelpWindowTest, KeysFollowLinksGoBackAndSearch) {
  ASSERT_TRUE(WinHelp(nullptr, kFixture.c_str(), HELP_INDEX, 0));
  Pump();
  Key(VK_RETURN);  // no link chosen yet: nothing happens
  EXPECT_EQ(Shown(), "Test Contents");
  // The contents topic has two links. The three Tabs choose the first, the second and then the
  // first again, which leads to "Second Topic".
  Key(VK_TAB);
  Key(VK_TAB);
  Key(VK_TAB);  // past the last link: the first again
  Key(VK_RETURN);
  EXPECT_EQ(Shown(), "Second Topic");
  Key(VK_BACK);
  EXPECT_EQ(Shown(), "Test Contents");
  Key(VK_TAB, plat::drv::kModShift);  // backwards from none: the last link
  Key(VK_RETURN);
  EXPECT_EQ(Shown(), "Third Topic");

  // Alt+S: the search; typing picks a keyword, Enter shows its topic.
  Key('S', plat::drv::kModAlt);
  ASSERT_TRUE(Searching());
  // The text goes to the window, not to a named control, so this also shows that opening the
  // search put the focus in the edit.
  pb::headless::TypeText(plat::user::IdFromWindow(help::help_window()), "opt");
  Pump();
  auto chosen = [] {
    HWND list = GetDlgItem(help::help_window(), help::kIdKeywordList);
    char text[64] = "";
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(SendMessage(list, LB_GETCURSEL, 0, 0)),
                reinterpret_cast<LPARAM>(text));
    return std::string(text);
  };
  EXPECT_EQ(chosen(), "Options Login");
  // The keywords stand in the order Home, Options Login, Shared, so Down moves from the second to
  // the third.
  Key(VK_DOWN);  // the list moves, the typing stays in the edit
  EXPECT_EQ(chosen(), "Shared");
  Key(VK_UP);
  EXPECT_EQ(chosen(), "Options Login");
  Key(VK_RETURN);
  EXPECT_FALSE(Searching());
  EXPECT_EQ(Shown(), "Second Topic");
  // Back walks the whole way.
  Key(VK_BACK);
  EXPECT_EQ(Shown(), "Third Topic");
  Key(VK_BACK);
  EXPECT_EQ(Shown(), "Test Contents");
  Key(VK_BACK);
  EXPECT_EQ(Shown(), "Test Contents");
}

TEST_F(HelpWindowTest, AClickOnALinkFollowsItAndLongTopicsScrollByKeys) {
  ASSERT_TRUE(WinHelp(nullptr, kFixture.c_str(), HELP_INDEX, 0));
  Pump();
  // The second link ("the third one"), where the layout put it.
  HWND pane = GetDlgItem(help::help_window(), help::kIdTopicPane);
  // Links count from 0 here. The rectangle is in the pane's client coordinates, and at() throws if
  // the layout did not produce it.
  const RECT r = help::viewer()->layout.links.at(1).rects.at(0);
  RECT wr;
  GetWindowRect(help::help_window(), &wr);
  // The driver wants a point relative to the top-level window, so the centre of the link goes from
  // the pane to the screen and then has the window's origin subtracted.
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(pane, &p);
  pb::headless::Click(plat::user::IdFromWindow(help::help_window()), p.x - wr.left, p.y - wr.top);
  Pump();
  EXPECT_EQ(Shown(), "Third Topic");

  std::string text = "POSTBELL HELP 1\n== a | Long\n";
  // The blank line after each sentence keeps the 200 paragraphs from being joined into one.
  for (int i = 0; i < 200; ++i) text += "Paragraph " + std::to_string(i) + ".\n\n";
  // The pane handle fetched earlier is used again below, which holds only because opening another
  // file reuses the window.
  ASSERT_TRUE(WinHelp(nullptr, Write("long.hlp", text).c_str(), HELP_INDEX, 0));
  Pump();
  EXPECT_EQ(GetScrollPos(pane, SB_VERT), 0);
  Key(VK_NEXT);
  // The position after one Page Down serves as the measure of a page; the end must lie more than
  // ten of them down.
  int page = GetScrollPos(pane, SB_VERT);
  EXPECT_GT(page, 100);
  Key(VK_END);
  EXPECT_GT(GetScrollPos(pane, SB_VERT), page * 10);
  Key(VK_HOME);
  EXPECT_EQ(GetScrollPos(pane, SB_VERT), 0);
}

TEST_F(HelpWindowTest, BackNeverReturnsToATopicOfAnotherFile) {
  std::string other = Write("other.hlp", "POSTBELL HELP 1\n== o | Other Contents\nOther text.\n");
  ASSERT_TRUE(WinHelp(nullptr, kFixture.c_str(), HELP_INDEX, 0));
  ASSERT_TRUE(WinHelp(nullptr, kFixture.c_str(), HELP_CONTEXT, 0x20064));
  Pump();
  // This first Back shows that there was a history to lose, so the check after the change of file
  // means something.
  Key(VK_BACK);  // within one file, Back works
  EXPECT_EQ(Shown(), "Test Contents");
  ASSERT_TRUE(WinHelp(nullptr, other.c_str(), HELP_INDEX, 0));
  Pump();
  Key(VK_BACK);
  EXPECT_EQ(Shown(), "Other Contents") << "the fixture's topic, whose links lead nowhere in this file";
}

struct Image {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  // Pixels are stored row by row without padding, and the top byte is masked off. There is no
  // range check here, so count_if clips its rectangle first.
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF; }
};

Image shot(HWND w, const std::string& name) {
  // Paints what is still pending, so the pixels show the current topic.
  plat::user::UpdateAllWindows();
  Image img;
  plat::drv::WinId id = plat::user::IdFromWindow(w);
  EXPECT_TRUE(pb::headless::Pixels(id, &img.px, &img.w, &img.h));
  // The picture is saved for people to look at; the tests judge only the pixels in img.
  pb::headless::SavePng(id, render_dir() + "/" + name + ".png");
  return img;
}

// Dark pixels (text) and green ones (links) in a rectangle of the image.
int count_if(const Image& img, RECT r, bool (*want)(uint32_t)) {
  int n = 0;
  // Clips the rectangle to the image, so at() stays in range and a rectangle wholly outside counts
  // 0.
  int top = std::max(0, static_cast<int>(r.top)), bottom = std::min(img.h, static_cast<int>(r.bottom));
  int left = std::max(0, static_cast<int>(r.left)), right = std::min(img.w, static_cast<int>(r.right));
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += want(img.at(x, y));
  return n;
}
bool dark(uint32_t p) { return ((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96; }
// A green such as 0x008000 has 128 in its middle byte: it counts here but not as dark, where every
// channel must be below 96.
bool green(uint32_t p) { return ((p >> 8) & 0xFF) > 90 && ((p >> 16) & 0xFF) < 80 && (p & 0xFF) < 80; }

// The pane's client area in the help window's picture.
RECT pane_in_picture() {
  HWND w = help::help_window(), pane = GetDlgItem(w, help::kIdTopicPane);
  RECT wr, client;
  GetWindowRect(w, &wr);
  GetClientRect(pane, &client);
  // The pane's client origin is taken to the screen and then made relative to the window, because
  // the picture includes the caption and frame.
  POINT origin{0, 0};
  ClientToScreen(pane, &origin);
  return RECT{origin.x - wr.left, origin.y - wr.top, origin.x - wr.left + client.right, origin.y - wr.top + client.bottom};
}

TEST_F(HelpWindowTest, LinksAreDrawnGreenAndAHugeWordStaysInsideThePane) {
  ASSERT_TRUE(WinHelp(nullptr, kFixture.c_str(), HELP_INDEX, 0));
  Pump();
  RECT pane = pane_in_picture();
  Image contents = shot(help::help_window(), "help_fixture_contents");
  EXPECT_GT(count_if(contents, pane, green), 50) << "the links";
  EXPECT_GT(count_if(contents, pane, dark), 50) << "the plain text";

  // One word of 100 000 letters: broken into lines, none past the margin,
  // and drawn in reasonable time.
  std::string huge = "POSTBELL HELP 1\n== a | Huge\n" + std::string(100000, 'W') + "\n";
  // The word has no space to break at, so the layout has to split it between letters.
  ASSERT_TRUE(WinHelp(nullptr, Write("huge.hlp", huge).c_str(), HELP_INDEX, 0));
  Pump();
  EXPECT_EQ(Shown(), "Huge");
  // Measured again, because a long topic can bring a scroll bar that narrows the client area.
  pane = pane_in_picture();
  Image img = shot(help::help_window(), "help_huge_word");
  RECT text_area = pane;
  // Without this the heading's own dark pixels would be counted as part of the word.
  text_area.top += 40;  // below the heading
  EXPECT_GT(count_if(img, text_area, dark), 1000) << "the word is drawn";
  RECT right_margin = text_area;
  // Looking at only the outer 6 of the 8 pixels leaves a slack of 2 for letters whose edges reach
  // slightly over.
  right_margin.left = pane.right - 6;  // the margin is 8 pixels
  EXPECT_EQ(count_if(img, right_margin, dark), 0) << "nothing runs past the right margin";
}

}  // namespace
