// The control classes as a user and a program work them: combo boxes,
// edits, buttons, list boxes, scroll bars and statics.
#include "ui_test_util.h"

namespace {

using uitest::Dialog;
using uitest::Item;
using uitest::heard;
using uitest::CountCommand;

// Holds one modeless dialog per test. Make builds it, its recording procedure notes the
// notifications in heard(), and the helpers read the controls by id through dlg.
class Controls : public pb::test::HeadlessFixture {
 protected:
  void SetUp() override { heard() = uitest::Heard{}; }
  void TearDown() override {
    // dlg stays null in tests that create their own windows, and those destroy them themselves.
    // The dialog goes before the reset, while the window system still knows it.
    if (dlg && IsWindow(dlg)) DestroyWindow(dlg);
    plat::user::ResetForTests();
  }
  // Item positions and the dialog's size are in dialog units, not pixels. A second call would
  // replace dlg, and TearDown would then destroy only the newer dialog.
  HWND Make(std::vector<plat::res::DialogItem> items, int cx = 200, int cy = 140) {
    auto t = Dialog(std::move(items), cx, cy);
    dlg = CreateDialogIndirectParam(nullptr, &t, nullptr, uitest::RecordingProc, 0);
    // EXPECT rather than ASSERT, because gtest's fatal checks need a function that returns void.
    EXPECT_NE(dlg, nullptr);
    // Runs before the log is cleared, so that what creation and the first focus cause is dropped
    // and a test counts only its own actions.
    uitest::Pump(dlg);
    heard().commands.clear();  // what the first control's focus said
    return dlg;
  }
  std::string Text(int id) {
    char buf[512];
    GetDlgItemText(dlg, id, buf, sizeof buf);
    return buf;
  }
  // Reads the items in list order. CB_GETLBTEXT is given no buffer size, so item texts here must
  // stay below 128 bytes.
  std::vector<std::string> ComboItems(int id) {
    std::vector<std::string> out;
    int n = static_cast<int>(SendDlgItemMessage(dlg, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buf[128];
      SendDlgItemMessage(dlg, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
      out.push_back(buf);
    }
    return out;
  }
  HWND dlg = nullptr;
};

// CBS_SORT makes an index follow the sorted order, not the order of adding. CBS_DROPDOWNLIST
// leaves no field to type in, so a letter key can pick an item.
const DWORD kDropList = CBS_DROPDOWNLIST | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;

TEST_F(Controls, SortedComboBoxOrdersNamesWithoutRegardToCase) {
  Make({Item(1016, "COMBOBOX", "", kDropList, 10, 10, 142, 65)});
  for (const char* name : {"bob", "Alice", "carol", "alice", "Bob"})
    EXPECT_GE(SendDlgItemMessage(dlg, 1016, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name)), 0);
  // Names that differ only in case stay in the order they were added: "Alice" came before "alice",
  // but "bob" before "Bob".
  EXPECT_EQ(ComboItems(1016), (std::vector<std::string>{"Alice", "alice", "bob", "Bob", "carol"}));
  // A start of -1 searches from the first item. "CAROL" finds "carol" at index 4, since the exact
  // search ignores case too.
  EXPECT_EQ(SendDlgItemMessage(dlg, 1016, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>("CAROL")), 4);
  // The search starts after item 1, so it tries "bob", "Bob" and "carol" first, then goes on from
  // the top and stops at "Alice", index 0, before it gets to "alice".
  EXPECT_EQ(SendDlgItemMessage(dlg, 1016, CB_FINDSTRING, 1, reinterpret_cast<LPARAM>("al")), 0)
      << "a prefix search after item 1 wraps round";
  EXPECT_EQ(SendDlgItemMessage(dlg, 1016, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>("dave")), CB_ERR);
  EXPECT_EQ(SendDlgItemMessage(dlg, 1016, CB_GETCURSEL, 0, 0), CB_ERR);
  SendDlgItemMessage(dlg, 1016, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(Text(1016), "Alice");
  EXPECT_TRUE(heard().commands.empty()) << "CB_SETCURSEL does not notify";
}

TEST_F(Controls, ComboBoxKeepsItsFieldHeightAndReportsTheDroppedRect) {
  Make({Item(1017, "COMBOBOX", "", kDropList, 39, 38, 142, 65)});
  HWND combo = GetDlgItem(dlg, 1017);
  RECT wr, dropped;
  GetWindowRect(combo, &wr);
  SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_LT(wr.bottom - wr.top, 30) << "the window is the field only";
  EXPECT_EQ(dropped.top, wr.top);
  // The template's rectangle as edges: 39 to 181 across and 38 to 103 down. Its 65 units of height
  // must come back as the height of the dropped rectangle, not of the field.
  RECT units{39, 38, 39 + 142, 38 + 65};
  MapDialogRect(dlg, &units);
  EXPECT_EQ(dropped.bottom - dropped.top, units.bottom - units.top);
  // A size given from outside is the dropped height; the field stays.
  SetWindowPos(combo, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
  RECT wr2;
  GetWindowRect(combo, &wr2);
  SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(wr2.right - wr2.left, 300);
  EXPECT_EQ(wr2.bottom - wr2.top, wr.bottom - wr.top);
  EXPECT_EQ(dropped.bottom - dropped.top, 200);
}

TEST_F(Controls, ComboBoxSelectsByKeyAndByItsDroppedList) {
  Make({Item(1016, "COMBOBOX", "", kDropList, 10, 10, 142, 65)});
  HWND combo = GetDlgItem(dlg, 1016);
  // Sorted, these become Alice 0, Bob 1, Carol 2 and Dave 3; the indexes and names expected below
  // rest on that order.
  for (const char* name : {"Carol", "Alice", "Bob", "Dave"})
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SetFocus(combo);
  // Nothing is selected yet, so the first Down lands on item 0 and the second on Bob. 'D' then
  // jumps over Carol to Dave, which makes three selection changes in all.
  uitest::Key(dlg, VK_DOWN);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
  uitest::Key(dlg, VK_DOWN);
  EXPECT_EQ(Text(1016), "Bob");
  uitest::Key(dlg, 'D');
  EXPECT_EQ(Text(1016), "Dave") << "the first letter selects";
  EXPECT_EQ(CountCommand(1016, CBN_SELCHANGE), 3);

  heard().commands.clear();
  SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_EQ(CountCommand(1016, CBN_DROPDOWN), 1);
  ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  // The list is a pop-up of its own under the field; click its second item.
  HWND list = nullptr;
  // Looks for the list by what it is: visible, its own top-level window, and not the dialog.
  // Should several windows match, the last one is taken.
  for (const auto& info : pb::headless::Windows()) {
    HWND h = plat::user::WindowFromId(info.id);
    if (info.visible && uitest::TopOf(h) == h && h != dlg) list = h;
  }
  ASSERT_NE(list, nullptr);
  for (const auto& info : pb::headless::Windows()) {
    if (info.visible) {
      EXPECT_EQ(info.popup, plat::user::WindowFromId(info.id) == list) << "only the list is a pop-up";
    }
  }
  RECT lr, cr;
  GetWindowRect(list, &lr);
  GetWindowRect(combo, &cr);
  EXPECT_EQ(lr.top, cr.bottom);
  int item_h = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  // Aims at the middle of the second row: with rows 16 pixels high, y is 1 + 16 + 8 = 25. Index 1
  // is Bob, which differs from the selected Dave, so the click also counts as a change.
  uitest::ClickAt(list, 10, 1 + item_h + item_h / 2, dlg);
  EXPECT_EQ(Text(1016), "Bob");
  EXPECT_EQ(CountCommand(1016, CBN_SELCHANGE), 1);
  EXPECT_EQ(CountCommand(1016, CBN_CLOSEUP), 1);
  EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(IsWindowVisible(list));
}

TEST_F(Controls, EditNotifiesFocusAndChangesAndKeepsCharactersWhole) {
  Make({Item(103, "EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 80, 12),
        Item(1, "BUTTON", "OK", BS_PUSHBUTTON | WS_TABSTOP, 10, 30, 40, 14)});
  HWND edit = GetDlgItem(dlg, 103);
  // Moves the focus to the button first, so that giving it to the edit is a real change. The log
  // is cleared in between to drop what leaving the edit reported.
  SetFocus(GetDlgItem(dlg, 1));
  heard().commands.clear();
  SetFocus(edit);
  EXPECT_EQ(CountCommand(103, EN_SETFOCUS), 1);
  // Six bytes for three characters: one for n, two for é and three for €. Editing by single bytes
  // would show up in the checks below.
  uitest::Type(dlg, "n\xC3\xA9\xE2\x82\xAC");  // "né€"
  uitest::Key(dlg, '5');
  // The literal is split before the 5 because a hex escape takes in every hex digit that follows
  // it.
  EXPECT_EQ(Text(103), "n\xC3\xA9\xE2\x82\xAC" "5");
  // A lower bound, because the test does not fix how many changes one typed string reports. What
  // must hold is that each EN_CHANGE has its EN_UPDATE.
  EXPECT_GE(CountCommand(103, EN_CHANGE), 2);
  EXPECT_EQ(CountCommand(103, EN_CHANGE), CountCommand(103, EN_UPDATE));
  // The first Backspace takes the 5, the second all three bytes of the euro sign.
  uitest::Key(dlg, VK_BACK);
  uitest::Key(dlg, VK_BACK);
  EXPECT_EQ(Text(103), "n\xC3\xA9") << "Backspace removes whole characters";
  // Left must step over both bytes of é; Delete then removes both and leaves just the n.
  uitest::Key(dlg, VK_LEFT);
  uitest::Key(dlg, VK_DELETE);
  EXPECT_EQ(Text(103), "n");
  SetFocus(GetDlgItem(dlg, 1));
  EXPECT_EQ(CountCommand(103, EN_KILLFOCUS), 1);
}

TEST_F(Controls, EditStylesLimitWhatTheUserTypes) {
  Make({Item(1, "EDIT", "", WS_BORDER | ES_AUTOHSCROLL, 5, 5, 80, 12),
        Item(2, "EDIT", "fixed", WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, 5, 20, 80, 12),
        Item(3, "EDIT", "", WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL, 5, 35, 80, 12),
        Item(4, "EDIT", "", WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL, 5, 50, 80, 12),
        Item(5, "EDIT", "", WS_BORDER | ES_UPPERCASE | ES_AUTOHSCROLL, 5, 65, 80, 12),
        Item(6, "EDIT", "", WS_BORDER, 5, 80, 20, 12)});
  // The limit binds typing only from here on, so it has to be set before the loop reaches edit 1.
  SendDlgItemMessage(dlg, 1, EM_LIMITTEXT, 3, 0);
  struct Case {
    int id;
    const char* typed;
    const char* result;
  };
  const Case cases[] = {
      {1, "abcd", "abc"},     // the limit
      {2, "x", "fixed"},      // read-only
      {3, "1a2", "12"},       // digits only
      {4, "secret", "secret"},// the text stays, only the display hides it
      {5, "abC", "ABC"},
      {6, "wwwwwwwwwwwwwwwwww", nullptr},  // no auto-scroll: only what fits
  };
  for (const Case& c : cases) {
    SetFocus(GetDlgItem(dlg, c.id));
    uitest::Type(dlg, c.typed);
    // Edit 6 has no fixed result, since how many letters fit depends on the font. It is checked
    // after the loop by bounds: some letters, but fewer than were typed.
    if (c.result) {
      EXPECT_EQ(Text(c.id), c.result) << "edit " << c.id;
    }
  }
  // Only the "d" of "abcd" runs into the limit of 3, so there is one notification.
  EXPECT_EQ(CountCommand(1, EN_MAXTEXT), 1);
  std::string fitted = Text(6);
  EXPECT_FALSE(fitted.empty());
  EXPECT_LT(fitted.size(), 18u);
  EXPECT_EQ(SendDlgItemMessage(dlg, 4, EM_GETPASSWORDCHAR, 0, 0), '*');
  // EM_SETREADONLY turns it off again.
  SendDlgItemMessage(dlg, 2, EM_SETREADONLY, FALSE, 0);
  SetFocus(GetDlgItem(dlg, 2));
  // From 0 to -1 selects the whole text, so the typed letter replaces "fixed" instead of being
  // added to it.
  SendDlgItemMessage(dlg, 2, EM_SETSEL, 0, -1);
  uitest::Type(dlg, "y");
  EXPECT_EQ(Text(2), "y");
}

TEST_F(Controls, MultiLineEditTakesEnterWrapsAndScrolls) {
  // The default button is there to show where Enter went: had the dialog taken the key, IDOK would
  // have been clicked.
  Make({Item(7, "EDIT", "", WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, 5, 5, 60, 30),
        Item(IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 50, 40, 14)});
  HWND edit = GetDlgItem(dlg, 7);
  SetFocus(edit);
  uitest::Type(dlg, "one");
  uitest::Key(dlg, VK_RETURN);
  uitest::Type(dlg, "two");
  EXPECT_EQ(Text(7), "one\r\ntwo");
  EXPECT_EQ(CountCommand(IDOK, BN_CLICKED), 0) << "Enter is a new line here, not the default button";
  EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 2);
  // The second line starts at 5: three letters of "one" and the two characters of the line break.
  EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, 1, 0), 5);
  SetWindowText(edit, "a long line of words that cannot fit into the narrow field in one piece");
  LRESULT lines = SendMessage(edit, EM_GETLINECOUNT, 0, 0);
  EXPECT_GT(lines, 3) << "word wrap";
  // Position 1000 lies beyond the text, so the caret goes to its end. EM_SCROLLCARET then has to
  // bring the last line into view.
  SendMessage(edit, EM_SETSEL, 1000, 1000);
  SendMessage(edit, EM_SCROLLCARET, 0, 0);
  EXPECT_GT(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the caret's line is scrolled into view";
  // Asks for far more lines upwards than there are; scrolling stops at the first line.
  SendMessage(edit, EM_LINESCROLL, 0, -100);
  EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(Controls, MultiLineEditTextNeverRunsUnderItsScrollBar) {
  Make({Item(7, "EDIT", "", WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 5, 5, 120, 40)});
  HWND edit = GetDlgItem(dlg, 7);
  // Each line's text, measured in the edit's font, against the width the
  // edit gives its text (EM_GETRECT: beside the bar when there is one).
  auto widest_line_and_room = [&](const char* text) {
    SetWindowText(edit, text);
    RECT fr;
    // Read after the text is set, because the text decides whether the bar shows and so how wide
    // this rectangle is.
    SendMessage(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fr));
    HDC dc = GetDC(edit);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(edit, WM_GETFONT, 0, 0)));
    int widest = 0;
    // The texts passed in have no line breaks, so the offsets the edit reports for its wrapped
    // lines are also offsets into this copy.
    std::string all = text;
    LRESULT n = SendMessage(edit, EM_GETLINECOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      auto start = static_cast<size_t>(SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(i), 0));
      // EM_LINELENGTH takes a character position and answers for the line that holds it, so it
      // gets the line's start and not its number.
      auto len = static_cast<size_t>(SendMessage(edit, EM_LINELENGTH, start, 0));
      SIZE sz{0, 0};
      GetTextExtentPoint32(dc, all.c_str() + start, static_cast<int>(len), &sz);
      widest = std::max(widest, static_cast<int>(sz.cx));
    }
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    return std::pair{widest, static_cast<int>(fr.right - fr.left)};
  };
  // The short text needs no bar, so its room is the full width against which the later one is
  // compared.
  auto [short_w, whole] = widest_line_and_room("a few words");
  EXPECT_GT(short_w, 0);
  std::string long_text;
  // Forty times 16 characters make 640, far more than the field can show at once.
  for (int i = 0; i < 40; ++i) long_text += "words that wrap ";
  auto [long_w, beside_bar] = widest_line_and_room(long_text.c_str());
  EXPECT_LT(beside_bar, whole) << "a text longer than the field shows the bar and gives up its width";
  EXPECT_LE(long_w, beside_bar) << "a wrapped line is wider than the room beside the bar";
  // The 40 pixels of slack allow for wrapping between words: a line may end short of the bar by
  // the word that no longer fitted.
  EXPECT_GT(long_w, beside_bar - 40) << "lines are filled up to the bar";
}

