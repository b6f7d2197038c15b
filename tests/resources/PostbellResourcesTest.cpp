// The program's resource script as the program and the framework rely on
// it: every resource is there, every command has its prompt, controls lie
// inside their dialogs, and both pop-up layouts carry the same controls.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "res/restypes.h"
#include "resources/resource.h"
#include "win/winuser.h"

namespace {

using namespace plat::res;

// Compares the program's compiled resources with what its code expects, reading the structures
// that the plat::res finders return for the executable and creating no window. The expected ids
// are listed by hand, so a new dialog or string is checked only once it is added to its list; menu
// commands are gathered from the menus themselves. Only the icon test leaves something behind,
// enlarged pictures in the render folder.
const int kDialogs[] = {IDD_ABOUT,          IDD_LOGIN,       IDD_UNINSTALL, IDD_TIME_INTERVAL, IDD_SETUP,
                        IDD_POPUP_SETTINGS, IDD_POPUP_SMALL, IDD_POPUP,     IDD_CONFIG,        IDD_READ_HEADER};

TEST(PostbellResourcesTest, EveryResourceTheProgramLoadsIsThere) {
  // EXPECT rather than ASSERT, so that one run names every missing id.
  for (int id : kDialogs) EXPECT_NE(FindDialog(nullptr, id), nullptr) << "dialog " << id;
  // One id names four resources of a frame, told apart by type: menu, accelerators, icon and
  // template string.
  for (int id : {IDR_MAINFRAME, IDR_READTYPE}) {
    EXPECT_NE(FindMenu(nullptr, id), nullptr) << "menu " << id;
    EXPECT_NE(FindAccelerators(nullptr, id), nullptr) << "accelerators " << id;
    EXPECT_NE(FindIcon(nullptr, id), nullptr) << "icon " << id;
    EXPECT_NE(FindString(nullptr, id), nullptr) << "template string " << id;
  }
  const int strings[] = {IDS_WAVE_FILTER,     IDS_PRODUCT_NAME,      IDS_VERSION_TEXT,   IDS_LOGON_FAILED,
                         IDS_CONFIRM_EXIT,    IDS_VIEW_LINE1,        IDS_VIEW_LINE2,     IDS_UNREAD,
                         IDS_PROGRAM_MOVED,   IDS_SECONDS_LIMIT,     IDS_TIME_CAPTION,   IDS_MAIL_FOR,
                         IDS_ONE_FILE_ATTACHED, IDS_FILES_ATTACHED,  IDS_POPCOUNT_RANGE, IDS_SETUP_DONE,
                         IDS_UNINSTALL_CAPTION, IDS_UNINSTALL_DONE,  IDS_LOCATE_MAIL,    IDS_COULD_NOT_RUN,
                         IDS_SAVE_ICON_POS,   IDS_AUTO_ICON_POS,     IDS_HIDE_ICON,      IDS_RUN_MAIL,
                         IDS_SEND_MAIL,       IDS_CLOSE_ALL_POPUPS,  IDS_MSG_FROM,       IDS_RECEIPT_PENDING,
                         IDS_DLL_MISSING,     IDS_ASK_MAIL32,        IDS_WAIT_LONGER,    AFX_IDS_APP_TITLE,
                         AFX_IDS_IDLEMESSAGE, ID_INDICATOR_CAPS,     ID_INDICATOR_NUM,   ID_INDICATOR_SCRL};
  for (int id : strings) EXPECT_NE(FindString(nullptr, id), nullptr) << "string " << id;
}

TEST(PostbellResourcesTest, TitleIsTheMainWindowClassName) {
  // Other copies find the running one by this exact text.
  const StringEntry* title = FindString(nullptr, AFX_IDS_APP_TITLE);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, "Postbell");
}

TEST(PostbellResourcesTest, TemplateStringsHaveSevenFields) {
  for (int id : {IDR_MAINFRAME, IDR_READTYPE}) {
    const StringEntry* s = FindString(nullptr, id);
    ASSERT_NE(s, nullptr);
    // Newlines separate the fields, so seven fields have six of them, and an empty field still
    // counts.
    EXPECT_EQ(std::count(s->text.begin(), s->text.end(), '\n'), 6) << "template string " << id;
  }
  // Eighteen characters are two times "Postbell" with its newline, 2 * (8 + 1), the first two
  // fields.
  EXPECT_EQ(FindString(nullptr, IDR_READTYPE)->text.substr(0, 18), "Postbell\nPostbell\n");
}

