// The open-file dialog over a temporary folder: what it lists through the
// filter, the hook's view of it (as the sound-file preview needs), and how
// OK, Cancel and a missing file end.
#include <cstring>
#include <fstream>

#include "ui_test_util.h"
#include "win/commdlg.h"

namespace {

namespace fs = std::filesystem;

// What the hook saw, and the input it gives once the dialog is up.
struct HookLog {
  OPENFILENAME* init_param = nullptr;
  std::vector<std::string> files, folders, filters;
  std::vector<std::pair<int, int>> selchanged;  // (list id, index) of the selection message
  int lbn_selchange_lst1 = 0;                   // WM_COMMAND LBN_SELCHANGE of lst1 seen
  std::vector<std::string> selected_names;      // LB_GETTEXT of the item, at each selection message
  std::vector<unsigned> input;                  // keys (vk | mods << 16); kClickSecondFile clicks
  size_t next = 0;                              // the next of `input` to give
  std::vector<std::string> files_before_last;   // lst1 just before the last input was given
  std::string folder_label;                     // stc1 as the dialog came up
  bool folder_label_fits = false;               // and whether its text fits its width
};
HookLog g;

std::vector<std::string> list_items(HWND dlg, int id) {
  std::vector<std::string> out;
  int n = static_cast<int>(SendDlgItemMessage(dlg, id, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char buf[256] = "";
    SendDlgItemMessage(dlg, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    out.push_back(buf);
  }
  return out;
}

constexpr unsigned kClickSecondFile = 0;

constexpr UINT kInputTimer = 55;

// One key or click at a time: the next goes in once the dialog has dealt
// with the one before (the timer fires only when the queue is empty), as a
// user's keys arrive.
void give_next(HWND dlg) {
  if (g.next >= g.input.size()) {
    KillTimer(dlg, kInputTimer);
    return;
  }
  if (g.next + 1 == g.input.size()) g.files_before_last = list_items(dlg, lst1);
  unsigned k = g.input[g.next++];
  if (k == kClickSecondFile) {
    HWND files = GetDlgItem(dlg, lst1);
    RECT ir;
    SendMessage(files, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&ir));
    POINT p = uitest::WindowPoint(files, ir.left + 4, (ir.top + ir.bottom) / 2);
    pb::headless::Click(plat::user::IdFromWindow(dlg), p.x, p.y);
  } else {
    pb::headless::KeyPress(plat::user::IdFromWindow(dlg), k & 0xFFFF, k >> 16);
  }
}

UINT CALLBACK Hook(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_INITDIALOG: {
      g.init_param = reinterpret_cast<OPENFILENAME*>(lparam);
      g.files = list_items(dlg, lst1);
      g.folders = list_items(dlg, lst2);
      {
        char buf[1024] = "";
        GetDlgItemText(dlg, stc1, buf, sizeof buf);
        g.folder_label = buf;
        HWND label = GetDlgItem(dlg, stc1);
        RECT rc;
        GetClientRect(label, &rc);
        HDC dc = GetDC(label);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(label, WM_GETFONT, 0, 0)));
        SIZE sz{};
        GetTextExtentPoint32(dc, buf, static_cast<int>(std::strlen(buf)), &sz);
        SelectObject(dc, old);
        ReleaseDC(label, dc);
        g.folder_label_fits = sz.cx <= rc.right;
      }
      int n = static_cast<int>(SendDlgItemMessage(dlg, cmb1, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        char buf[128];
        SendDlgItemMessage(dlg, cmb1, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        g.filters.push_back(buf);
      }
      SetTimer(dlg, kInputTimer, 10, nullptr);
      return TRUE;
    }
    case WM_TIMER:
      if (wparam != kInputTimer) return FALSE;
      give_next(dlg);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == lst1 && HIWORD(wparam) == LBN_SELCHANGE) ++g.lbn_selchange_lst1;
      return FALSE;
    case WM_COMMDLG_LBSELCHANGED: {
      int list = static_cast<int>(wparam), index = LOWORD(lparam);
      g.selchanged.push_back({list, index});
      char buf[256] = "";
      SendDlgItemMessage(dlg, list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf));
      g.selected_names.push_back(buf);
      return TRUE;
    }
    default: return FALSE;
  }
}

