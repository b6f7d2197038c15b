// Resource ids, shared by the program's code and postbell.rc.
//
// The framework's ids come from its own header; the framework finds its
// strings and commands by those numbers. The program's ids stay below
// 0xE000.
#pragma once

// --- framework ids ---------------------------------------------------
// The framework's own ids (AFX_IDS_APP_TITLE, AFX_IDS_IDLEMESSAGE,
// ID_FILE_NEW, ID_APP_EXIT, ID_INDICATOR_CAPS, ID_VIEW_STATUS_BAR ...).
#include "framework/afxres.h"

// Status-bar prompts of the system commands: string AFX_IDS_SCFIRST +
// (SC_xxx - 0xF000) / 16.
#ifndef AFX_IDS_SCSIZE
#define AFX_IDS_SCSIZE 0xEF00
#endif
#ifndef AFX_IDS_SCMOVE
// By the formula above, SC_MOVE is 0xF010, and 0x10 / 16 = 1 gives 0xEF01. The guard around each
// of these lets a definition from the framework's header win.
#define AFX_IDS_SCMOVE 0xEF01
#endif
#ifndef AFX_IDS_SCMINIMIZE
#define AFX_IDS_SCMINIMIZE 0xEF02
#endif
#ifndef AFX_IDS_SCMAXIMIZE
#define AFX_IDS_SCMAXIMIZE 0xEF03
#endif
#ifndef AFX_IDS_SCNEXTWINDOW
#define AFX_IDS_SCNEXTWINDOW 0xEF04
#endif
#ifndef AFX_IDS_SCPREVWINDOW
#define AFX_IDS_SCPREVWINDOW 0xEF05
#endif
#ifndef AFX_IDS_SCCLOSE
#define AFX_IDS_SCCLOSE 0xEF06
#endif
#ifndef AFX_IDS_SCRESTORE
// The numbers jump here because the system commands do: SC_RESTORE is 0xF120, so the offset is
// 0x12.
#define AFX_IDS_SCRESTORE 0xEF12
#endif
#ifndef AFX_IDS_SCTASKLIST
#define AFX_IDS_SCTASKLIST 0xEF13
#endif

// --- document templates: menu, accelerators, template string, icon ----
#define IDR_MAINFRAME 2
// One number names the menu, accelerators, template string and icon together, so 2 and 3 are taken
// in the string table as well and the plain strings start at 4.
#define IDR_READTYPE 3

// --- strings -----------------------------------------------------------
#define IDS_WAVE_FILTER 4
#define IDS_PRODUCT_NAME 8
#define IDS_VERSION_TEXT 9
#define IDS_LOGON_FAILED 65
#define IDS_CONFIRM_EXIT 66
#define IDS_VIEW_LINE1 68
#define IDS_VIEW_LINE2 69
#define IDS_UNREAD 72
#define IDS_PROGRAM_MOVED 73
#define IDS_SECONDS_LIMIT 74
#define IDS_TIME_CAPTION 75
#define IDS_MAIL_FOR 76
#define IDS_ONE_FILE_ATTACHED 77
#define IDS_FILES_ATTACHED 78
#define IDS_POPCOUNT_RANGE 81
#define IDS_SETUP_DONE 82
#define IDS_UNINSTALL_CAPTION 83
#define IDS_UNINSTALL_DONE 84
#define IDS_LOCATE_MAIL 85
#define IDS_COULD_NOT_RUN 86
#define IDS_SAVE_ICON_POS 87
#define IDS_AUTO_ICON_POS 88
#define IDS_HIDE_ICON 89
#define IDS_RUN_MAIL 90
#define IDS_SEND_MAIL 91
#define IDS_CLOSE_ALL_POPUPS 92
#define IDS_MSG_FROM 93
#define IDS_RECEIPT_PENDING 96
#define IDS_DLL_MISSING 99
#define IDS_ASK_MAIL32 101
#define IDS_WAIT_LONGER 154
#define IDS_REPLY_CUT 156
#define IDS_SETTINGS_NOT_WRITTEN 170
#define IDS_INTERVAL_RANGE 171
#define IDS_DAYTIME_FORM 172
#define IDS_PROFILE_TOO_LONG 173
#define IDS_MAILINI_NOT_WRITTEN 174

// --- commands ----------------------------------------------------------
#define IDM_HELP_INDEX 32772
// These menu commands start at 0x8000 (32774 is 0x8006), the range the framework leaves to a
// program's own commands. A new one must stay below 0xE000, where the framework's ids begin.
#define ID_OPTIONS_CONFIGURATION 32774
#define ID_OPTIONS_SETUP 32775
#define ID_OPTIONS_ALERT_TIME 32776
#define ID_OPTIONS_LOGIN 32777
#define ID_OPTIONS_SOUND_FILE 32778
#define ID_OPTIONS_POPUP 32779
#define ID_OPTIONS_BEEP 32780
#define ID_OPTIONS_POPUP_DETAILS 32781
#define ID_OPTIONS_ALWAYS_ON_TOP 32782
// 4080 is 0x0FF0. Its low four bits are clear and it lies below 0xF000, as a system-menu command
// needs: Windows uses those bits itself in WM_SYSCOMMAND, and its own commands start at 0xF000.
#define IDM_ABOUT 4080
#define ID_SHOW_HIDE 153
#define ID_CHECK_NOW 800

// Read window.
#define ID_READ_RUN_MAIL 32784
#define ID_READ_REPLY_SENDER 32785
#define ID_READ_REPLY_ALL 32786
// The eight scroll commands run without a gap from 32788 to 32795. 32787, just before them, has no
// name here.
#define ID_SCROLL_PAGE_UP 32788
#define ID_SCROLL_PAGE_DOWN 32789
#define ID_SCROLL_LINE_UP 32790
#define ID_SCROLL_LINE_DOWN 32791
#define ID_SCROLL_LEFT 32792
#define ID_SCROLL_RIGHT 32793
#define ID_SCROLL_TOP 32794
#define ID_SCROLL_BOTTOM 32795

