// The framework's own resource and command ids. Programs use these numbers
// in their menus, accelerator tables and string tables (57344 is the
// application title, 57665 Exit, 59393 the status bar...), so they keep
// the values the original framework gave them. The framework never
// includes a program's resource header; the program's ids stay below
// 0xE000.
#pragma once

// Strings the framework loads from the program's string table.
#define AFX_IDS_APP_TITLE 0xE000     // 57344: the application title
#define AFX_IDS_IDLEMESSAGE 0xE001   // 57345: the status-bar text when no menu is open ("Ready")
#define AFX_IDS_HELPMODEMESSAGE 0xE002

// Commands of the File menu.
#define ID_FILE_NEW 0xE100    // 57600
#define ID_FILE_OPEN 0xE101   // 57601
#define ID_FILE_CLOSE 0xE102  // 57602
#define ID_FILE_SAVE 0xE103   // 57603
#define ID_FILE_SAVE_AS 0xE104

// Commands of the Edit menu (accelerator tables name them).
#define ID_EDIT_CLEAR 0xE120
#define ID_EDIT_COPY 0xE122   // 57634
#define ID_EDIT_CUT 0xE123    // 57635
#define ID_EDIT_PASTE 0xE125  // 57637
#define ID_EDIT_UNDO 0xE12B   // 57643

// Window and pane commands.
#define ID_NEXT_PANE 0xE150   // 57680
#define ID_PREV_PANE 0xE151   // 57681

// Application commands.
#define ID_APP_ABOUT 0xE140   // 57664
#define ID_APP_EXIT 0xE141    // 57665
#define ID_HELP_INDEX 0xE142  // 57666
#define ID_HELP_USING 0xE143
#define ID_HELP 0xE146

// Help contexts: a dialog's topic is HID_BASE_RESOURCE + its template's
// number.
#define HID_BASE_RESOURCE 0x00020000UL

// Status-bar panes: a separator is the stretching message pane; the
// indicators show their string-table text while the key is toggled on.
#define ID_SEPARATOR 0
#define ID_INDICATOR_EXT 0xE700
#define ID_INDICATOR_CAPS 0xE701  // 59137 "CAP"
#define ID_INDICATOR_NUM 0xE702   // 59138 "NUM"
#define ID_INDICATOR_SCRL 0xE703  // 59139 "SCRL"
#define ID_INDICATOR_OVR 0xE704
#define ID_INDICATOR_REC 0xE705

// Child window ids inside a frame. The status bar's id is also the View
// menu's "Status Bar" toggle command.
#define AFX_IDW_STATUS_BAR 0xE801  // 59393
#define ID_VIEW_STATUS_BAR AFX_IDW_STATUS_BAR
#define AFX_IDW_PANE_FIRST 0xE900  // 59648: the frame's view
