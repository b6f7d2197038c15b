// The control classes (BUTTON, EDIT, STATIC, LISTBOX, COMBOBOX, SCROLLBAR)
// with their styles, messages and notifications; window scroll bars; the
// dialog manager; message boxes.
//
// Values follow the original platform, so that numbers a program quotes
// (static style 7 for a black frame, CB_GETDROPPEDCONTROLRECT...) mean the
// same here. The constants every window shares (WM_GETDLGCODE, DS_ styles,
// DWL_ offsets, MB_ flags, IDOK...) are in win/winuser.h.
//
// Notifications reach the parent as WM_COMMAND with
// wParam = MAKEWPARAM(control id, notification code) and lParam = the
// control's HWND; scroll bars send WM_HSCROLL / WM_VSCROLL with
// wParam = MAKEWPARAM(SB_ code, position) and lParam = the scroll bar.
#pragma once

#include "win/windef.h"
#include "win/winuser.h"

namespace plat::res {
struct DialogTemplate;
}

// Class names of the built-in controls and of dialogs.
#define WC_BUTTON "BUTTON"
#define WC_EDIT "EDIT"
#define WC_STATIC "STATIC"
#define WC_LISTBOX "LISTBOX"
#define WC_COMBOBOX "COMBOBOX"
#define WC_SCROLLBAR "SCROLLBAR"
#define WC_DIALOG "#32770"
// The drop-down list of a combo box: a top-level pop-up of its own.
#define WC_COMBOLBOX "ComboLBox"

// ---------------------------------------------------------------------------
// Buttons
#define BS_PUSHBUTTON 0x00L
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_3STATE 0x05L
#define BS_AUTO3STATE 0x06L
#define BS_GROUPBOX 0x07L
#define BS_USERBUTTON 0x08L
#define BS_AUTORADIOBUTTON 0x09L
#define BS_OWNERDRAW 0x0BL
#define BS_TYPEMASK 0x0FL
#define BS_LEFTTEXT 0x20L

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5

#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5

// ---------------------------------------------------------------------------
// Edits
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L

#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_SETRECT 0x00B3
#define EM_SETRECTNP 0x00B4
#define EM_SCROLL 0x00B5
#define EM_LINESCROLL 0x00B6
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
#define EM_GETLINE 0x00C4
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_LINEFROMCHAR 0x00C9
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_SETREADONLY 0x00CF
#define EM_GETPASSWORDCHAR 0x00D2
#define EM_GETLIMITTEXT 0x00D5

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

// ---------------------------------------------------------------------------
// Statics
#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L
#define SS_BLACKRECT 0x04L
#define SS_GRAYRECT 0x05L
#define SS_WHITERECT 0x06L
#define SS_BLACKFRAME 0x07L
#define SS_GRAYFRAME 0x08L
#define SS_WHITEFRAME 0x09L
#define SS_SIMPLE 0x0BL
#define SS_LEFTNOWORDWRAP 0x0CL
#define SS_TYPEMASK 0x1FL
#define SS_NOPREFIX 0x80L

#define STM_SETICON 0x0170
#define STM_GETICON 0x0171

// ---------------------------------------------------------------------------
// List boxes
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_MULTICOLUMN 0x0200L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_DIR 0x018D
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2

#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// LB_DIR / CB_DIR attributes: plain files always; DDL_DIRECTORY adds the
// subfolders as "[name]" and "[..]"; DDL_EXCLUSIVE lists only those.
#define DDL_READWRITE 0x0000
#define DDL_READONLY 0x0001
#define DDL_HIDDEN 0x0002
#define DDL_SYSTEM 0x0004
#define DDL_DIRECTORY 0x0010
#define DDL_ARCHIVE 0x0020
#define DDL_DRIVES 0x4000
#define DDL_EXCLUSIVE 0x8000

// ---------------------------------------------------------------------------
// Combo boxes
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L
#define CBS_DISABLENOSCROLL 0x0800L

#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_DIR 0x0145
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// ---------------------------------------------------------------------------
// Scroll bars: controls (SBS_) and the bars of WS_HSCROLL / WS_VSCROLL windows
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L
#define SBS_TOPALIGN 0x0002L
#define SBS_LEFTALIGN 0x0002L
#define SBS_BOTTOMALIGN 0x0004L
#define SBS_RIGHTALIGN 0x0004L
#define SBS_SIZEBOX 0x0008L

#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_ENABLE_ARROWS 0x00E4
#define SBM_SETRANGEREDRAW 0x00E6

// Which bar: of a window, or the scroll-bar control itself.
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3

// Scroll codes in WM_HSCROLL / WM_VSCROLL
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003

