// The common file dialog: GetOpenFileName and GetSaveFileName, built from
// our own controls (a file-name edit, the file list, the folder list, the
// filter combo box, OK and Cancel).
//
// Filters are pairs of texts, each ended by a zero, the whole list ended by
// a second zero: "Wave Files(*.WAV)\0*.WAV\0\0". A pattern may hold several
// wildcards separated by ';'. Matching is case-insensitive.
//
// With OFN_ENABLEHOOK, lpfnHook sees every message of the dialog before the
// dialog's own handling (a non-zero result means "handled"), including
// WM_INITDIALOG with lParam = the OPENFILENAME, and WM_COMMAND with
// LBN_SELCHANGE of lst1. After each selection change of lst1 or lst2 the
// hook also gets WM_COMMDLG_LBSELCHANGED (wParam = the list box id,
// lParam = MAKELPARAM(index, CD_LBSELCHANGE)), which a framework turns into
// its selection-change notification. While the dialog runs, the current
// directory is the folder it lists.
#pragma once

#include "win/windef.h"
#include "win/winuser.h"

typedef UINT(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAME {
  DWORD lStructSize;        // sizeof(OPENFILENAME)
  HWND hwndOwner;           // disabled while the dialog runs; may be null
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;       // pairs (description, pattern); null: every file
  LPSTR lpstrCustomFilter;  // not used
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;       // 1-based pair to start with (0 counts as 1); the one chosen on return
  LPSTR lpstrFile;          // in: initial name or pattern; out: the full path
  DWORD nMaxFile;           // size of lpstrFile in bytes
  LPSTR lpstrFileTitle;     // out: the file name without its folder (may be null)
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;   // folder to list first; null: the current directory
  LPCSTR lpstrTitle;        // caption; null: "Open" (or "Save As")
  DWORD Flags;              // OFN_
  WORD nFileOffset;         // out: offset of the file name in lpstrFile
  WORD nFileExtension;      // out: offset of the extension (after the '.'), 0 for none
  LPCSTR lpstrDefExt;       // added when the typed name has no extension ("WAV" or "*.WAV")
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;   // with OFN_ENABLEHOOK
  LPCSTR lpTemplateName;    // not used: the dialog is always our own
};
typedef OPENFILENAME* LPOPENFILENAME;

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000

// Control ids of the file dialog.
#define stc1 0x0440  // the folder path under "&Directories:"
#define stc2 0x0441
#define stc3 0x0442
#define stc4 0x0443
#define lst1 0x0460  // files
#define lst2 0x0461  // folders
#define cmb1 0x0470  // filter
#define cmb2 0x0471  // drives
#define edt1 0x0480  // file name
#define chx1 0x0410  // read only
#define psh15 0x040E
#define pshHelp psh15

// Selection-change codes in WM_COMMDLG_LBSELCHANGED.
#define CD_LBSELNOITEMS (-1)
#define CD_LBSELCHANGE 0
#define CD_LBSELSUB 1
#define CD_LBSELADD 2

// The selection-change message a hook gets (see above). Its number is in
// the range the original platform hands out for registered messages.
#define LBSELCHSTRING "commdlg_LBSelChangedNotify"
#define WM_COMMDLG_LBSELCHANGED 0xC101

// CommDlgExtendedError codes.
#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_BUFFERTOOSMALL 0x3003
#define FNERR_INVALIDFILENAME 0x3002

// TRUE when the user chose a file with OK; FALSE on Cancel or an error
// (CommDlgExtendedError tells which; 0 for Cancel).
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);
DWORD CommDlgExtendedError();
