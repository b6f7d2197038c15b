// DIALOG and DIALOGEX statements and their controls.
#include <cctype>

#include "BuiltinConstants.h"
#include "ScriptParser.h"

namespace pb::rc {

using namespace plat::res;

namespace {

DWORD k(const char* name) { return static_cast<DWORD>(*builtin_constant(name)); }

// One row per control statement: its window class, the style it has before
// the script adds to it or takes away with NOT, and its argument form.
enum class Form {
  Text,     // "text", id, x, y, cx, cy [, style [, exstyle]]
  NoText,   // id, x, y, cx, cy [, style [, exstyle]]
  Icon,     // icon, id, x, y [, cx, cy [, style [, exstyle]]]
  Control,  // "text", id, class, style, x, y, cx, cy [, exstyle]
};

struct ControlKind {
  const char* keyword;
  const char* class_name;
  const char* style_a;  // default style, as names so the table reads like the script
  const char* style_b;
  Form form;
};

const ControlKind kControlKinds[] = {
    {"LTEXT", "STATIC", "SS_LEFT", "WS_GROUP", Form::Text},
    {"CTEXT", "STATIC", "SS_CENTER", "WS_GROUP", Form::Text},
    {"RTEXT", "STATIC", "SS_RIGHT", "WS_GROUP", Form::Text},
    {"PUSHBUTTON", "BUTTON", "BS_PUSHBUTTON", "WS_TABSTOP", Form::Text},
    {"DEFPUSHBUTTON", "BUTTON", "BS_DEFPUSHBUTTON", "WS_TABSTOP", Form::Text},
    {"CHECKBOX", "BUTTON", "BS_CHECKBOX", "WS_TABSTOP", Form::Text},
    {"AUTOCHECKBOX", "BUTTON", "BS_AUTOCHECKBOX", "WS_TABSTOP", Form::Text},
    {"STATE3", "BUTTON", "BS_3STATE", "WS_TABSTOP", Form::Text},
    {"AUTO3STATE", "BUTTON", "BS_AUTO3STATE", "WS_TABSTOP", Form::Text},
    // Radio buttons take no tab stop of their own: the first of a group
    // carries WS_GROUP | WS_TABSTOP, and arrows move within the group.
    {"RADIOBUTTON", "BUTTON", "BS_RADIOBUTTON", nullptr, Form::Text},
    {"AUTORADIOBUTTON", "BUTTON", "BS_AUTORADIOBUTTON", nullptr, Form::Text},
    {"GROUPBOX", "BUTTON", "BS_GROUPBOX", nullptr, Form::Text},
    {"EDITTEXT", "EDIT", "ES_LEFT", "WS_BORDER | WS_TABSTOP", Form::NoText},
    {"LISTBOX", "LISTBOX", "LBS_NOTIFY", "WS_BORDER", Form::NoText},
    {"COMBOBOX", "COMBOBOX", "CBS_SIMPLE", "WS_TABSTOP", Form::NoText},
    {"SCROLLBAR", "SCROLLBAR", "SBS_HORZ", nullptr, Form::NoText},
    {"ICON", "STATIC", "SS_ICON", nullptr, Form::Icon},
    {"CONTROL", nullptr, nullptr, nullptr, Form::Control},
};

DWORD style_of(const char* names) {
  if (names == nullptr) return 0;
  DWORD v = 0;
  std::string s(names);
  size_t b = 0;
  while (b < s.size()) {
    size_t e = s.find('|', b);
    if (e == std::string::npos) e = s.size();
    std::string n = s.substr(b, e - b);
    n.erase(0, n.find_first_not_of(' '));
    n.erase(n.find_last_not_of(' ') + 1);
    v |= k(n.c_str());
    b = e + 1;
  }
  return v;
}

const char* const kKnownClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR"};

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void ScriptParser::parse_dialog(int id, bool extended, DialogTemplate* out) {
  out->id = id;
  skip_memory_options();
  out->x = int_value(-32768, 32767, "dialog x");
  expect_punct(",", "after the dialog's x");
  out->y = int_value(-32768, 32767, "dialog y");
  expect_punct(",", "after the dialog's y");
  out->cx = int_value(0, 32767, "dialog width");
  expect_punct(",", "after the dialog's width");
  out->cy = int_value(0, 32767, "dialog height");
  if (extended && accept_punct(",")) value();  // help id: we have no context help

  // Without STYLE a dialog is a pop-up with a border and a system menu.
  DWORD style = k("WS_POPUP") | k("WS_BORDER") | k("WS_SYSMENU");
  bool has_caption = false, has_font = false;
  for (;;) {
    if (accept_begin()) break;
    Token t = take();
    if (is_keyword(t, "STYLE")) {
      style = style_expr(0);
    } else if (is_keyword(t, "EXSTYLE")) {
      out->ex_style = style_expr(0);
    } else if (is_keyword(t, "CAPTION")) {
      out->caption = expect_string("caption");
      has_caption = true;
    } else if (is_keyword(t, "FONT")) {
      out->point_size = int_value(1, 144, "font size");
      expect_punct(",", "between the font size and name");
      out->font_name = expect_string("font name");
      has_font = true;
      if (extended) {
        // Weight, italic and character set: our dialog font has one face.
        for (int i = 0; i < 3 && accept_punct(","); ++i) value();
      }
    } else if (is_keyword(t, "MENU")) {
      const Token& m = peek();
      if (m.kind == TokenKind::String || (m.kind == TokenKind::Ident && !builtin_constant(m.text))) {
        out->menu = take().text;
      } else {
        out->menu = "#" + std::to_string(int_value(0, 0xffff, "menu id"));
      }
    } else if (is_keyword(t, "CLASS")) {
      if (peek().kind == TokenKind::String) {
        out->class_name = take().text;
      } else {
        out->class_name = "#" + std::to_string(int_value(0, 0xffff, "class"));
      }
    } else if (is_keyword(t, "CHARACTERISTICS") || is_keyword(t, "VERSION")) {
      value();
    } else if (is_keyword(t, "LANGUAGE")) {
      value();
      expect_punct(",", "between the language and sublanguage");
      value();
    } else {
      fail_at(t, "expected BEGIN or a dialog option (STYLE, EXSTYLE, CAPTION, FONT, MENU, CLASS), found " +
                     describe(t));
    }
  }
  // A caption implies the caption bar, and a font the flag that says so,
  // whatever STYLE said.
  if (has_caption) style |= k("WS_CAPTION");
  if (has_font) style |= k("DS_SETFONT");
  out->style = style;

  while (!accept_end()) {
    Token keyword = take();
    DialogItem item;
    parse_control(keyword, &item);
    out->items.push_back(std::move(item));
  }
}

void ScriptParser::parse_control(const Token& keyword, DialogItem* out) {
  const ControlKind* kind = nullptr;
  for (const auto& c : kControlKinds) {
    if (is_keyword(keyword, c.keyword)) kind = &c;
  }
  if (kind == nullptr) fail_at(keyword, "expected a control statement or END, found " + describe(keyword));

  DWORD base = k("WS_CHILD") | k("WS_VISIBLE") | style_of(kind->style_a) | style_of(kind->style_b);
  auto coords = [&](bool size) {
    out->x = int_value(-32768, 32767, "control x");
    expect_punct(",", "after the control's x");
    out->y = int_value(-32768, 32767, "control y");
    if (!size) return;
    expect_punct(",", "after the control's y");
    out->cx = int_value(0, 32767, "control width");
    expect_punct(",", "after the control's width");
    out->cy = int_value(0, 32767, "control height");
  };
  auto text_or_number = [&]() {
    if (peek().kind == TokenKind::String) return take().text;
    // A number names an icon (or other resource) by id.
    return "#" + std::to_string(int_value(0, 0xffff, "resource id"));
  };
  auto id = [&]() {
    out->id = int_value(-32768, 0xffff, "control id");
    if (out->id == 0xffff) out->id = -1;
  };
  auto styles = [&]() {
    out->style = base;
    if (accept_punct(",")) {
      // A combo box's kind is a two-bit number, not a flag: the script's
      // CBS_DROPDOWN must replace the default CBS_SIMPLE, not merge with it
      // into CBS_DROPDOWNLIST.
      bool combo = std::string(kind->keyword) == "COMBOBOX";
      DWORD kind_bits = k("CBS_DROPDOWNLIST");
      out->style = style_expr(combo ? (base & ~kind_bits) : base);
      if (combo && (out->style & kind_bits) == 0) out->style |= k("CBS_SIMPLE");
      if (accept_punct(",")) out->ex_style = style_expr(0);
    }
  };

  switch (kind->form) {
    case Form::Text:
      out->class_name = kind->class_name;
      out->text = expect_string("control text");
      expect_punct(",", "after the control text");
      id();
      expect_punct(",", "after the control id");
      coords(true);
      styles();
      break;
    case Form::NoText:
      out->class_name = kind->class_name;
      id();
      expect_punct(",", "after the control id");
      coords(true);
      styles();
      break;
    case Form::Icon:
      out->class_name = kind->class_name;
      out->text = text_or_number();
      expect_punct(",", "after the icon");
      id();
      expect_punct(",", "after the control id");
      coords(false);
      out->style = base;
      if (accept_punct(",")) {
        out->cx = int_value(0, 32767, "control width");
        expect_punct(",", "after the control's width");
        out->cy = int_value(0, 32767, "control height");
        styles();
      }
      break;
    case Form::Control: {
      out->text = text_or_number();
      expect_punct(",", "after the control text");
      id();
      expect_punct(",", "after the control id");
      const Token& c = peek();
      if (c.kind == TokenKind::String) {
        out->class_name = take().text;
      } else if (c.kind == TokenKind::Ident) {
        out->class_name = upper(take().text);
        bool known = false;
        for (const char* n : kKnownClasses) known = known || out->class_name == n;
        if (!known) fail_at(c, "unknown control class " + c.text + " (quote the name of a registered class)");
      } else {
        fail_at(c, "expected a control class, found " + describe(c));
      }
      // The built-in classes are matched without regard to case.
      for (const char* n : kKnownClasses) {
        if (upper(out->class_name) == n) out->class_name = n;
      }
      expect_punct(",", "after the control class");
      out->style = style_expr(k("WS_CHILD") | k("WS_VISIBLE"));
      expect_punct(",", "after the control style");
      coords(true);
      if (accept_punct(",")) out->ex_style = style_expr(0);
      break;
    }
  }
}

}  // namespace pb::rc
