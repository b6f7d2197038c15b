// Dialogs from templates: the template is first laid out in pixels with
// the dialog's font, then the window and its controls are created from
// that layout, WM_SETFONT goes to every control and WM_INITDIALOG runs.
#include <cctype>
#include <cstdlib>

#include "gdi/surface_dc.h"
#include "user/dialog/dialog_state.h"

namespace plat::user::dlg {
namespace {

constexpr const char* kStateProp = "PbDialogState";

int px(int units, int base, int div) { return MulDiv(units, base, div); }

// Built-in class names are matched without regard to case, as templates
// spell them variously ("Button", "BUTTON").
std::string canonical_class(const std::string& name) {
  static const char* builtin[] = {WC_BUTTON, WC_EDIT, WC_STATIC, WC_LISTBOX, WC_COMBOBOX, WC_SCROLLBAR};
  for (const char* b : builtin) {
    if (name.size() != std::char_traits<char>::length(b)) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i)
      same = std::toupper(static_cast<unsigned char>(name[i])) == b[i];
    if (same) return b;
  }
  return name;
}

HMENU template_menu(HINSTANCE instance, const std::string& menu) {
  if (menu.empty()) return nullptr;
  const char* s = menu.c_str();
  if (s[0] == '#') s++;
  bool numeric = *s != '\0';
  for (const char* p = s; *p; ++p) numeric = numeric && std::isdigit(static_cast<unsigned char>(*p));
  if (numeric) return LoadMenu(instance, MAKEINTRESOURCE(std::atoi(s)));
  return LoadMenu(instance, menu.c_str());
}

void keep_on_screen(int* x, int* y, int w, int h) {
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  if (sw <= 0 || sh <= 0) return;
  if (*x + w > sw) *x = sw - w;
  if (*y + h > sh) *y = sh - h;
  if (*x < 0) *x = 0;
  if (*y < 0) *y = 0;
}

}  // namespace

DialogState* dialog_state(HWND hwnd) {
  return hwnd ? reinterpret_cast<DialogState*>(GetProp(hwnd, kStateProp)) : nullptr;
}

void attach_state(HWND hwnd, DialogState* s) { SetProp(hwnd, kStateProp, reinterpret_cast<HANDLE>(s)); }

void detach_state(HWND hwnd) { RemoveProp(hwnd, kStateProp); }

HWND top_level_of(HWND hwnd) {
  HWND h = hwnd;
  while (h && (GetWindowLong(h, GWL_STYLE) & WS_CHILD)) {
    HWND p = GetParent(h);
    if (!p) break;
    h = p;
  }
  return h;
}

DialogLayout layout_dialog(const plat::res::DialogTemplate& t, int bx, int by) {
  DialogLayout l;
  l.client.left = px(t.x, bx, 4);
  l.client.top = px(t.y, by, 8);
  l.client.right = l.client.left + px(t.cx, bx, 4);
  l.client.bottom = l.client.top + px(t.cy, by, 8);
  // Controls map their corners, as MapDialogRect does, so that controls
  // that meet in dialog units meet in pixels too.
  for (const auto& item : t.items) {
    ItemLayout il;
    il.item = &item;
    il.rect.left = px(item.x, bx, 4);
    il.rect.top = px(item.y, by, 8);
    il.rect.right = px(item.x + item.cx, bx, 4);
    il.rect.bottom = px(item.y + item.cy, by, 8);
    l.items.push_back(il);
  }
  return l;
}

