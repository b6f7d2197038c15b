// What the dialog manager keeps per dialog, and the pieces its files
// share. A dialog's state hangs on the window as a property; a window that
// lacks it (a dialog of another class not made by us) is served by
// DefDlgProc with defaults.
#pragma once

#include <string>
#include <vector>

#include "res/restypes.h"
#include "win/wingdi.h"
#include "win/winuser.h"
#include "win/winctl.h"

namespace plat::user::dlg {

// One modal run of a dialog: lives on the stack of DialogBox.
struct ModalFrame {
  bool ended = false;        // EndDialog was called (or the window went away)
  int result = -1;           // EndDialog's result
  HWND owner = nullptr;      // the window disabled for the run
  bool owner_disabled = false;  // we disabled it and must enable it again
};

struct DialogState {
  HWND hwnd = nullptr;        // the dialog
  HFONT font = nullptr;       // the template's font; null: the system font
  bool own_font = false;      // we created `font` and delete it with the dialog
  int base_x = 6;             // dialog base units of the font: average char width...
  int base_y = 13;            // ...and height; x * base_x / 4, y * base_y / 8
  int def_id = 0;             // DM_SETDEFID; 0 for none
  HWND focus_saved = nullptr; // control to give the focus back to on activation
  ModalFrame* modal = nullptr;  // set while DialogBox runs this dialog
  bool no_init_focus = false; // WM_INITDIALOG returned FALSE: the dialog does not pick a control itself
  std::vector<HWND> order;    // the template's controls in template order: the tab order
};

DialogState* dialog_state(HWND hwnd);
void attach_state(HWND hwnd, DialogState* s);
void detach_state(HWND hwnd);

// The template converted to pixels, ready to create (dialog_create.cpp).
struct ItemLayout {
  const plat::res::DialogItem* item;  // the template's control
  RECT rect;                          // pixels in the dialog's client area
};
struct DialogLayout {
  RECT client;                 // client area: (x, y) as the template places it, the size in pixels
  std::vector<ItemLayout> items;
};
DialogLayout layout_dialog(const plat::res::DialogTemplate& t, int base_x, int base_y);

// Creates the dialog; with `modal`, the dialog is left hidden for
// DialogBox to show after it disabled the owner.
HWND create_dialog(HINSTANCE instance, const plat::res::DialogTemplate* t, HWND parent,
                   DLGPROC proc, LPARAM param, ModalFrame* modal);

// The controls of a dialog in their order (creation order, which is the
// tab order).
std::vector<HWND> controls_of(HWND dlg);
// The WM_GETDLGCODE answer of a control.
UINT dlg_code(HWND ctl);
// Sets the focus as the dialog keyboard does: the text of an edit that
// gets it by keyboard is selected.
void set_dialog_focus(HWND dlg, HWND ctl);
// Gives the default push button's black frame to the right button: the
// focused push button, else the DM_SETDEFID one.
void refresh_default_button(HWND dlg);
// The top-level window a window belongs to.
HWND top_level_of(HWND hwnd);

}  // namespace plat::user::dlg