TEST_F(Controls, MultiLineEditExpandsTabsToStopsEightAverageCharactersApart) {
  Make({Item(7, "EDIT", "", WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 5, 5, 150, 40)});
  HWND edit = GetDlgItem(dlg, 7);
  HDC dc = GetDC(edit);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(edit, WM_GETFONT, 0, 0)));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(edit, dc);
  // The distance of one tab stop in pixels: with an average width of 6, the first stop is at 48.
  const int stop = 8 * tm.tmAveCharWidth;
  RECT fr;
  SendMessage(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fr));
  // The first stop and a few letters after it must fit on one line, or the clicks below would not
  // hit the text after the tab.
  ASSERT_GT(fr.right - fr.left, stop + 4 * tm.tmAveCharWidth);
  // A click just past the first stop lands before the text after the tab,
  // however long the text before the tab is.
  struct Case { const char* text; DWORD before_z; };
  // The second number is the position of the first Z, the letters before the tab plus the tab
  // itself: "abc" and a tab give 4. The longest start, six letters, must still end before the
  // first stop.
  for (Case c : {Case{"a\tZZZZZZ", 2}, Case{"abc\tZZZZZZ", 4}, Case{"abcdef\tZZZZZZ", 7}}) {
    SetWindowText(edit, c.text);
    // One pixel past the stop falls in the left half of the first Z, so the caret goes before that
    // letter and not after it.
    uitest::ClickAt(edit, fr.left + stop + 1, fr.top + 2, dlg);
    DWORD start = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    EXPECT_EQ(start, c.before_z) << c.text;
  }
  // Tabs take room, so a line of them wraps where the same letters fit.
  SetWindowText(edit, "a\tb\tc\td\te\tf\tg\th");
  // Seven tabs put the "h" at the seventh stop, 7 * 8 = 56 average characters in, while a field of
  // 150 dialog units holds only about 37.
  EXPECT_GT(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 1);
  SetWindowText(edit, "abcdefgh");
  EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(Controls, ButtonsClickByMouseAndSpace) {
  Make({Item(123, "BUTTON", "&Ignore", BS_AUTOCHECKBOX | WS_TABSTOP, 5, 5, 100, 10),
        Item(124, "BUTTON", "Plain", BS_CHECKBOX | WS_TABSTOP, 5, 20, 100, 10),
        Item(104, "BUTTON", "Push", BS_PUSHBUTTON | WS_TABSTOP, 5, 35, 40, 14)});
  uitest::Click(GetDlgItem(dlg, 123), dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 123), 1u);
  uitest::Click(GetDlgItem(dlg, 123), dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 123), 0u);
  EXPECT_EQ(CountCommand(123, BN_CLICKED), 2);
  // A plain check box only tells; the program sets the mark.
  uitest::Click(GetDlgItem(dlg, 124), dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 124), 0u);
  EXPECT_EQ(CountCommand(124, BN_CLICKED), 1);
  // Space presses the focused push button; a press dragged off is no click.
  SetFocus(GetDlgItem(dlg, 104));
  uitest::Key(dlg, VK_SPACE);
  EXPECT_EQ(CountCommand(104, BN_CLICKED), 1);
  HWND push = GetDlgItem(dlg, 104);
  // The second point is 60 pixels down, below the bottom of a button 14 units high.
  POINT in = uitest::WindowPoint(push, 5, 5), out = uitest::WindowPoint(push, 5, 60);
  // Press and release are injected as two events because they need different points.
  plat::drv::Event e;
  e.window = uitest::IdOf(push);
  e.button = 1;
  e.type = plat::drv::EventType::MouseDown;
  e.x = in.x, e.y = in.y;
  pb::headless::Inject(e);
  uitest::Pump(dlg);  // the press takes the mouse before the release comes
  // The release still names the button as its window, though its point lies outside, as it does
  // for a window that has captured the mouse.
  e.type = plat::drv::EventType::MouseUp;
  e.x = out.x, e.y = out.y;
  pb::headless::Inject(e);
  uitest::Pump(dlg);
  // The one click is still that of the space bar; the dragged press added none.
  EXPECT_EQ(CountCommand(104, BN_CLICKED), 1);
  EXPECT_EQ(SendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  CheckDlgButton(dlg, 124, BST_CHECKED);
  EXPECT_EQ(SendDlgItemMessage(dlg, 124, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(Controls, ListBoxSortsFindsAndNotifies) {
  // LBS_STANDARD brings both LBS_SORT and LBS_NOTIFY. The second list has neither, so it keeps the
  // order of adding and sends no selection changes.
  Make({Item(1, "LISTBOX", "", LBS_STANDARD | WS_TABSTOP, 5, 5, 80, 40),
        Item(2, "LISTBOX", "", WS_BORDER | WS_TABSTOP, 90, 5, 80, 40)});
  HWND sorted = GetDlgItem(dlg, 1), plain = GetDlgItem(dlg, 2);
  for (const char* s : {"b.wav", "A.WAV", "c.wav"}) {
    SendMessage(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessage(plain, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  }
  char buf[64];
  SendMessage(sorted, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "A.WAV");
  SendMessage(plain, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "b.wav");
  EXPECT_EQ(SendMessage(sorted, LB_GETTEXTLEN, 2, 0), 5);
  EXPECT_EQ(SendMessage(sorted, LB_GETTEXT, 7, reinterpret_cast<LPARAM>(buf)), LB_ERR);
  // Finds by prefix without regard to case and selects as well: "C" picks "c.wav" at index 2. The
  // deletion below starts from that selection.
  EXPECT_EQ(SendMessage(sorted, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("C")), 2);
  // The value is tied to "b.wav", not to the index: once "A.WAV" is deleted it must be found at
  // index 0.
  SendMessage(sorted, LB_SETITEMDATA, 1, 77);
  EXPECT_EQ(SendMessage(sorted, LB_GETITEMDATA, 1, 0), 77);
  // Deleting before the selection keeps the same item selected.
  SendMessage(sorted, LB_DELETESTRING, 0, 0);
  EXPECT_EQ(SendMessage(sorted, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessage(sorted, LB_GETITEMDATA, 0, 0), 77);
  EXPECT_TRUE(heard().commands.empty()) << "program changes do not notify";

  // Keys and clicks notify with LBS_NOTIFY only.
  SetFocus(sorted);
  uitest::Key(dlg, VK_UP);
  EXPECT_EQ(SendMessage(sorted, LB_GETCURSEL, 0, 0), 0);
  RECT ir;
  SendMessage(sorted, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&ir));
  uitest::ClickAt(sorted, ir.left + 3, (ir.top + ir.bottom) / 2, dlg);
  EXPECT_EQ(SendMessage(sorted, LB_GETCURSEL, 0, 0), 1);
  // One from the Up key, which went from 1 to 0, and one from the click that went back to 1.
  EXPECT_EQ(CountCommand(1, LBN_SELCHANGE), 2);
  SetFocus(plain);
  uitest::Key(dlg, VK_DOWN);
  EXPECT_EQ(SendMessage(plain, LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(CountCommand(2, LBN_SELCHANGE), 0);
}

TEST_F(Controls, ListBoxScrollsToKeepTheSelectionInView) {
  Make({Item(1, "LISTBOX", "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 5, 5, 80, 30)});
  HWND list = GetDlgItem(dlg, 1);
  for (int i = 0; i < 20; ++i) {
    std::string s = "item " + std::to_string(100 + i);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  }
  SetFocus(list);
  uitest::Key(dlg, VK_END);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 19);
  // The list is only 30 units high, so with item 19 in view the top row must have moved well down.
  EXPECT_GT(SendMessage(list, LB_GETTOPINDEX, 0, 0), 10);
  uitest::Key(dlg, VK_HOME);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
  // Its own bar: a click on the down arrow scrolls one line.
  RECT rc;
  GetClientRect(list, &rc);
  // This list's bar lies inside its client area, so a point 5 pixels in from the lower right
  // corner hits the arrow.
  uitest::ClickAt(list, rc.right - 5, rc.bottom - 5, dlg);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1);
}

// Notes the scroll messages a parent gets. The log is static because a window procedure has no
// object, so all windows of the class share it and a test clears it before each check.
struct ScrollLog {
  static std::vector<std::pair<UINT, int>> codes;  // (message, SB_ code)
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_VSCROLL || m == WM_HSCROLL) codes.push_back({m, LOWORD(w)});
    // The message is passed on without a new position being set, which lets the test see that a
    // bar does not move its own thumb.
    return DefWindowProc(h, m, w, l);
  }
};
std::vector<std::pair<UINT, int>> ScrollLog::codes;

TEST_F(Controls, ScrollBarsTellTheirParentAndKeepTheirRange) {
  WNDCLASS wc{};
  wc.lpfnWndProc = ScrollLog::Proc;
  wc.lpszClassName = "ScrollParent";
  RegisterClass(&wc);
  HWND top = CreateWindow("ScrollParent", "scroll", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                          nullptr, nullptr, nullptr);
  HWND bar = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 16, 120, top,
                          reinterpret_cast<HMENU>(9), nullptr, nullptr);
  ASSERT_NE(bar, nullptr);
  SetScrollRange(bar, SB_CTL, 0, 10, TRUE);
  // SetScrollPos returns the position before the call, still 0 here, and not the clamped one.
  EXPECT_EQ(SetScrollPos(bar, SB_CTL, 25, TRUE), 0);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10) << "clamped into the range";
  // At 5 of 10 the thumb stands half-way, which leaves free track above it for the second click.
  SetScrollPos(bar, SB_CTL, 5, TRUE);
  ScrollLog::codes.clear();
  uitest::ClickAt(bar, 8, 115, nullptr);  // the down arrow
  uitest::ClickAt(bar, 8, 30, nullptr);   // the track above the thumb
  // Each click makes two messages: the action at the press and SB_ENDSCROLL when it is over.
  std::vector<std::pair<UINT, int>> want = {{WM_VSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_ENDSCROLL},
                                            {WM_VSCROLL, SB_PAGEUP}, {WM_VSCROLL, SB_ENDSCROLL}};
  EXPECT_EQ(ScrollLog::codes, want);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5) << "the parent moves the thumb, not the bar";

  // A window's own bar: an empty range hides it.
  HWND win = CreateWindow("ScrollParent", "view", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, 0, 300, 200,
                          nullptr, nullptr, nullptr, nullptr);
  SetScrollRange(win, SB_VERT, 0, 50, TRUE);
  SetScrollPos(win, SB_VERT, 20, TRUE);
  int lo = -1, hi = -1;
  GetScrollRange(win, SB_VERT, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 50);
  EXPECT_EQ(GetScrollPos(win, SB_VERT), 20);
  // A click on the bar's lower arrow, drawn by the frame, scrolls a line.
  RECT wr, cr;
  GetWindowRect(win, &wr);
  GetClientRect(win, &cr);
  // The client area ends where the bar begins, so 8 pixels right of this corner and 8 up is inside
  // the lower arrow. Taking off the window's origin turns the screen point into one within the
  // window.
  POINT corner{cr.right, cr.bottom};
  ClientToScreen(win, &corner);
  ScrollLog::codes.clear();
  pb::headless::Click(plat::user::IdFromWindow(win), corner.x - wr.left + 8, corner.y - wr.top - 8);
  uitest::Pump(nullptr);
  want = {{WM_VSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_ENDSCROLL}};
  EXPECT_EQ(ScrollLog::codes, want);
  SetScrollRange(win, SB_VERT, 0, 0, TRUE);
  EXPECT_EQ(GetWindowLong(win, GWL_STYLE) & WS_VSCROLL, 0);
  DestroyWindow(win);
  DestroyWindow(top);
}

// Parents may colour statics; frames draw in their own colours.
struct Colours {
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // Only the static with id 3 gets the colour; the others fall through to the default answer, so
    // a red frame or rectangle would be a fault of the control.
    if (m == WM_CTLCOLORSTATIC && GetDlgCtrlID(reinterpret_cast<HWND>(l)) == 3) {
      // Made at the first message and kept for later ones, since the static still paints with the
      // brush after this procedure has returned.
      static HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
      SetBkColor(reinterpret_cast<HDC>(w), RGB(255, 0, 0));
      return reinterpret_cast<LRESULT>(red);
    }
    return DefWindowProc(h, m, w, l);
  }
};

TEST_F(Controls, StaticFramesAndParentColours) {
  WNDCLASS wc{};
  wc.lpfnWndProc = Colours::Proc;
  wc.lpszClassName = "ColourParent";
  // This grey fills the parent and is what must show through the hollow frames.
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  RegisterClass(&wc);
  HWND top = CreateWindow("ColourParent", "colours", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                          nullptr, nullptr);
  // Each static is 40 wide and the x values are 50 apart, so 10 pixels of the parent stay between
  // neighbours.
  auto make = [&](int id, DWORD style, int x) {
    return CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | style, x, 10, 40, 30, top,
                        reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  };
  make(1, SS_WHITEFRAME, 10);
  make(2, SS_BLACKFRAME, 60);
  make(3, SS_LEFT, 110);
  make(4, SS_GRAYRECT, 160);
  // Painting has to be done before the pixels are read, or the picture would not yet show the
  // controls.
  plat::user::UpdateAllWindows();
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(pb::headless::Pixels(plat::user::IdFromWindow(top), &px, &w, &h));
  POINT origin = uitest::WindowPoint(top, 0, 0);
  // The pixels cover the whole window in rows of w, so the client origin is added first; the mask
  // drops the top byte. With origin 0,0 and w 200, the point 10,10 is entry 2010.
  auto at = [&](int x, int y) { return px[static_cast<size_t>((y + origin.y) * w + x + origin.x)] & 0xFFFFFF; };
  // The points at 10,10 and 60,20 lie on the left edges of the two frames; the other three are the
  // centres of the first, third and fourth statics.
  EXPECT_EQ(at(10, 10), 0xFFFFFFu) << "white frame";
  EXPECT_EQ(at(30, 25), 0xC0C0C0u) << "inside the frame the dialog grey shows";
  EXPECT_EQ(at(60, 20), 0x000000u) << "black frame";
  EXPECT_EQ(at(130, 25), 0xFF0000u) << "the parent's brush";
  EXPECT_EQ(at(180, 25), 0x808080u) << "grey rectangle";
  DestroyWindow(top);
}

}  // namespace