// Walks submenus to any depth. A popup entry only opens its children and a separator does nothing,
// so neither adds an id; the set merges commands that stand in several menus.
void collect_commands(const std::vector<MenuItem>& items, std::set<int>* out) {
  for (const auto& m : items) {
    if (m.flags & MF_POPUP) {
      collect_commands(m.children, out);
    } else if (!(m.flags & MF_SEPARATOR)) {
      out->insert(m.id);
    }
  }
}

TEST(PostbellResourcesTest, EveryCommandHasAStatusBarPrompt) {
  // These seven are checked whether or not one of the two menus contains them.
  std::set<int> commands = {ID_SHOW_HIDE,         IDM_SAVE_ICON_POS, IDM_AUTO_ICON_POS, IDM_CLOSE_ALL_POPUPS,
                            IDM_HIDE_ICON,        IDM_RUN_MAIL,      IDM_SEND_MAIL};
  for (int menu : {IDR_MAINFRAME, IDR_READTYPE}) collect_commands(FindMenu(nullptr, menu)->items, &commands);
  // Guards against a walk that finds nothing: with seven ids given above, at least 14 others must
  // come from the menus.
  EXPECT_GT(commands.size(), 20u);
  for (int id : commands) {
    const StringEntry* s = FindString(nullptr, id);
    if (s == nullptr) {
      ADD_FAILURE() << "command " << id << " has no prompt";
      continue;
    }
    // The prompt is the part before the first newline. Without a newline find gives npos and
    // substr takes the whole text; a text that starts with a newline has an empty prompt and
    // fails.
    std::string prompt = s->text.substr(0, s->text.find('\n'));
    EXPECT_FALSE(prompt.empty()) << "command " << id;
  }
}

// Positions and sizes are all in dialog units here, so they compare directly without a font or a
// window. A control may touch the right or bottom edge, as x + cx equal to the dialog's cx still
// passes.
TEST(PostbellResourcesTest, ControlsLieInsideTheirDialogsWithDistinctIds) {
  for (int id : kDialogs) {
    const DialogTemplate* d = FindDialog(nullptr, id);
    ASSERT_NE(d, nullptr);
    SCOPED_TRACE(testing::Message() << "dialog " << id);
    EXPECT_FALSE(d->font_name.empty());
    EXPECT_TRUE(d->style & DS_SETFONT);
    std::set<int> ids;
    for (const auto& item : d->items) {
      EXPECT_GE(item.x, 0) << "control " << item.id;
      EXPECT_GE(item.y, 0) << "control " << item.id;
      EXPECT_LE(item.x + item.cx, d->cx) << "control " << item.id;
      // A combo box's height includes its dropped-down list, which may
      // hang below the dialog.
      if (item.class_name != "COMBOBOX") {
        EXPECT_LE(item.y + item.cy, d->cy) << "control " << item.id;
      }
      EXPECT_TRUE(item.style & WS_CHILD) << "control " << item.id;
      // The id -1 marks controls that nobody looks up by id, so it may occur many times. For other
      // ids insert reports a repeat through second, and GetDlgItem could reach only one of the
      // two.
      if (item.id != -1) {
        EXPECT_TRUE(ids.insert(item.id).second) << "control id " << item.id << " twice";
      }
    }
  }
}

// The dialog must exist, as the result of FindDialog is used unchecked. Controls with id -1 are
// left out.
std::set<int> control_ids(int dialog) {
  std::set<int> ids;
  for (const auto& item : FindDialog(nullptr, dialog)->items) {
    if (item.id != -1) ids.insert(item.id);
  }
  return ids;
}

