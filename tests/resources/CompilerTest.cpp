// The resource compiler: what each statement turns into, the escapes of
// strings, the preprocessor, and errors with the line they belong to.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "RcError.h"
#include "ScriptParser.h"
#include "win/winuser.h"

namespace fs = std::filesystem;
using plat::res::ResourceSet;

namespace {

// Gives each test its own scratch folder, so scripts and headers written by one test cannot be
// seen by another. A test puts headers there with write(), then calls compile() to inspect the
// resulting ResourceSet, or error_of() to get the failure as text. SetUp must have filled m_dir
// before the helpers run, since they all build their paths from it.
class RcCompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/pbrc-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::string write(const std::string& name, const std::string& text) {
    std::string path = m_dir + "/" + name;
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete on disk when the path is returned. A file of the same name is overwritten.
    std::ofstream(path) << text;
    return path;
  }
  // Every script goes to the same t.rc, so in a loop over cases each compile replaces the script
  // before it. Passing m_dir as the include folder lets a script name a header made with write()
  // without a path.
  ResourceSet compile(const std::string& script) {
    return pb::rc::compile_script(write("t.rc", script), {m_dir});
  }
  // The error's "file:line: message" with the folder taken off.
  std::string error_of(const std::string& script) {
    try {
      compile(script);
    } catch (const pb::rc::RcError& e) {
      std::string f = e.formatted();
      // The search repeats because a message can hold a second location, such as the "first at"
      // part of a duplicate. The extra 1 removes the slash, so m_dir + "/t.rc:5: ..." becomes
      // "t.rc:5: ...". Each pass shortens the string, so the loop ends.
      for (size_t at; (at = f.find(m_dir + "/")) != std::string::npos;) f.erase(at, m_dir.size() + 1);
      return f;
    }
    // This text matches none of the expected messages, so a script that compiles when it should
    // fail shows up as a mismatch.
    return "no error";
  }

  // Holds no trailing slash; users of the path add it themselves.
  std::string m_dir;
};

std::string dialog_with(const std::string& control) {
  return "1 DIALOG 0, 0, 100, 50\nBEGIN\n  " + control + "\nEND\n";
}

// ---------------------------------------------------------------------

struct ControlCase {
  const char* line;
  const char* class_name;
  // For an ICON statement this is the image's number written as text, so image 2 is expected as
  // "#2".
  const char* text;
  DWORD style;  // without WS_CHILD | WS_VISIBLE, which every visible control has
  bool visible;
};