// Sets the range of a window's bar (SB_HORZ, SB_VERT) or of a scroll-bar
// control (SB_CTL). On a window, a range with min == max hides the bar
// (the WS_ style bit goes and the client area grows); another range shows
// it again. Returns FALSE for a window that is not ours.
BOOL SetScrollRange(HWND hwnd, int bar, int min_pos, int max_pos, BOOL redraw);
// Clamps pos into the range; returns the previous position.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL GetScrollRange(HWND hwnd, int bar, int* min_pos, int* max_pos);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

// ---------------------------------------------------------------------------
// The dialog manager
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
// High word of a DM_GETDEFID result when the dialog has a default button.
#define DC_HASDEFID 0x534B

// WM_GETDLGCODE results
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Shows above every other window; for message boxes.
#ifndef MB_TOPMOST
#define MB_TOPMOST 0x40000
#endif

// Modeless dialogs. `name` is MAKEINTRESOURCE(id) or "#id" of a template
// of `instance` (plat::res::FindDialog). The dialog procedure gets
// WM_INITDIALOG with `init_param`; the window is shown when the template
// has WS_VISIBLE. Null when the template or a control cannot be created.
HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc,
                       LPARAM init_param);
// The same from a template held by the caller (tests, built-in dialogs).
HWND CreateDialogIndirect(HINSTANCE instance, const plat::res::DialogTemplate* tmpl,
                          HWND parent, DLGPROC proc);
HWND CreateDialogIndirectParam(HINSTANCE instance, const plat::res::DialogTemplate* tmpl,
                               HWND parent, DLGPROC proc, LPARAM init_param);

// Modal dialogs: the owner (the top-level window of `parent`) is disabled
// while a nested message loop runs, which still dispatches timers and the
// other windows' messages. Returns the EndDialog result, or -1 when the
// dialog could not be created.
int DialogBox(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc);
int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc,
                   LPARAM init_param);
int DialogBoxIndirect(HINSTANCE instance, const plat::res::DialogTemplate* tmpl, HWND parent,
                      DLGPROC proc);
int DialogBoxIndirectParam(HINSTANCE instance, const plat::res::DialogTemplate* tmpl,
                           HWND parent, DLGPROC proc, LPARAM init_param);

// Ends a modal dialog with `result` (the loop leaves once the current
// message is done) and hides it. On a modeless dialog it only hides it.
BOOL EndDialog(HWND dlg, int result);

// The dialog class's window procedure: runs the DWL_DLGPROC first, then the
// default handling. A window of another class that wants to act as a dialog
// calls it for every message and has DLGWINDOWEXTRA extra bytes.
LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam);

// The dialog keyboard: Tab / Shift+Tab over WS_TABSTOP controls, arrow keys
// within a WS_GROUP group, Enter (the default button, else IDOK), Escape
// (IDCANCEL), Alt+mnemonic and, when the focus is not in an edit, the bare
// mnemonic. TRUE when `msg` was for the dialog and has been handled.
BOOL IsDialogMessage(HWND dlg, MSG* msg);

HWND GetDlgItem(HWND dlg, int id);
BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text);
int GetDlgItemText(HWND dlg, int id, LPSTR buffer, int size);
// `value` as decimal text, signed when `is_signed`.
BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed);
// The number in the control's text (leading and trailing blanks allowed,
// a '-' only when `is_signed`); 0 and *translated = FALSE when the text is
// not such a number or out of range.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL is_signed);
BOOL CheckDlgButton(HWND dlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND dlg, int id);
// Checks `check_id` and unchecks every other button with an id from first
// to last.
BOOL CheckRadioButton(HWND dlg, int first_id, int last_id, int check_id);
LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wparam, LPARAM lparam);
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous);
// Dialog units to pixels with the dialog's font.
BOOL MapDialogRect(HWND dlg, RECT* rect);

// ---------------------------------------------------------------------------
// Message boxes
// Asks the driver's script first (a headless test answers without a box);
// otherwise shows a modal box with `text` word-wrapped, the MB_ icon and
// buttons, and returns the id of the button pressed (IDOK, IDYES...). A
// null or empty caption shows "Error". 0 when the box cannot be made.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);

namespace plat::user {

// Registers BUTTON, EDIT, STATIC, LISTBOX, COMBOBOX, SCROLLBAR, the combo
// box's drop-down list and the dialog class "#32770"; later calls only
// check that they are still there. It runs when the library is loaded, so
// CreateWindow finds these classes from the start; the dialog manager calls
// it again before it creates a dialog.
void RegisterBuiltinControls();

}  // namespace plat::user