HWND create_dialog(HINSTANCE instance, const plat::res::DialogTemplate* t, HWND parent,
                   DLGPROC proc, LPARAM param, ModalFrame* modal) {
  if (!t) return nullptr;
  RegisterBuiltinControls();
  auto* s = new DialogState;
  if (!t->font_name.empty()) {
    s->font = plat::gdi::CreateDialogFont(t->font_name.c_str(), t->point_size > 0 ? t->point_size : 8);
    s->own_font = s->font != nullptr;
  }
  int cx = 0, cy = 0;
  if (s->font && plat::gdi::AverageCharSize(s->font, &cx, &cy) && cx > 0 && cy > 0) {
    s->base_x = cx;
    s->base_y = cy;
  } else {
    LONG units = GetDialogBaseUnits();
    if (LOWORD(units) && HIWORD(units)) {
      s->base_x = LOWORD(units);
      s->base_y = HIWORD(units);
    }
  }
  DialogLayout layout = layout_dialog(*t, s->base_x, s->base_y);

  DWORD style = t->style & ~static_cast<DWORD>(WS_VISIBLE);
  DWORD ex_style = t->ex_style;
  if (style & DS_MODALFRAME) ex_style |= WS_EX_DLGMODALFRAME;
  bool child = (style & WS_CHILD) != 0;
  HWND owner = child ? parent : (parent ? top_level_of(parent) : nullptr);
  HMENU menu = child ? nullptr : template_menu(instance, t->menu);

  // The template gives the client area; the frame and caption go round it.
  RECT wr = layout.client;
  AdjustWindowRectEx(&wr, style, menu != nullptr, ex_style);
  int w = wr.right - wr.left, h = wr.bottom - wr.top;
  int x = wr.left, y = wr.top;
  if (!child && owner && !(style & DS_ABSALIGN)) {
    POINT o{0, 0};
    ClientToScreen(owner, &o);
    x += o.x;
    y += o.y;
  }
  // A top-level dialog is placed from its owner's client area. With no
  // owner to be seen (none, hidden, or an icon) that place means nothing to
  // the user: such a dialog stands in the middle of the screen instead, as
  // one centred on purpose does. Template positions meant as screen
  // positions (DS_ABSALIGN) are kept.
  bool owner_seen = owner && IsWindowVisible(owner) && !IsIconic(owner);
  if (!child && ((style & DS_CENTER) || (!owner_seen && !(style & DS_ABSALIGN)))) {
    x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  }
  if (!child) keep_on_screen(&x, &y, w, h);

  std::string cls = t->class_name.empty() ? std::string(WC_DIALOG) : t->class_name;
  HWND dlg = CreateWindowEx(ex_style, cls.c_str(), t->caption.c_str(), style, x, y, w, h, owner, menu,
                            instance, nullptr);
  if (!dlg) {
    if (s->own_font) DeleteObject(s->font);
    delete s;
    return nullptr;
  }
  s->hwnd = dlg;
  s->modal = modal;
  attach_state(dlg, s);
  SetWindowLongPtr(dlg, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (s->font) SendMessage(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), FALSE);

  // Labels, frames and group boxes are made last, so that they lie under
  // the other controls: a click inside a group box or a frame is meant for
  // the button there. The tab order stays the template's.
  auto is_label = [](const plat::res::DialogItem& item) {
    std::string cls = canonical_class(item.class_name);
    return cls == WC_STATIC || (cls == WC_BUTTON && (item.style & BS_TYPEMASK) == BS_GROUPBOX);
  };
  s->order.assign(layout.items.size(), nullptr);
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < layout.items.size(); ++i) {
      const ItemLayout& il = layout.items[i];
      const plat::res::DialogItem& item = *il.item;
      if (is_label(item) != (pass == 1)) continue;
      std::string icls = canonical_class(item.class_name);
      DWORD istyle = item.style | WS_CHILD;
      HWND ctl = CreateWindowEx(item.ex_style, icls.c_str(), item.text.c_str(), istyle, il.rect.left, il.rect.top,
                                il.rect.right - il.rect.left, il.rect.bottom - il.rect.top, dlg,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), instance, nullptr);
      if (!ctl) {
        // A control that cannot be made fails the whole dialog, as on the
        // original platform.
        DestroyWindow(dlg);
        return nullptr;
      }
      if (s->font) SendMessage(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), FALSE);
      s->order[i] = ctl;
    }
  }
  for (size_t i = 0; i < layout.items.size() && !s->def_id; ++i) {
    const plat::res::DialogItem& item = *layout.items[i].item;
    if (canonical_class(item.class_name) == WC_BUTTON && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      s->def_id = item.id;
  }

  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  LRESULT take_focus = SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dlg)) return nullptr;
  if (take_focus && first && IsWindow(first)) {
    set_dialog_focus(dlg, first);
    if (DialogState* now = dialog_state(dlg)) now->focus_saved = first;
  } else if (!take_focus) {
    if (DialogState* now = dialog_state(dlg)) now->no_init_focus = true;
  }
  bool ended = modal && modal->ended;
  if (!modal && (t->style & WS_VISIBLE) && !IsWindowVisible(dlg) && !ended) {
    // A dialog that gave the focus away on purpose (WM_INITDIALOG put it
    // on another window and returned FALSE) appears without taking it.
    HWND f = GetFocus();
    bool gave_away = !take_focus && f && f != dlg && !IsChild(dlg, f);
    ShowWindow(dlg, gave_away ? SW_SHOWNA : SW_SHOWNORMAL);
  }
  return dlg;
}

}  // namespace plat::user::dlg

namespace {

const plat::res::DialogTemplate* find_template(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  int id = 0;
  if (IS_INTRESOURCE(name)) id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
  else if (name[0] == '#') id = std::atoi(name + 1);
  else id = std::atoi(name);
  return id ? plat::res::FindDialog(instance, id) : nullptr;
}

}  // namespace

HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc) {
  return CreateDialogParam(instance, name, parent, proc, 0);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  return plat::user::dlg::create_dialog(instance, find_template(instance, name), parent, proc, param, nullptr);
}

HWND CreateDialogIndirect(HINSTANCE instance, const plat::res::DialogTemplate* t, HWND parent, DLGPROC proc) {
  return CreateDialogIndirectParam(instance, t, parent, proc, 0);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const plat::res::DialogTemplate* t, HWND parent,
                               DLGPROC proc, LPARAM param) {
  return plat::user::dlg::create_dialog(instance, t, parent, proc, param, nullptr);
}

int DialogBox(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc) {
  return DialogBoxParam(instance, name, parent, proc, 0);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  const plat::res::DialogTemplate* t = find_template(instance, name);
  if (!t) return -1;
  return DialogBoxIndirectParam(instance, t, parent, proc, param);
}

int DialogBoxIndirect(HINSTANCE instance, const plat::res::DialogTemplate* t, HWND parent, DLGPROC proc) {
  return DialogBoxIndirectParam(instance, t, parent, proc, 0);
}