// System-menu commands of the main window (also posted as WM_COMMAND).
#define IDM_SAVE_ICON_POS 881
// 881 to 886 are 0x371 to 0x376 and differ only in their low four bits. A WM_SYSCOMMAND handler
// must compare them before masking with 0xFFF0, which turns all six into 0x370.
#define IDM_AUTO_ICON_POS 882
#define IDM_CLOSE_ALL_POPUPS 883
#define IDM_HIDE_ICON 884
#define IDM_RUN_MAIL 885
#define IDM_SEND_MAIL 886
#define IDM_SYS_SEPARATOR 999

// --- dialog templates --------------------------------------------------
#define IDD_ABOUT 100
// Template numbers and control numbers are separate sets, so 102 can be both this dialog and a
// control inside another one.
#define IDD_LOGIN 102
#define IDD_UNINSTALL 103
#define IDD_TIME_INTERVAL 104
#define IDD_SETUP 105
#define IDD_POPUP_SETTINGS 107
#define IDD_POPUP_SMALL 108
#define IDD_POPUP 109
#define IDD_CONFIG 110
#define IDD_READ_HEADER 115

// About (100).
#define IDC_ABOUT_PRODUCT 117
#define IDC_ABOUT_VERSION 118

// New-mail pop-up, both layouts (108 small, 109 large).
#define IDC_POP_FROM 101
// A control id has to be unique only within its own dialog. Several numbers here return in other
// dialogs, such as 102 and 104 in the read window's header form, so an id means nothing without
// its dialog's window.
#define IDC_POP_SUBJECT 102
#define IDC_POP_REMIND_MINUTES 103
#define IDC_POP_NO 104
#define IDC_POP_REMIND 105
#define IDC_POP_MAIL 106
#define IDC_POP_WAIT 107
#define IDC_POP_DELETE 108
#define IDC_POP_ATTACH_TEXT 109
#define IDC_POP_RECEIPT_TEXT 110
#define IDC_POP_KEY 111
#define IDC_POP_ATTACH_FRAME 112
#define IDC_POP_RECEIPT_FRAME 113
#define IDC_POP_READ 114
#define IDC_POP_READ_LABEL 120
#define IDC_POP_DELETE_LABEL 122
#define IDC_POP_FROM_LABEL 1026
#define IDC_POP_ACTION_GROUP 1027

// Configuration (110). The radio buttons carry the pop-up's button ids.
#define IDC_CFG_IGNORE_STARTUP 123
#define IDC_CFG_HIDE 130
#define IDC_CFG_QUIET_ON_TOP 114
#define IDC_CFG_CHIME_ONCE 132
#define IDC_CFG_ALLOW_DELETES 134
#define IDC_CFG_CONFIRM_EXITS 133
#define IDC_CFG_NO_FOCUS 1028
#define IDC_CFG_MAIL_EXIT 1004
// 104 to 107 match IDC_POP_NO, IDC_POP_REMIND, IDC_POP_MAIL and IDC_POP_WAIT in that order.
// Renumber a button in one dialog and its partner here has to follow.
#define IDC_CFG_DEFAULT_NO 104
#define IDC_CFG_DEFAULT_REMIND 105
#define IDC_CFG_DEFAULT_MAIL 106
#define IDC_CFG_DEFAULT_WAIT 107
#define IDC_CFG_USE_TRAY 1003

// Time interval (104).
#define IDC_TIME_VALUE 5051
#define IDC_TIME_MINUTES 128
#define IDC_TIME_SECONDS 129

// Network access (102).
#define IDC_LOGIN_SELF_CHECK 1010
#define IDC_LOGIN_PGM_CHECK 1011
#define IDC_LOGIN_WORKDAY_ONLY 1017
#define IDC_LOGIN_WEEKDAYS 1013
#define IDC_LOGIN_WEEKENDS 1014
#define IDC_LOGIN_FROM_LABEL 1022
#define IDC_LOGIN_FROM 1015
#define IDC_LOGIN_FROM_PM 1023
#define IDC_LOGIN_TO_LABEL 1020
#define IDC_LOGIN_TO 1016
#define IDC_LOGIN_TO_PM 1024
#define IDC_LOGIN_PROFILE 1038
#define IDC_LOGIN_USE_PROFILE 1039
#define IDC_LOGIN_HELP 1019

// Popup settings (107).
#define IDC_PS_HI_LEFT 1006
// The four corner ids follow the corner numbers of the placement tests, 0 top left, 1 top right, 2
// bottom left, 3 bottom right: 1009 - 1006 = 3. Keep them consecutive and in this order.
#define IDC_PS_HI_RIGHT 1007
#define IDC_PS_LOW_LEFT 1008
#define IDC_PS_LOW_RIGHT 1009
#define IDC_PS_COUNT 1021
// Also the number of IDC_CFG_MAIL_EXIT, in another dialog.
#define IDC_PS_STACKED 1004
#define IDC_PS_STAGGERED 1005
#define IDC_PS_SMALL_POPUP 1025
#define IDC_PS_RADIO1 1030
#define IDC_PS_RADIO2 1031

// Setup (105).
#define IDC_SETUP_HELP 1019

// Read window header form (115).
#define IDC_RH_FROM 1015
// Shares 104 with the pop-up's IDC_POP_NO; the two sit in different windows.
#define IDC_RH_TIME 104
#define IDC_RH_TO 1016
#define IDC_RH_COPY 1017
#define IDC_RH_SUBJECT 102
