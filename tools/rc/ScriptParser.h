// Reads a resource script into the plat::res structs.
//
// The language is the classic resource-script syntax:
//   id DIALOG[EX] x, y, cx, cy [options] BEGIN controls END
//     options: STYLE, EXSTYLE, CAPTION, FONT, MENU, CLASS
//     controls: CONTROL, LTEXT, CTEXT, RTEXT, PUSHBUTTON, DEFPUSHBUTTON,
//       CHECKBOX, AUTOCHECKBOX, RADIOBUTTON, AUTORADIOBUTTON, STATE3,
//       AUTO3STATE, GROUPBOX, EDITTEXT, LISTBOX, COMBOBOX, SCROLLBAR, ICON
//   id MENU BEGIN POPUP / MENUITEM / MENUITEM SEPARATOR ... END
//   id ACCELERATORS BEGIN event, id [, VIRTKEY|ASCII, ALT, SHIFT, CONTROL, NOINVERT] END
//   STRINGTABLE BEGIN id[,] "text" ... END
// and one statement of our own for icons, drawn as text:
//   id ICON_PIXELS width, height
//   BEGIN
//     COLOR "k", 0x000000        // a one-character key and its RGB colour
//     COLOR "s", 0x000000, 96    // ... with an alpha of 0-255
//     COLOR ".", TRANSPARENT
//     "kkk..."                   // height rows of width keys, top row first
//   END
// Style expressions combine names and numbers with | and may clear bits
// of a statement's default style with NOT, as in "NOT WS_TABSTOP".
// Adjacent string literals in a STRINGTABLE entry are joined.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ScriptLexer.h"
#include "res/restypes.h"

namespace pb::rc {

class ScriptParser {
 public:
  explicit ScriptParser(ScriptLexer& lexer) : m_lexer(lexer) {}

  // The whole script; throws RcError at the first mistake.
  plat::res::ResourceSet parse();

 private:
  const Token& peek();
  Token take();
  bool is_keyword(const Token& t, const char* keyword) const;
  bool accept_keyword(const char* keyword);
  bool accept_punct(const char* p);
  void expect_punct(const char* p, const char* what);
  bool accept_begin();
  void expect_begin(const char* what);
  bool accept_end();
  std::string expect_string(const char* what);
  [[noreturn]] void fail_at(const Token& t, const std::string& message) const;
  std::string describe(const Token& t) const;

  long long value();  // a numeric expression
  long long or_expr();
  long long and_expr();
  long long add_expr();
  long long mul_expr();
  long long unary_expr();
  DWORD style_expr(DWORD base);  // value terms joined by |, each optionally NOT
  int int_value(long long lo, long long hi, const char* what);

  void skip_memory_options();
  void claim(const char* type, int id, const Location& where);

  void parse_dialog(int id, bool extended, plat::res::DialogTemplate* out);
  void parse_control(const Token& keyword, plat::res::DialogItem* out);
  void parse_menu_items(std::vector<plat::res::MenuItem>* out);
  UINT menu_options();
  void parse_menu(int id, plat::res::MenuTemplate* out);
  void parse_accelerators(int id, plat::res::AcceleratorTable* out);
  void parse_string_table(plat::res::ResourceSet* set);
  void parse_icon(int id, plat::res::IconImage* out);

  ScriptLexer& m_lexer;
  std::vector<Token> m_ahead;  // lookahead, next token at the front
  std::map<std::pair<std::string, int>, Location> m_claimed;
};

// Compiles the script at `path`; `files_read` receives the script and every
// file it included.
plat::res::ResourceSet compile_script(const std::string& path, const std::vector<std::string>& include_dirs,
                                      std::vector<std::string>* files_read = nullptr);

}  // namespace pb::rc