TEST(PostbellResourcesTest, BothPopupLayoutsHaveThePopupsControls) {
  // The pop-up attaches to these by id whichever layout it was made from.
  const int needed[] = {IDC_POP_READ_LABEL,    IDC_POP_KEY,          IDC_POP_ATTACH_FRAME, IDC_POP_ATTACH_TEXT,
                        IDC_POP_RECEIPT_FRAME, IDC_POP_RECEIPT_TEXT, IDC_POP_DELETE_LABEL, IDC_POP_NO,
                        IDC_POP_DELETE,        IDC_POP_WAIT,         IDC_POP_MAIL,         IDC_POP_REMIND,
                        IDC_POP_READ,          IDC_POP_FROM,         IDC_POP_SUBJECT,      IDC_POP_REMIND_MINUTES};
  for (int dialog : {IDD_POPUP, IDD_POPUP_SMALL}) {
    std::set<int> ids = control_ids(dialog);
    // Only the listed ids are required; a layout may have further controls of its own.
    for (int id : needed) EXPECT_TRUE(ids.count(id)) << "dialog " << dialog << " lacks control " << id;
  }
}

TEST(PostbellResourcesTest, NewAndOpenKeysInBothTables) {
  for (int table : {IDR_MAINFRAME, IDR_READTYPE}) {
    const AcceleratorTable* t = FindAccelerators(nullptr, table);
    ASSERT_NE(t, nullptr);
    // The virtual-key code of a letter is its capital's character code, hence 'N' and 'O'. The
    // flags must match exactly, so an entry that also asks for Shift does not count.
    for (auto [key, cmd] : {std::pair<WORD, WORD>{'N', ID_FILE_NEW}, {'O', ID_FILE_OPEN}}) {
      bool found = std::any_of(t->entries.begin(), t->entries.end(), [&](const Accelerator& a) {
        return a.key == key && a.cmd == cmd && a.flags == (FVIRTKEY | FCONTROL);
      });
      EXPECT_TRUE(found) << "table " << table << " lacks Ctrl+" << static_cast<char>(key);
    }
  }
}

// An eight-times enlargement over the desktop's teal, for people to look
// at: tests/renders/icon_<id>.png in the build folder.
void write_icon_png(const IconImage& icon) {
  std::filesystem::create_directories(PB_RENDER_DIR);
  const int scale = 8;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, icon.width * scale, icon.height * scale);
  cairo_t* cr = cairo_create(out);
  cairo_set_source_rgb(cr, 0, 0.5, 0.5);
  cairo_paint(cr);
  // Cairo wants a writable pointer and does not copy the data, so this copy has to live until src
  // is destroyed below.
  std::vector<uint32_t> pixels = icon.pixels;
  cairo_surface_t* src = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                             CAIRO_FORMAT_ARGB32, icon.width, icon.height,
                                                             icon.width * 4);
  // The scale must be set before the source, because cairo fixes a source's placement by the
  // transformation in force when it is set. A 32-pixel icon then fills 256 pixels.
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, src, 0, 0);
  // Nearest keeps each icon pixel a hard-edged square instead of blurring it.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string path = std::string(PB_RENDER_DIR) + "/icon_" + std::to_string(icon.id) + ".png";
  EXPECT_EQ(cairo_surface_write_to_png(out, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(src);
  cairo_surface_destroy(out);
}

TEST(PostbellResourcesTest, IconsAreDrawnOnATransparentGround) {
  for (int id : {IDR_MAINFRAME, IDR_READTYPE}) {
    const IconImage* icon = FindIcon(nullptr, id);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
    ASSERT_EQ(icon->pixels.size(), 32u * 32u);
    // The top byte is alpha, so 0xff there means fully opaque whatever the colour.
    auto opaque = std::count_if(icon->pixels.begin(), icon->pixels.end(), [](uint32_t p) { return p >> 24 == 0xff; });
    // Clear means the whole value is 0, colour included. Cairo's ARGB32 is premultiplied, where a
    // transparent pixel has no colour left.
    auto clear = std::count(icon->pixels.begin(), icon->pixels.end(), 0u);
    EXPECT_GT(opaque, 200) << "icon " << id;
    EXPECT_GT(clear, 100) << "icon " << id;
    EXPECT_EQ(icon->pixels[0], 0u) << "icon " << id << " corner";
    write_icon_png(*icon);
  }
}

}  // namespace
