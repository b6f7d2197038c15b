// The script's top level, expressions, menus, accelerators, string tables
// and icons. Dialogs are in DialogStatements.cpp.
#include "ScriptParser.h"

#include <cctype>
#include <cstring>

#include "BuiltinConstants.h"

namespace pb::rc {

using namespace plat::res;

namespace {

// Values of the menu-item and accelerator flags as the menu and
// accelerator code of the platform reads them.
constexpr UINT kMfGrayed = 0x0001;
constexpr UINT kMfDisabled = 0x0002;
constexpr UINT kMfChecked = 0x0008;
constexpr UINT kMfPopup = 0x0010;
constexpr UINT kMfMenuBarBreak = 0x0020;
constexpr UINT kMfMenuBreak = 0x0040;
constexpr UINT kMfSeparator = 0x0800;
constexpr UINT kMfHelp = 0x4000;

constexpr BYTE kFVirtKey = 0x01;
constexpr BYTE kFNoInvert = 0x02;
constexpr BYTE kFShift = 0x04;
constexpr BYTE kFControl = 0x08;
constexpr BYTE kFAlt = 0x10;

// The sizes are compared first, so the loop cannot run past the end of either string.
bool iequals(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

// --- tokens ------------------------------------------------------------

const Token& ScriptParser::peek() {
  if (m_ahead.empty()) m_ahead.push_back(m_lexer.next());
  return m_ahead.front();
}

Token ScriptParser::take() {
  peek();
  Token t = std::move(m_ahead.front());
  m_ahead.erase(m_ahead.begin());
  return t;
}

// Only identifiers can be keywords, so a quoted "END" is plain text. Case does not matter: begin
// and BEGIN are the same.
bool ScriptParser::is_keyword(const Token& t, const char* keyword) const {
  return t.kind == TokenKind::Ident && iequals(t.text, keyword);
}

// Consumes the token only on a match, so callers can try one keyword after another without losing
// input. accept_punct() works the same way.
bool ScriptParser::accept_keyword(const char* keyword) {
  if (!is_keyword(peek(), keyword)) return false;
  take();
  return true;
}

bool ScriptParser::accept_punct(const char* p) {
  if (peek().kind != TokenKind::Punct || peek().text != p) return false;
  take();
  return true;
}

void ScriptParser::expect_punct(const char* p, const char* what) {
  if (!accept_punct(p)) fail_at(peek(), std::string("expected '") + p + "' " + what + ", found " + describe(peek()));
}

bool ScriptParser::accept_begin() { return accept_keyword("BEGIN") || accept_punct("{"); }

void ScriptParser::expect_begin(const char* what) {
  if (!accept_begin()) fail_at(peek(), std::string("expected BEGIN ") + what + ", found " + describe(peek()));
}

bool ScriptParser::accept_end() { return accept_keyword("END") || accept_punct("}"); }

std::string ScriptParser::expect_string(const char* what) {
  if (peek().kind != TokenKind::String) {
    fail_at(peek(), std::string("expected a quoted ") + what + ", found " + describe(peek()));
  }
  return take().text;
}

// Never returns. unary_expr() depends on this: it ends with a call to it and has no return
// statement after that.
void ScriptParser::fail_at(const Token& t, const std::string& message) const {
  throw RcError(t.where, message);
}

std::string ScriptParser::describe(const Token& t) const {
  switch (t.kind) {
    case TokenKind::End: return "the end of the script";
    case TokenKind::String: return "\"" + t.text + "\"";
    default: return "'" + t.text + "'";
  }
}

// --- expressions -------------------------------------------------------

long long ScriptParser::value() { return or_expr(); }

// Lowest level of the expression grammar: | calls &, which calls + and -, then * and /, then the
// unary operators, so the deeper ones bind tighter. 1 | 2 & 3 gives 1 | 2, which is 3.
long long ScriptParser::or_expr() {
  long long v = and_expr();
  while (accept_punct("|")) v |= and_expr();
  return v;
}

long long ScriptParser::and_expr() {
  long long v = add_expr();
  while (accept_punct("&")) v &= add_expr();
  return v;
}

// Loops instead of recursing on the right side, so equal operators group from the left: 10 - 3 - 2
// is 5, not 9.
long long ScriptParser::add_expr() {
  long long v = mul_expr();
  for (;;) {
    if (accept_punct("+")) {
      v += mul_expr();
    } else if (accept_punct("-")) {
      v -= mul_expr();
    } else {
      return v;
    }
  }
}

long long ScriptParser::mul_expr() {
  long long v = unary_expr();
  for (;;) {
    if (accept_punct("*")) {
      v *= unary_expr();
    } else if (peek().kind == TokenKind::Punct && peek().text == "/") {
      // The operator is kept so that a division by zero is reported where the slash stands, not at
      // the token after the divisor.
      Token op = take();
      long long d = unary_expr();
      if (d == 0) fail_at(op, "division by zero");
      v /= d;
    } else {
      return v;
    }
  }
}

long long ScriptParser::unary_expr() {
  if (accept_punct("-")) return -unary_expr();
  if (accept_punct("+")) return unary_expr();
  // The mask keeps the result to 32 bits without a sign: ~1 is 0xfffffffe, not -2, as flag values
  // need.
  if (accept_punct("~")) return ~unary_expr() & 0xffffffffLL;
  if (accept_punct("!")) return !unary_expr();
  if (accept_punct("(")) {
    long long v = or_expr();
    expect_punct(")", "to close the expression");
    return v;
  }
  const Token& t = peek();
  if (t.kind == TokenKind::Number) return take().value;
  if (t.kind == TokenKind::Ident) {
    // The lexer has already replaced #defined names, so a name that gets here is a built-in
    // constant or unknown. A #define of the same name therefore wins over the built-in.
    if (auto c = builtin_constant(t.text)) {
      take();
      return *c;
    }
    fail_at(t, "unknown name " + t.text + " (not #defined and not a built-in constant)");
  }
  fail_at(t, "expected a number, found " + describe(t));
}

// Combines flags from left to right, starting with the defaults in base; NOT removes the bits of
// the one operand that follows it. With base 5, "NOT 1 | 8" goes from 5 to 4 to 12.
DWORD ScriptParser::style_expr(DWORD base) {
  DWORD style = base;
  do {
    bool clear = accept_keyword("NOT");
    // and_expr() rather than value(), which would swallow the | and the operands after it, so that
    // NOT would apply to all of them or not be seen.
    DWORD v = static_cast<DWORD>(and_expr());
    style = clear ? (style & ~v) : (style | v);
  } while (accept_punct("|"));
  return style;
}

// Both limits are allowed values. The first token is copied before value() consumes it, so a range
// error points at the start of the expression.
int ScriptParser::int_value(long long lo, long long hi, const char* what) {
  Token at = peek();
  long long v = value();
  if (v < lo || v > hi) {
    fail_at(at, std::string(what) + " " + std::to_string(v) + " is out of range " + std::to_string(lo) + " to " +
                    std::to_string(hi));
  }
  return static_cast<int>(v);
}

// --- top level ---------------------------------------------------------

void ScriptParser::skip_memory_options() {
  static const char* const kOptions[] = {"DISCARDABLE", "MOVEABLE", "FIXED",  "PURE",      "IMPURE",
                                         "PRELOAD",     "LOADONCALL", "SHARED", "NONSHARED"};
  for (;;) {
    bool any = false;
    // After a match, || skips the remaining calls, so one pass takes at most one option. The outer
    // loop repeats until a pass finds none, which allows options in any order.
    for (const char* o : kOptions) any = any || accept_keyword(o);
    if (!any) return;
  }
}

// The key is type and id together, so a dialog and a menu may share a number. emplace() leaves an
// existing entry alone, and the message can thus name the first definition.
void ScriptParser::claim(const char* type, int id, const Location& where) {
  auto [it, fresh] = m_claimed.emplace(std::make_pair(std::string(type), id), where);
  if (!fresh) {
    throw RcError(where, std::string(type) + " " + std::to_string(id) + " defined twice (first at " +
                             it->second.file + ":" + std::to_string(it->second.line) + ")");
  }
}

ResourceSet ScriptParser::parse() {
  ResourceSet set;
  for (;;) {
    const Token& t = peek();
    if (t.kind == TokenKind::End) break;
    if (is_keyword(t, "STRINGTABLE")) {
      take();
      parse_string_table(&set);
      continue;
    }
    // Both numbers are read and dropped; the resources that follow are stored without a language.
    if (is_keyword(t, "LANGUAGE")) {
      take();
      value();
      expect_punct(",", "between the language and sublanguage");
      value();
      continue;
    }
    // A copy, because int_value() consumes the token while claim() still needs its location.
    Token id_token = peek();
    // Caught before int_value() so that a missing #define gets a message about resource ids and
    // not the general one about unknown names.
    if (id_token.kind == TokenKind::Ident && !builtin_constant(id_token.text)) {
      fail_at(id_token, "expected a resource id, found " + describe(id_token) +
                            " (resources are addressed by number: #define the name)");
    }
    // The id is a full expression, so 100 + 1 MENU defines menu 101.
    int id = int_value(0, 0xffff, "resource id");
    Token type = take();
    if (type.kind != TokenKind::Ident) fail_at(type, "expected a resource type after the id, found " + describe(type));
    if (is_keyword(type, "DIALOG") || is_keyword(type, "DIALOGEX")) {
      // Claimed before the body is parsed, so a duplicate is reported even when its body has
      // mistakes of its own. The other types do the same.
      claim("dialog", id, id_token.where);
      DialogTemplate d;
      parse_dialog(id, is_keyword(type, "DIALOGEX"), &d);
      set.dialogs.push_back(std::move(d));
    } else if (is_keyword(type, "MENU")) {
      claim("menu", id, id_token.where);
      MenuTemplate m;
      parse_menu(id, &m);
      set.menus.push_back(std::move(m));
    } else if (is_keyword(type, "ACCELERATORS")) {
      claim("accelerator table", id, id_token.where);
      AcceleratorTable a;
      parse_accelerators(id, &a);
      set.accelerators.push_back(std::move(a));
    } else if (is_keyword(type, "ICON_PIXELS")) {
      claim("icon", id, id_token.where);
      IconImage icon;
      parse_icon(id, &icon);
      set.icons.push_back(std::move(icon));
    } else if (is_keyword(type, "ICON")) {
      fail_at(type, "icon files are not read: draw the icon with ICON_PIXELS");
    } else {
      fail_at(type, "unknown resource type " + type.text);
    }
  }
  return set;
}

// --- menus -------------------------------------------------------------

UINT ScriptParser::menu_options() {
  UINT flags = 0;
  for (;;) {
    bool comma = accept_punct(",");
    const Token& t = peek();
    if (is_keyword(t, "GRAYED")) {
      flags |= kMfGrayed;
    } else if (is_keyword(t, "INACTIVE")) {
      flags |= kMfDisabled;
    } else if (is_keyword(t, "CHECKED")) {
      flags |= kMfChecked;
    } else if (is_keyword(t, "HELP")) {
      flags |= kMfHelp;
    } else if (is_keyword(t, "MENUBREAK")) {
      flags |= kMfMenuBreak;
    } else if (is_keyword(t, "MENUBARBREAK")) {
      flags |= kMfMenuBarBreak;
    } else {
      if (comma) fail_at(t, "expected a menu option (GRAYED, INACTIVE, CHECKED, HELP...), found " + describe(t));
      return flags;
    }
    take();
  }
}

// Reads one BEGIN ... END block and calls itself for each POPUP, whose items land in that item's
// children. Each call consumes its own END, so nesting in the script becomes nesting in the tree.
void ScriptParser::parse_menu_items(std::vector<MenuItem>* out) {
  expect_begin("to open the menu items");
  for (;;) {
    if (accept_end()) return;
    // If END is missing, this takes the end of the script, and the last branch reports it.
    Token t = take();
    MenuItem item;
    if (is_keyword(t, "MENUITEM")) {
      if (accept_keyword("SEPARATOR")) {
        item.flags = kMfSeparator;
      } else {
        item.text = expect_string("menu item text");
        expect_punct(",", "after the menu item text");
        item.id = int_value(0, 0xffff, "command id");
        item.flags = menu_options();
      }
    } else if (is_keyword(t, "POPUP")) {
      item.text = expect_string("pop-up menu text");
      // The pop-up bit is added here and not by an option, so it marks the items that have a block
      // of children.
      item.flags = menu_options() | kMfPopup;
      parse_menu_items(&item.children);
    } else {
      fail_at(t, "expected MENUITEM, POPUP or END in a menu, found " + describe(t));
    }
    out->push_back(std::move(item));
  }
}

void ScriptParser::parse_menu(int id, MenuTemplate* out) {
  out->id = id;
  skip_memory_options();
  parse_menu_items(&out->items);
}

// --- accelerators ------------------------------------------------------

void ScriptParser::parse_accelerators(int id, AcceleratorTable* out) {
  out->id = id;
  skip_memory_options();
  expect_begin("to open the accelerator table");
  while (!accept_end()) {
    // Kept for the checks further down, which run after the whole entry is read but should point
    // at its key.
    Token event = peek();
    std::string key_text;
    long long key = 0;
    bool is_text = event.kind == TokenKind::String;
    if (is_text) {
      key_text = take().text;
    } else {
      // Covers character literals as well, since the lexer delivers 'A' as the number 65.
      key = value();
    }
    expect_punct(",", "after the accelerator key");
    Accelerator a;
    a.cmd = static_cast<WORD>(int_value(0, 0xffff, "command id"));
    // Options may come in any order, so these are only noted here. ascii is used just to detect
    // the conflict with VIRTKEY.
    bool virtkey = false, ascii = false;
    BYTE flags = 0;
    while (accept_punct(",")) {
      Token o = take();
      if (is_keyword(o, "VIRTKEY")) {
        virtkey = true;
      } else if (is_keyword(o, "ASCII")) {
        ascii = true;
      } else if (is_keyword(o, "NOINVERT")) {
        flags |= kFNoInvert;
      } else if (is_keyword(o, "ALT")) {
        flags |= kFAlt;
      } else if (is_keyword(o, "SHIFT")) {
        flags |= kFShift;
      } else if (is_keyword(o, "CONTROL")) {
        flags |= kFControl;
      } else {
        fail_at(o, "expected an accelerator option (VIRTKEY, ASCII, ALT, SHIFT, CONTROL, NOINVERT), found " +
                       describe(o));
      }
    }
    // The checks and the key conversion wait until here because the options follow the key, and
    // "a" means different codes with and without VIRTKEY.
    if (virtkey && ascii) fail_at(event, "an accelerator is either VIRTKEY or ASCII, not both");
    if (!virtkey && (flags & (kFShift | kFControl))) {
      fail_at(event, "SHIFT and CONTROL need VIRTKEY (an ASCII key is already the shifted character)");
    }
    if (is_text) {
      // "^c" is raised to 'C' and becomes 67 - 65 + 1 = 3, the code of Ctrl+C. A lone "^" has size
      // 1 and is an ordinary key.
      if (key_text.size() == 2 && key_text[0] == '^') {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(key_text[1])));
        if (c < 'A' || c > 'Z') fail_at(event, "\"^" + key_text.substr(1) + "\" is not a control character");
        if (virtkey) fail_at(event, "\"" + key_text + "\" with VIRTKEY: write \"" + c + "\", VIRTKEY, CONTROL");
        key = c - 'A' + 1;
      } else if (key_text.size() == 1) {
        unsigned char c = static_cast<unsigned char>(key_text[0]);
        if (virtkey) {
          // Virtual keys of letters are the capitals; digits are themselves.
          if (std::isalpha(c)) {
            // "a" with VIRTKEY becomes 65, the same as "A". Without VIRTKEY the character keeps
            // its case, and "a" is 97.
            c = static_cast<unsigned char>(std::toupper(c));
          } else if (!std::isdigit(c)) {
            fail_at(event, "\"" + key_text + "\" is no virtual key: use a VK_ name");
          }
        }
        key = c;
      } else {
        fail_at(event, "an accelerator key is one character or \"^X\", not \"" + key_text + "\"");
      }
    }
    // Only a key given as an expression can fail here; text keys are at most 255. The test has to
    // precede the cast to WORD, which would cut the value silently.
    if (key < 0 || key > 0xffff) fail_at(event, "accelerator key " + std::to_string(key) + " is out of range");
    a.key = static_cast<WORD>(key);
    a.flags = static_cast<BYTE>(flags | (virtkey ? kFVirtKey : 0));
    out->entries.push_back(a);
  }
}

// --- strings -----------------------------------------------------------

void ScriptParser::parse_string_table(ResourceSet* set) {
  skip_memory_options();
  expect_begin("to open the string table");
  while (!accept_end()) {
    Token at = peek();
    StringEntry e;
    e.id = int_value(0, 0xffff, "string id");
    // The result is ignored on purpose: the comma between id and text is optional.
    accept_punct(",");
    // Quoted strings that follow are joined on to this one, so "ab" "cd" gives abcd. The next
    // entry begins with its id, which ends the run.
    e.text = expect_string("string");
    while (peek().kind == TokenKind::String) e.text += take().text;
    // Ids are claimed across the whole script, so two string tables cannot both define the same
    // one.
    claim("string", e.id, at.where);
    set->strings.push_back(std::move(e));
  }
}

// --- icons -------------------------------------------------------------

void ScriptParser::parse_icon(int id, IconImage* out) {
  out->id = id;
  out->width = int_value(1, 256, "icon width");
  expect_punct(",", "between the icon's width and height");
  out->height = int_value(1, 256, "icon height");
  expect_begin("to open the icon's palette and rows");
  // Filled by COLOR lines as they come. A row is translated at once, so a colour must be given
  // before the first row that uses it.
  std::map<char, uint32_t> palette;
  int rows = 0;
  for (;;) {
    // Copied because accept_end() may consume it, and the row count error is reported at the END.
    Token t = peek();
    if (accept_end()) {
      if (rows != out->height) {
        fail_at(t, "icon " + std::to_string(id) + " has " + std::to_string(rows) + " rows, expected " +
                       std::to_string(out->height));
      }
      return;
    }
    if (accept_keyword("COLOR")) {
      Token key_at = peek();
      std::string key = expect_string("one-character colour key");
      if (key.size() != 1) fail_at(key_at, "a colour key is one character, not \"" + key + "\"");
      if (palette.count(key[0])) fail_at(key_at, "colour key \"" + key + "\" given twice");
      expect_punct(",", "after the colour key");
      // TRANSPARENT keeps this 0: alpha 0 with all channels 0, as the premultiplied format
      // requires.
      uint32_t argb = 0;
      if (!accept_keyword("TRANSPARENT")) {
        Token rgb_at = peek();
        long long rgb = value();
        if (rgb < 0 || rgb > 0xffffff) fail_at(rgb_at, "a colour is 0xRRGGBB");
        uint32_t alpha = 255;
        if (accept_punct(",")) alpha = static_cast<uint32_t>(int_value(0, 255, "alpha"));
        // Cairo's ARGB32 is premultiplied: each channel is scaled by alpha.
        auto scale = [alpha](long long c) { return static_cast<uint32_t>((c * alpha + 127) / 255); };
        // Adding 127 before dividing by 255 rounds to the nearest value. 0xff8000 with alpha 128
        // gives red 32767 / 255 = 128, green 16511 / 255 = 64 and blue 0, so 0x80804000. With
        // alpha 255 the channels stay as they are.
        argb = (alpha << 24) | (scale((rgb >> 16) & 0xff) << 16) | (scale((rgb >> 8) & 0xff) << 8) |
               scale(rgb & 0xff);
      }
      palette[key[0]] = argb;
      continue;
    }
    if (t.kind != TokenKind::String) fail_at(t, "expected COLOR, a quoted row of pixels or END, found " + describe(t));
    std::string row = take().text;
    // Checked before the pixels are added, so a surplus row adds none. Together with the width
    // check and the count at END, a finished icon holds exactly width times height pixels, row by
    // row from the first.
    if (++rows > out->height) fail_at(t, "icon " + std::to_string(id) + " has more than " +
                                             std::to_string(out->height) + " rows");
    // The size is in bytes after escapes are resolved, so a key outside ASCII would count as
    // several pixels.
    if (static_cast<int>(row.size()) != out->width) {
      fail_at(t, "row " + std::to_string(rows) + " has " + std::to_string(row.size()) + " pixels, expected " +
                     std::to_string(out->width));
    }
    for (char c : row) {
      auto p = palette.find(c);
      if (p == palette.end()) fail_at(t, std::string("colour key \"") + c + "\" is not in the palette");
      out->pixels.push_back(p->second);
    }
  }
}

// Runs the whole job for one script. The lexer is opened before the parser asks for a token, since
// an unopened one would look like an empty script. files_read may be null, and it is left
// untouched when an error is thrown.
ResourceSet compile_script(const std::string& path, const std::vector<std::string>& include_dirs,
                           std::vector<std::string>* files_read) {
  ScriptLexer lexer(include_dirs);
  lexer.open(path);
  ScriptParser parser(lexer);
  ResourceSet set = parser.parse();
  if (files_read) *files_read = lexer.files_read();
  return set;
}

}  // namespace pb::rc