// Checks how a statement's built-in style combines with the styles written after it. Most are
// added, while NOT takes a bit away: PUSHBUTTON starts with WS_TABSTOP, and NOT WS_TABSTOP leaves
// 0x00. A generic CONTROL starts with no extra bits, so 0x42 stays 0x42. Known class names come
// out in upper case whatever the script's spelling, but "MyClass" is kept as written.
TEST_F(RcCompilerTest, ControlStatementsGiveClassTextAndStyle) {
  const DWORD kEdit = 0x0000 | WS_BORDER | WS_TABSTOP;  // ES_LEFT
  const ControlCase cases[] = {
      {"LTEXT \"&Name\", 5, 1, 2, 30, 8", "STATIC", "&Name", 0x00 | WS_GROUP, true},
      {"CTEXT \"c\", -1, 1, 2, 30, 8, SS_NOPREFIX", "STATIC", "c", 0x01 | WS_GROUP | 0x80, true},
      {"RTEXT \"r\", -1, 1, 2, 30, 8", "STATIC", "r", 0x02 | WS_GROUP, true},
      {"PUSHBUTTON \"\", 104, 1, 2, 11, 9", "BUTTON", "", 0x00 | WS_TABSTOP, true},
      {"PUSHBUTTON \"p\", 3, 1, 2, 11, 9, NOT WS_TABSTOP", "BUTTON", "p", 0x00, true},
      {"DEFPUSHBUTTON \"&OK\", IDOK, 1, 2, 40, 14", "BUTTON", "&OK", 0x01 | WS_TABSTOP, true},
      {"AUTOCHECKBOX \"a\", 4, 1, 2, 40, 10", "BUTTON", "a", 0x03 | WS_TABSTOP, true},
      {"CHECKBOX \"a\", 4, 1, 2, 40, 10", "BUTTON", "a", 0x02 | WS_TABSTOP, true},
      {"AUTORADIOBUTTON \"r\", 4, 1, 2, 40, 10, WS_GROUP | WS_TABSTOP", "BUTTON", "r", 0x09 | WS_GROUP | WS_TABSTOP,
       true},
      {"RADIOBUTTON \"r\", 4, 1, 2, 40, 10", "BUTTON", "r", 0x04, true},
      {"GROUPBOX \"g\", -1, 1, 2, 40, 10", "BUTTON", "g", 0x07, true},
      {"EDITTEXT 101, 1, 2, 40, 12", "EDIT", "", kEdit, true},
      {"EDITTEXT 101, 1, 2, 40, 12, ES_READONLY | ES_AUTOHSCROLL", "EDIT", "", kEdit | 0x0800 | 0x0080, true},
      {"LISTBOX 7, 1, 2, 40, 40, LBS_SORT | WS_VSCROLL", "LISTBOX", "", 0x0001 | WS_BORDER | 0x0002 | WS_VSCROLL, true},
      {"COMBOBOX 7, 1, 2, 40, 40", "COMBOBOX", "", 0x0001 | WS_TABSTOP, true},
      // The kind of a combo box is a number: CBS_DROPDOWN (2) must not merge
      // with the default CBS_SIMPLE (1) into CBS_DROPDOWNLIST (3).
      {"COMBOBOX 7, 1, 2, 40, 40, CBS_DROPDOWN", "COMBOBOX", "", 0x0002 | WS_TABSTOP, true},
      {"COMBOBOX 7, 1, 2, 40, 40, CBS_DROPDOWNLIST | CBS_SORT", "COMBOBOX", "", 0x0003 | 0x0100 | WS_TABSTOP, true},
      {"SCROLLBAR 8, 1, 2, 40, 8, SBS_VERT", "SCROLLBAR", "", 0x0001, true},
      {"ICON 2, -1, 10, 10", "STATIC", "#2", 0x03, true},
      {"CONTROL \"\", 112, \"Static\", SS_WHITEFRAME, 1, 2, 40, 10", "STATIC", "", 0x09, true},
      {"CONTROL \"t\", 9, button, BS_AUTOCHECKBOX | WS_TABSTOP, 1, 2, 40, 10", "BUTTON", "t", 0x03 | WS_TABSTOP,
       true},
      {"CONTROL \"x\", 9, \"MyClass\", 0x42, 1, 2, 40, 10", "MyClass", "x", 0x42, true},
      {"LTEXT \"Msg ID\", 111, 141, 0, 32, 8, NOT WS_VISIBLE", "STATIC", "Msg ID", WS_GROUP, false},
      {"CONTROL \"\", 113, \"Static\", SS_BLACKFRAME | NOT WS_VISIBLE, 1, 2, 5, 4", "STATIC", "", 0x07, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ResourceSet set = compile(dialog_with(c.line));
    // The size checks use ASSERT because the next lines index the vectors. A failure here leaves
    // the whole test, so the remaining cases are not tried.
    ASSERT_EQ(set.dialogs.size(), 1u);
    ASSERT_EQ(set.dialogs[0].items.size(), 1u);
    const auto& item = set.dialogs[0].items[0];
    EXPECT_EQ(item.class_name, c.class_name);
    EXPECT_EQ(item.text, c.text);
    // WS_CHILD is expected even for a hidden control; NOT WS_VISIBLE removes just the visible bit.
    // The hidden LTEXT therefore gives WS_GROUP | WS_CHILD.
    DWORD expected = c.style | WS_CHILD | (c.visible ? WS_VISIBLE : 0);
    EXPECT_EQ(item.style, expected) << std::hex << "got 0x" << item.style << " expected 0x" << expected;
  }
}

// The second control is passed inside the same string, which puts two items in one dialog and also
// checks that they keep script order. In the ICON statement the 2 is the image and the -1 is the
// id; its size is given here, unlike in the style table.
TEST_F(RcCompilerTest, ControlPositionAndIdComeFromTheStatement) {
  ResourceSet set = compile(dialog_with("EDITTEXT 5051, 80, 15, 23, 12, ES_AUTOHSCROLL, WS_EX_TRANSPARENT\n"
                                        "  ICON 2, -1, 10, 12, 20, 22"));
  const auto& e = set.dialogs[0].items[0];
  EXPECT_EQ(e.id, 5051);
  EXPECT_EQ(e.x, 80);
  EXPECT_EQ(e.y, 15);
  EXPECT_EQ(e.cx, 23);
  EXPECT_EQ(e.cy, 12);
  EXPECT_EQ(e.ex_style, static_cast<DWORD>(WS_EX_TRANSPARENT));
  const auto& i = set.dialogs[0].items[1];
  EXPECT_EQ(i.id, -1);
  EXPECT_EQ(i.cx, 20);
  EXPECT_EQ(i.cy, 22);
}

// Three dialogs cover the range: one with no options, one with the options between the header and
// BEGIN, and a DIALOGEX with a fifth header number, extra FONT values and braces in place of BEGIN
// and END.
TEST_F(RcCompilerTest, DialogHeaderOptions) {
  ResourceSet set = compile(
      "1 DIALOG 33, 23, 160, 67\n"
      "BEGIN\nEND\n"
      "2 DIALOG DISCARDABLE 10, 20, 30, 40\n"
      "STYLE WS_POPUP | WS_VISIBLE\n"
      "CAPTION \"You Have Mail\"\n"
      "FONT 6, \"MS Sans Serif\"\n"
      "MENU 7\n"
      "CLASS \"PbClass\"\n"
      "BEGIN\nEND\n"
      "3 DIALOGEX 0, 0, 10, 10, 99\n"
      "STYLE DS_MODALFRAME | WS_POPUP\n"
      "EXSTYLE WS_EX_TOPMOST\n"
      "FONT 8, \"MS Sans Serif\", 400, 0, 1\n"
      "{\n}\n");
  ASSERT_EQ(set.dialogs.size(), 3u);
  // No STYLE: a pop-up with a border and a system menu.
  EXPECT_EQ(set.dialogs[0].style, static_cast<DWORD>(WS_POPUP | WS_BORDER | WS_SYSMENU));
  EXPECT_EQ(set.dialogs[0].x, 33);
  EXPECT_EQ(set.dialogs[0].cy, 67);
  const auto& d = set.dialogs[1];
  // CAPTION adds the caption bar and FONT the flag that says so.
  EXPECT_EQ(d.style, static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT));
  EXPECT_EQ(d.caption, "You Have Mail");
  EXPECT_EQ(d.font_name, "MS Sans Serif");
  EXPECT_EQ(d.point_size, 6);
  // A menu given by number is stored as text with a leading '#', the same form an ICON control
  // uses for its image.
  EXPECT_EQ(d.menu, "#7");
  EXPECT_EQ(d.class_name, "PbClass");
  // There is no CAPTION here, so WS_CAPTION must not appear, while FONT still adds DS_SETFONT.
  EXPECT_EQ(set.dialogs[2].style, static_cast<DWORD>(DS_MODALFRAME | WS_POPUP | DS_SETFONT));
  EXPECT_EQ(set.dialogs[2].ex_style, static_cast<DWORD>(WS_EX_TOPMOST));
  EXPECT_EQ(set.dialogs[2].point_size, 8);
}