std::vector<unsigned> typed(const char* text) {
  std::vector<unsigned> keys;
  for (const char* p = text; *p; ++p) {
    char c = *p;
    if (c >= 'a' && c <= 'z') keys.push_back(static_cast<unsigned>(c - 'a' + 'A'));
    else keys.push_back(static_cast<unsigned>(c));
  }
  return keys;
}

std::vector<unsigned> operator+(std::vector<unsigned> a, const std::vector<unsigned>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class FileDialog : public pb::test::HeadlessFixture {
 protected:
  void SetUp() override {
    g = HookLog{};
    folder = fs::path(desktop.Root()) / "sounds";
    fs::create_directories(folder / "sub");
    for (const char* name : {"chime.wav", "Bell.WAV", "notes.txt", "sub/inner.wav"}) std::ofstream(folder / name) << "x";
    cwd = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(cwd);
    plat::user::ResetForTests();
  }
  OPENFILENAME Request(const char* initial) {
    std::snprintf(file, sizeof file, "%s", initial);
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = "Wave Files(*.WAV)\0*.WAV\0All Files (*.*)\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrInitialDir = dir_text.c_str();
    ofn.lpstrTitle = "Sound File";
    ofn.lpstrDefExt = "*.WAV";
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLEHOOK;
    ofn.lpfnHook = Hook;
    return ofn;
  }
  fs::path folder, cwd;
  std::string dir_text;
  char file[1024] = "";  // room for the long folder name below
  char title[260] = "";
};

constexpr unsigned kAlt = plat::drv::kModAlt << 16;

TEST_F(FileDialog, ListsTheFolderThroughTheFilterAndTellsTheHookOfSelections) {
  pb::test::Watchdog dog(60, "file dialog");
  dir_text = folder.string();
  OPENFILENAME ofn = Request("*.WAV");
  g.input = {kClickSecondFile, VK_RETURN};
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(g.init_param, &ofn);
  EXPECT_EQ(g.files, (std::vector<std::string>{"Bell.WAV", "chime.wav"}));
  EXPECT_EQ(g.folders, (std::vector<std::string>{"[..]", "[sub]"}));
  EXPECT_EQ(g.filters, (std::vector<std::string>{"Wave Files(*.WAV)", "All Files (*.*)"}));
  EXPECT_EQ(g.lbn_selchange_lst1, 1);
  ASSERT_EQ(g.selchanged.size(), 1u);
  EXPECT_EQ(g.selchanged[0], std::make_pair(static_cast<int>(lst1), 1));
  EXPECT_EQ(g.selected_names[0], "chime.wav");
  EXPECT_EQ(std::string(file), (folder / "chime.wav").string());
  EXPECT_STREQ(title, "chime.wav");
  EXPECT_EQ(std::string(file + ofn.nFileOffset), "chime.wav");
  EXPECT_EQ(std::string(file + ofn.nFileExtension), "wav");
  EXPECT_EQ(ofn.nFilterIndex, 1u);
  // The listed folder stays the current directory, so that a bare name
  // from the list plays.
  EXPECT_EQ(fs::current_path(), folder);
}

// A folder path wider than the label over the folder list was cut off in
// the middle of a name; it now keeps its first and last parts around "...".
// A path that fits is shown whole.
TEST_F(FileDialog, AFolderPathTooWideForItsLabelKeepsItsEndsAroundAnEllipsis) {
  pb::test::Watchdog dog(60, "file dialog folder label");
  fs::path deep = folder / "a-rather-long-folder-name" / "another-long-folder-name" / "wave files";
  fs::create_directories(deep);
  struct Case {
    std::string dir;
    bool whole;
  } cases[] = {{deep.string(), false}, {"/", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    g = HookLog{};
    dir_text = c.dir;
    OPENFILENAME ofn = Request("*.WAV");
    g.input = {VK_ESCAPE};
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_TRUE(g.folder_label_fits) << g.folder_label;
    if (c.whole) {
      EXPECT_EQ(g.folder_label, c.dir);
      continue;
    }
    std::string first = "/" + (++deep.begin())->string() + "/";  // the part under the root
    EXPECT_EQ(g.folder_label.rfind(first, 0), 0u) << g.folder_label;
    EXPECT_NE(g.folder_label.find("/.../"), std::string::npos) << g.folder_label;
    EXPECT_TRUE(g.folder_label.size() > 11 &&
                g.folder_label.compare(g.folder_label.size() - 11, 11, "/wave files") == 0)
        << g.folder_label;
  }
}

TEST_F(FileDialog, TypedNamesOpenFoldersAndMissingFilesAreRefused) {
  pb::test::Watchdog dog(60, "file dialog typing");
  dir_text = folder.string();
  OPENFILENAME ofn = Request("");
  pb::headless::ScriptMessageBox("missing", IDOK);
  // A missing file: a message, and the dialog stays with the name selected;
  // then a folder by name; then a name without extension, completed with
  // the default one in whatever case the file has.
  g.input = typed("missing") + std::vector<unsigned>{VK_RETURN} + typed("sub") +
            std::vector<unsigned>{VK_RETURN} + typed("inner") + std::vector<unsigned>{VK_RETURN};
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(std::string(file), (folder / "sub" / "inner.wav").string());
  auto boxes = pb::headless::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("missing"), std::string::npos);
  EXPECT_EQ(boxes[0].caption, "Sound File");
}

TEST_F(FileDialog, LongFolderNamesStayWithinTheListBufferAndStillOpen) {
  pb::test::Watchdog dog(60, "file dialog long names");
  std::string longname(254, 'x');  // "[" + name + "]" would not fit 256 bytes
  fs::create_directories(folder / longname);
  std::ofstream(folder / longname / "deep.wav") << "x";
  dir_text = folder.string();
  OPENFILENAME ofn = Request("");
  // Alt+D: the folder list; End: the long folder; Enter opens it.
  g.input = {'D' | kAlt, VK_END, VK_RETURN, 'N' | kAlt};
  g.input = g.input + typed("deep") + std::vector<unsigned>{VK_RETURN};
  ASSERT_TRUE(GetOpenFileName(&ofn));
  for (const std::string& f : g.folders) EXPECT_LT(f.size(), 256u) << f;
  EXPECT_EQ(std::string(file), (folder / longname / "deep.wav").string());
}

TEST_F(FileDialog, FilterComboChangesTheListAndCancelReturnsFalse) {
  pb::test::Watchdog dog(60, "file dialog filter");
  dir_text = folder.string();
  OPENFILENAME ofn = Request("");
  // Alt+T goes to the filter list after its label; Down picks "All Files".
  g.input = {'T' | kAlt, VK_DOWN, 'N' | kAlt};
  g.input = g.input + typed("notes") + std::vector<unsigned>{VK_RETURN};
  ofn.lpstrDefExt = nullptr;
  std::snprintf(file, sizeof file, "unchanged");
  // "notes" without extension is not there: refused with a message.
  pb::headless::ScriptMessageBox("notes", IDOK);
  g.input.push_back(VK_ESCAPE);
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u) << "Cancel is no error";
  EXPECT_EQ(fs::current_path(), cwd) << "Cancel leaves the current directory as it was";
  EXPECT_EQ(g.files_before_last, (std::vector<std::string>{"Bell.WAV", "chime.wav", "notes.txt"}))
      << "the second filter lists every file";
  EXPECT_STREQ(file, "unchanged");
  EXPECT_EQ(pb::headless::MessageBoxes().size(), 1u);

  // Next time with the index of "All Files" the text file is listed.
  g = HookLog{};
  ofn = Request("");
  ofn.nFilterIndex = 2;
  g.input = {VK_ESCAPE};
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(g.files, (std::vector<std::string>{"Bell.WAV", "chime.wav", "notes.txt"}));

  // Saving over an existing file asks first; No keeps the dialog open.
  g = HookLog{};
  ofn = Request("");
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLEHOOK;
  pb::headless::ScriptMessageBox("already exists", IDNO);
  pb::headless::ScriptMessageBox("already exists", IDYES);
  g.input = typed("chime") + std::vector<unsigned>{VK_RETURN, VK_RETURN};
  ofn.lpstrDefExt = "wav";
  EXPECT_TRUE(GetSaveFileName(&ofn));
  EXPECT_EQ(std::string(file), (folder / "chime.wav").string());
  EXPECT_EQ(pb::headless::MessageBoxes().size(), 3u) << "asked twice";

  OPENFILENAME small = ofn;
  small.lStructSize = 8;
  EXPECT_FALSE(GetOpenFileName(&small));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
}

}  // namespace