TEST_F(RcCompilerTest, StringEscapesAndQuotes) {
  struct Case {
    const char* literal;
    // A std::string and not a char pointer, because the "\0" case expects one NUL character, which
    // a C string would read as empty.
    std::string value;
  } cases[] = {
      {R"("Exiting.\nNow")", "Exiting.\nNow"},
      {R"("a\tb")", "a\tb"},
      {R"("say \"hi\"")", "say \"hi\""},
      {R"("say ""hi""")", "say \"hi\""},
      {R"("back\\slash")", "back\\slash"},
      {R"("\101\102C")", "ABC"},
      {R"("\0")", std::string(1, '\0')},
      {R"("\x41\x4a")", "AJ"},
      {R"("50% \a")", "50% \a"},
      {R"("one " "two")", "one two"},
      {R"("caf\303\251 café")", "caf\xc3\xa9 caf\xc3\xa9"},
      {R"("")", ""},
  };
  // The literals are raw strings, so the backslashes reach the resource compiler untouched. In
  // \101\102C, octal 101 is 65 and 102 is 66, which gives "ABC". The two spellings of é, as octal
  // bytes and as UTF-8 text, must yield the same two bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    // The comma after the id is optional: this table has one, while other tests here write the id
    // and string with just a blank between.
    ResourceSet set = compile(std::string("STRINGTABLE\nBEGIN\n  7, ") + c.literal + "\nEND\n");
    ASSERT_EQ(set.strings.size(), 1u);
    EXPECT_EQ(set.strings[0].id, 7);
    EXPECT_EQ(set.strings[0].text, c.value);
  }
}

TEST_F(RcCompilerTest, SharedHeaderGivesTheIds) {
  // A header the C++ code also includes: guards, declarations, a comment
  // that mentions #define, and an expression in a definition.
  write("ids.h",
        "#ifndef IDS_H\n"
        "#define IDS_H\n"
        "/* Not a definition:\n"
        "#define IDD_MAIN 1\n"
        "*/\n"
        "#define IDD_MAIN 109\n"
        "#define IDC_BASE 1000\n"
        "#define IDC_NAME (IDC_BASE + 26)\n"
        "struct Unused { int x; };\n"
        "int helper(void);\n"
        "#ifdef NOT_DEFINED\n"
        "#define IDC_NAME 5\n"
        "#else\n"
        "#define IDC_OTHER 7\n"
        "#endif\n"
        "#endif\n");
  // The header is included twice on purpose: on the second pass IDS_H is already defined, so its
  // contents are skipped.
  ResourceSet set = compile(
      "#include \"ids.h\"\n"
      "#include \"ids.h\"\n"
      "IDD_MAIN DIALOG 0, 0, 10, 10\n"
      "BEGIN\n"
      "  LTEXT \"x\", IDC_NAME, 0, 0, 1, 1\n"
      "  LTEXT \"y\", IDC_OTHER, 0, 0, 1, 1\n"
      "END\n");
  ASSERT_EQ(set.dialogs.size(), 1u);
  EXPECT_EQ(set.dialogs[0].id, 109);
  // IDC_NAME expands through IDC_BASE: 1000 + 26 = 1026.
  EXPECT_EQ(set.dialogs[0].items[0].id, 1026);
  EXPECT_EQ(set.dialogs[0].items[1].id, 7);
}

TEST_F(RcCompilerTest, ScriptsWithCrLfLineEndsRead) {
  write("ids.h", "#ifndef IDS_H\r\n#define IDS_H\r\n#define IDS_A 5\r\n#endif\r\n");
  ResourceSet set = compile("#include \"ids.h\"\r\nSTRINGTABLE\r\nBEGIN\r\n  IDS_A \"a\"\r\nEND\r\n");
  ASSERT_EQ(set.strings.size(), 1u);
  EXPECT_EQ(set.strings[0].id, 5);
  EXPECT_EQ(set.strings[0].text, "a");
  EXPECT_EQ(error_of("\r\n\r\nSTRINGTABLE\r\nBEGIN\r\n 1 \"a\"\r\n 1 \"b\"\r\nEND\r\n").substr(0, 6), "t.rc:6");
}

TEST_F(RcCompilerTest, MenuItemsAndOptions) {
  ResourceSet set = compile(
      "2 MENU\n"
      "BEGIN\n"
      "  POPUP \"&Options\"\n"
      "  BEGIN\n"
      "    MENUITEM \"&Setup...\", 32775\n"
      "    MENUITEM SEPARATOR\n"
      "    MENUITEM \"&Always on Top\", 32782, CHECKED, GRAYED\n"
      "    MENUITEM \"&Beep\", 32780 INACTIVE\n"
      "    POPUP \"More\"\n"
      "    BEGIN\n"
      "      MENUITEM \"Deep\", 5, MENUBREAK\n"
      "    END\n"
      "  END\n"
      "  MENUITEM \"&Help\", 9, HELP\n"
      "END\n");
  ASSERT_EQ(set.menus.size(), 1u);
  const auto& top = set.menus[0].items;
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].text, "&Options");
  EXPECT_EQ(top[0].flags, static_cast<UINT>(MF_POPUP));
  // The separator and the nested popup count as one child each; "Deep" belongs to the nested popup
  // and is not counted here.
  ASSERT_EQ(top[0].children.size(), 5u);
  EXPECT_EQ(top[0].children[0].id, 32775);
  EXPECT_EQ(top[0].children[0].flags, 0u);
  EXPECT_EQ(top[0].children[1].flags, static_cast<UINT>(MF_SEPARATOR));
  EXPECT_EQ(top[0].children[2].flags, static_cast<UINT>(MF_CHECKED | MF_GRAYED));
  // INACTIVE maps to MF_DISABLED, and the script leaves out the comma before it to show that
  // options may also follow a blank.
  EXPECT_EQ(top[0].children[3].flags, static_cast<UINT>(MF_DISABLED));
  EXPECT_EQ(top[0].children[4].flags, static_cast<UINT>(MF_POPUP));
  EXPECT_EQ(top[0].children[4].children[0].flags, static_cast<UINT>(MF_MENUBREAK));
  EXPECT_EQ(top[1].flags, static_cast<UINT>(MF_HELP));
  EXPECT_EQ(top[1].id, 9);
}

// VIRTKEY decides how a quoted letter is read. With it, "n" becomes the key code 'N'; without it,
// "a" stays 'a'. A caret gives the letter's place in the alphabet regardless of case, so "^C" is 3
// and "^z" is 26. A bare number is taken as the key itself: 65 is 'A'.
TEST_F(RcCompilerTest, AcceleratorForms) {
  struct Case {
    const char* line;
    BYTE flags;
    WORD key;
  } cases[] = {
      {"\"N\", 57600, VIRTKEY, CONTROL", FVIRTKEY | FCONTROL, 'N'},
      {"\"n\", 57600, VIRTKEY, CONTROL", FVIRTKEY | FCONTROL, 'N'},
      {"\"^C\", 57600", 0, 3},
      {"\"^z\", 57600", 0, 26},
      {"\"a\", 57600", 0, 'a'},
      {"\"a\", 57600, ASCII, ALT", FALT, 'a'},
      {"VK_F6, 57681, VIRTKEY, SHIFT", FVIRTKEY | FSHIFT, VK_F6},
      {"VK_BACK, 57643, VIRTKEY, ALT, NOINVERT", FVIRTKEY | FALT | FNOINVERT, VK_BACK},
      {"65, 1, VIRTKEY", FVIRTKEY, 'A'},
      {"'x', 1", 0, 'x'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ResourceSet set = compile(std::string("3 ACCELERATORS\nBEGIN\n  ") + c.line + "\nEND\n");
    ASSERT_EQ(set.accelerators.size(), 1u);
    ASSERT_EQ(set.accelerators[0].entries.size(), 1u);
    const auto& a = set.accelerators[0].entries[0];
    EXPECT_EQ(a.flags, c.flags);
    EXPECT_EQ(a.key, c.key);
  }
}

TEST_F(RcCompilerTest, IconPixelsArePremultipliedArgb) {
  ResourceSet set = compile(
      "2 ICON_PIXELS 3, 2\n"
      "BEGIN\n"
      "  COLOR \".\", TRANSPARENT\n"
      "  COLOR \"r\", 0xFF0000\n"
      "  COLOR \"h\", 0xFFFFFF, 128\n"
      "  \"r.h\"\n"
      "  \"hr.\"\n"
      "END\n");
  ASSERT_EQ(set.icons.size(), 1u);
  const auto& i = set.icons[0];
  EXPECT_EQ(i.width, 3);
  EXPECT_EQ(i.height, 2);
  const uint32_t half_white = 0x80808080u;  // alpha 128, channels scaled by 128/255
  // Pixels run left to right, top row first. "r.h" gives opaque red, 0 and half white; "hr." gives
  // half white, red and 0. A COLOR with no alpha is fully opaque, hence the ff at the top of the
  // red value.
  std::vector<uint32_t> expected = {0xffff0000u, 0, half_white, half_white, 0xffff0000u, 0};
  EXPECT_EQ(i.pixels, expected);
}

// The line reported is where the mistake can be pinned down. An unclosed comment or #if is
// reported where it opens, a duplicate at its second definition, and a missing pixel row at the
// END that closes the block too early.
TEST_F(RcCompilerTest, ErrorsNameTheirLine) {
  struct Case {
    // Owns its text because dialog_with() returns a temporary string; a char pointer into it would
    // dangle once the table is built.
    std::string script;
    const char* error;  // "t.rc:line: start of message"
  } cases[] = {
      {dialog_with("LTEXT \"x\", -1, 1, 2, 3, 4, WS_NOSUCH"), "t.rc:3: unknown name WS_NOSUCH"},
      {dialog_with("LTEXT \"x\" -1, 1, 2, 3, 4"), "t.rc:3: expected ','"},
      {dialog_with("WIDGET 1, 2, 3, 4"), "t.rc:3: expected a control statement"},
      {dialog_with("LTEXT \"x, -1, 1, 2, 3, 4"), "t.rc:3: string without closing quote"},
      {"STRINGTABLE\nBEGIN\n 1 \"a\\qb\"\nEND\n", "t.rc:3: unknown escape \\q"},
      {"STRINGTABLE\nBEGIN\n 1 \"a\"\n\n 1 \"b\"\nEND\n", "t.rc:5: string 1 defined twice (first at "},
      {"1 DIALOG 0,0,1,1\nBEGIN\nEND\n1 DIALOG 0,0,1,1\nBEGIN\nEND\n", "t.rc:4: dialog 1 defined twice"},
      {"IDD_NOWHERE DIALOG 0, 0, 1, 1\nBEGIN\nEND\n", "t.rc:1: expected a resource id"},
      {"1 BITMAP \"x.bmp\"\n", "t.rc:1: unknown resource type BITMAP"},
      {"1 ICON \"bell.ico\"\n", "t.rc:1: icon files are not read"},
      {"1 ACCELERATORS\nBEGIN\n  \"N\", 5, SHIFT\nEND\n", "t.rc:3: SHIFT and CONTROL need VIRTKEY"},
      {"1 ACCELERATORS\nBEGIN\n  \"^C\", 5, VIRTKEY\nEND\n", "t.rc:3: \"^C\" with VIRTKEY"},
      {"1 ACCELERATORS\nBEGIN\n  \"NO\", 5\nEND\n", "t.rc:3: an accelerator key is one character"},
      {"1 MENU\nBEGIN\n  MENUITEM \"a\", 5, BOLD\nEND\n", "t.rc:3: expected a menu option"},
      {"1 ICON_PIXELS 2, 2\nBEGIN\n COLOR \"k\", 0\n \"kk\"\n \"k\"\nEND\n", "t.rc:5: row 2 has 1 pixels, expected 2"},
      {"1 ICON_PIXELS 2, 1\nBEGIN\n COLOR \"k\", 0\n \"kx\"\nEND\n", "t.rc:4: colour key \"x\" is not in the palette"},
      {"1 ICON_PIXELS 1, 2\nBEGIN\n COLOR \"k\", 0\n \"k\"\nEND\n", "t.rc:5: icon 1 has 1 rows, expected 2"},
      {"1 ICON_PIXELS 1, 1\nBEGIN\n COLOR \"k\", 0x1000000\nEND\n", "t.rc:3: a colour is 0xRRGGBB"},
      {"#define A 1\n#define A 2\n", "t.rc:2: A redefined with another value (first defined at "},
      {"#define F(x) x\n", "t.rc:1: function-like macro F is not supported"},
      {"#ifdef X\n1 DIALOG 0,0,1,1\n", "t.rc:1: #if without #endif"},
      {"#endif\n", "t.rc:1: #endif without #if"},
      {"#include \"missing.h\"\n", "t.rc:1: cannot find included file missing.h"},
      {"/* open\n\n", "t.rc:1: comment without end"},
      {"1 DIALOG 0, 0, 1, 1\nBEGIN\n", "t.rc:2: expected a control statement or END, found the end of the script"},
      {"\n\n1 DIALOG 0, 0, 1, 1 / 0\n", "t.rc:3: division by zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::string got = error_of(c.script);
    // rfind with position 0 can match just at the start, so this is a prefix test. It lets the
    // table leave out the rest of a message, such as the location after "first at ".
    EXPECT_EQ(got.rfind(c.error, 0), 0u) << "got: " << got;
  }
}

TEST_F(RcCompilerTest, ErrorInAnIncludedHeaderNamesTheHeader) {
  write("bad.h", "#define OK_ID 1\n\n#define BAD(x) x\n");
  EXPECT_EQ(error_of("#include \"bad.h\"\n"), "bad.h:3: function-like macro BAD is not supported");
}

// ---------------------------------------------------------------------
// The compiler program itself, as the build runs it.

struct PbrcRun {
  // The program's exit code, or -1 if it did not exit normally, for example when a signal ended
  // it.
  int status;
  std::string err;
};

// Runs the compiler through the shell and collects what it writes to stderr. The arguments are
// inserted as they are, so callers must quote their paths. The process id in the file name keeps
// test processes running at the same time from sharing one error file.
PbrcRun run_pbrc(const std::string& args) {
  std::string err_file = fs::temp_directory_path() / ("pbrc-err-" + std::to_string(getpid()));
  std::string cmd = std::string("'") + PB_PBRC + "' " + args + " 2>'" + err_file + "'";
  int rc = std::system(cmd.c_str());
  std::ifstream in(err_file);
  std::stringstream ss;
  ss << in.rdbuf();
  fs::remove(err_file);
  // std::system returns a wait status and not the exit code, so it has to be decoded first.
  return PbrcRun{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ss.str()};
}

TEST_F(RcCompilerTest, ProgramFailsWithFileLineAndLeavesNoOutput) {
  std::string bad = write("bad.rc", "STRINGTABLE\nBEGIN\n  1 \"unterminated\nEND\n");
  std::string out = m_dir + "/out.cpp";
  std::ofstream(out) << "stale";  // an old output must not survive a failed run
  PbrcRun r = run_pbrc("-o '" + out + "' '" + bad + "'");
  EXPECT_EQ(r.status, 1);
  // The program prints the script path as it was given, so the full path is expected here, unlike
  // in error_of(), which strips the folder.
  EXPECT_EQ(r.err, bad + ":3: string without closing quote\n");
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(RcCompilerTest, ProgramWritesSourceAndDependencies) {
  write("ids.h", "#define IDS_TITLE 57344\n");
  std::string rc = write("good.rc", "#include \"ids.h\"\nSTRINGTABLE\nBEGIN\n IDS_TITLE \"Postbell\"\nEND\n");
  std::string out = m_dir + "/out.cpp", dep = m_dir + "/out.d";
  PbrcRun r = run_pbrc("-I '" + m_dir + "' -o '" + out + "' -d '" + dep + "' '" + rc + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  std::stringstream cpp, deps;
  // The temporary ifstream lives until the end of the statement, long enough for its whole buffer
  // to be copied.
  cpp << std::ifstream(out).rdbuf();
  deps << std::ifstream(dep).rdbuf();
  // Searching for fragments leaves the rest of the generated source free to change. The id shows
  // that IDS_TITLE was resolved through the included header.
  EXPECT_NE(cpp.str().find("StringEntry{.id = 57344, .text = \"Postbell\"}"), std::string::npos);
  EXPECT_NE(cpp.str().find("RegisterModuleResources"), std::string::npos);
  // The dependency file is compared exactly: a make rule with the output as target, then the
  // script, then the header under its include folder.
  EXPECT_EQ(deps.str(), out + ": " + rc + " " + m_dir + "/ids.h\n");
}

}  // namespace
