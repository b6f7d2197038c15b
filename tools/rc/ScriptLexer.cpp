/*
 * Turns a resource script into a stream of tokens and runs the preprocessor on the way. Open files
 * form a stack, and scan() reads the one on top. It hands a line that starts with # to
 * directive(), which may change the macro table, that file's conditionals or the stack itself.
 * raw_next() moves from file to file, and next() replaces macro names before it gives a token out.
 * Directives take effect when scanning reaches them, so their order in the script matters. Without
 * open(), next() reports the end at once.
 */
#include "ScriptLexer.h"

#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>

namespace pb::rc {

// One open file, or a single directive line that tokens_of_line() scans as if it were a file. The
// stack holds files through pointers, so a Source& stays valid when an #include makes the vector
// grow.
struct ScriptLexer::Source {
  std::string path;         // as named, for messages
  std::string dir;          // folder of the file, for its own #include "..."
  std::string text;
  size_t pos = 0;
  int line = 1;
  bool header_only = false;  // a C header: directives only
  // Conditionals still open in this file, innermost last. Because they are kept per file, an
  // #endif in an included file cannot close an #if of the file that included it.
  std::vector<Conditional> conds;
};

namespace {

// The cast matters: bytes of UTF-8 text can be negative as plain char, and isalpha() is undefined
// for negative values other than EOF.
bool is_ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// "res/app.rc" gives "res"; a bare "app.rc" gives ".", so the result can be joined with "/" and a
// file name.
std::string dir_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool read_file(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  // An empty file sets the fail bit of ss here, but ss.str() is still a valid empty string, so an
  // empty script or header counts as read.
  ss << in.rdbuf();
  *out = ss.str();
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Serves both string and character literals. The body comes without its outer quotes, and an
// escape that is not listed raises an error instead of being copied through.
std::string unescape_string(const std::string& body, const Location& where) {
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (c == '"') {
      // Only "" can stand inside a literal; the scanner made sure of it.
      out += '"';
      ++i;
      continue;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= body.size()) throw RcError(where, "string ends with a lone backslash");
    char e = body[i];
    switch (e) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'v': out += '\v'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case '\'': out += '\''; break;
      case '?': out += '?'; break;
      case 'x': {
        // At most two digits are taken, unlike C++, which takes as many as follow: \x41B gives 'A'
        // (4 * 16 + 1 = 65) and then a plain 'B'.
        int v = 0, n = 0;
        while (n < 2 && i + 1 < body.size() && hex_digit(body[i + 1]) >= 0) {
          v = v * 16 + hex_digit(body[++i]);
          ++n;
        }
        if (n == 0) throw RcError(where, "\\x without hex digits in string");
        out += static_cast<char>(v);
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          // Up to three digits: \101 gives 1, 8, 65, which is 'A'. Three digits can exceed a byte,
          // as \400 makes 256, hence the check after the loop.
          int v = e - '0', n = 1;
          while (n < 3 && i + 1 < body.size() && body[i + 1] >= '0' && body[i + 1] <= '7') {
            v = v * 8 + (body[++i] - '0');
            ++n;
          }
          if (v > 0xff) throw RcError(where, "octal escape above \\377 in string");
          out += static_cast<char>(v);
          break;
        }
        throw RcError(where, std::string("unknown escape \\") + e + " in string");
    }
  }
  return out;
}

ScriptLexer::ScriptLexer(std::vector<std::string> include_dirs)
    : m_include_dirs(std::move(include_dirs)) {}

// Defined here because Source is incomplete in the header, and destroying the unique_ptrs of
// m_stack needs the complete type.
ScriptLexer::~ScriptLexer() = default;

void ScriptLexer::open(const std::string& path) { push_file(path, Location{path, 0}); }

void ScriptLexer::push_file(const std::string& path, const Location& from) {
  // Checked before the push, so the main script and 32 nested files can be open together and the
  // next one fails. A header without a guard that includes itself ends here.
  if (m_stack.size() > 32) throw RcError(from, "#include nested too deeply (a file includes itself?)");
  // The new Source is filled before it joins the stack, so a failed read throws with m_stack and
  // m_files_read unchanged.
  auto s = std::make_unique<Source>();
  if (!read_file(path, &s->text)) {
    throw RcError(from, from.line == 0 ? "cannot read " + path : "cannot read included file " + path);
  }
  s->path = path;
  s->dir = dir_of(path);
  s->header_only = ends_with(path, ".h") || ends_with(path, ".hpp");
  // Recorded at each opening, in that order, so a header included twice is listed twice.
  m_files_read.push_back(path);
  m_stack.push_back(std::move(s));
}

std::string ScriptLexer::find_include(const std::string& name, bool quoted, const Source& from,
                                      const Location& where) const {
  std::vector<std::string> dirs;
  if (quoted) dirs.push_back(from.dir);
  dirs.insert(dirs.end(), m_include_dirs.begin(), m_include_dirs.end());
  // An absolute name replaces the whole search list; the empty folder makes the loop try the name
  // as it stands.
  if (!name.empty() && name[0] == '/') dirs = {""};
  for (const auto& d : dirs) {
    std::string candidate = d.empty() ? name : d + "/" + name;
    std::ifstream probe(candidate);
    if (probe) return candidate;
  }
  throw RcError(where, "cannot find included file " + name);
}

// Text counts only when the innermost branch of each open #if is taken, in this file and in those
// below it on the stack. An empty stack is active, which tokens_of_line() relies on.
bool ScriptLexer::active() const {
  for (const auto& s : m_stack) {
    for (const auto& c : s->conds) {
      if (!c.active) return false;
    }
  }
  return true;
}

bool ScriptLexer::at_line_start(const Source& s) const {
  size_t i = s.pos;
  while (i > 0) {
    char c = s.text[i - 1];
    if (c == '\n') return true;
    if (c != ' ' && c != '\t' && c != '\r') return false;
    --i;
  }
  return true;
}

// Expanded tokens go back through this loop, so a macro may name other macros. With A defined as B
// and B as 5, reading A puts B in m_pending, then 5, which is returned. A macro with an empty body
// adds nothing and the loop reads on.
Token ScriptLexer::next() {
  for (;;) {
    Token t;
    if (!m_pending.empty()) {
      t = std::move(m_pending.back());
      m_pending.pop_back();
    } else {
      t = raw_next();
      // The budget is renewed only when a token comes from a file, so it covers everything that
      // one name in the script expands to.
      m_expansion_budget = 10000;
    }
    if (t.kind != TokenKind::Ident) return t;
    auto it = m_macros.find(t.text);
    if (it == m_macros.end()) return t;
    // With A defined as A, m_pending never runs empty and the budget is never renewed; this count
    // is what ends the loop.
    if (--m_expansion_budget <= 0) throw RcError(t.where, "macro " + t.text + " expands without end");
    // The expansion takes the place of the name; its tokens report the
    // line that used the macro, which is where a mistake shows.
    const auto& body = it->second.body;
    for (auto b = body.rbegin(); b != body.rend(); ++b) {
      Token copy = *b;
      copy.where = t.where;
      m_pending.push_back(std::move(copy));
    }
  }
}

// Reads from the top file until it ends, then goes on in the one below it. The top is fetched anew
// on each pass because scan() may have pushed an included file.
Token ScriptLexer::raw_next() {
  while (!m_stack.empty()) {
    Source& s = *m_stack.back();
    Token t = scan(s);
    if (t.kind != TokenKind::End) return t;
    if (t.text == "#include") continue;
    if (!s.conds.empty()) throw RcError(Location{s.path, s.conds.back().line}, "#if without #endif");
    // The end of the script is reported at its last line.
    bool newline_at_end = !s.text.empty() && s.text.back() == '\n';
    m_end_where = Location{s.path, newline_at_end ? s.line - 1 : s.line};
    m_stack.pop_back();
  }
  Token end;
  end.kind = TokenKind::End;
  end.where = m_end_where;
  return end;
}

// Each pass skips blanks and comments, then handles a directive, skips dead text or returns one
// token. The order of the tests matters: # has to be seen before the test for skipped text, or an
// #endif could never end a skipped branch.
Token ScriptLexer::scan(Source& s) {
  const std::string& x = s.text;
  for (;;) {
    // Blanks and comments.
    while (s.pos < x.size()) {
      char c = x[s.pos];
      if (c == '\n') {
        ++s.line;
        ++s.pos;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++s.pos;
      } else if (c == '/' && s.pos + 1 < x.size() && x[s.pos + 1] == '/') {
        while (s.pos < x.size() && x[s.pos] != '\n') ++s.pos;
      } else if (c == '/' && s.pos + 1 < x.size() && x[s.pos + 1] == '*') {
        int start_line = s.line;
        s.pos += 2;
        while (s.pos + 1 < x.size() && !(x[s.pos] == '*' && x[s.pos + 1] == '/')) {
          if (x[s.pos] == '\n') ++s.line;
          ++s.pos;
        }
        if (s.pos + 1 >= x.size()) throw RcError(Location{s.path, start_line}, "comment without end");
        s.pos += 2;
      } else {
        break;
      }
    }
    Token t;
    t.where = Location{s.path, s.line};
    if (s.pos >= x.size()) {
      t.kind = TokenKind::End;
      return t;
    }
    char c = x[s.pos];
    if (c == '#' && at_line_start(s)) {
      ++s.pos;
      // A changed stack depth is how an #include shows itself here; s is then no longer the top
      // file and must not be read further for now.
      size_t depth = m_stack.size();
      directive(s);
      // An #include put a new file on top: the caller goes on with it.
      if (m_stack.size() != depth) {
        t.kind = TokenKind::End;
        t.text = "#include";
        return t;
      }
      continue;
    }
    if (!active() || s.header_only) {
      // Skipped text: to the end of the line, minding block comments.
      while (s.pos < x.size() && x[s.pos] != '\n') {
        // Stopping at comments keeps a # at the start of a line inside a block comment from being
        // taken for a directive.
        if (x[s.pos] == '/' && s.pos + 1 < x.size() && (x[s.pos + 1] == '*' || x[s.pos + 1] == '/')) break;
        ++s.pos;
      }
      if (s.pos < x.size() && x[s.pos] == '/') {
        if (x[s.pos + 1] == '/') {
          while (s.pos < x.size() && x[s.pos] != '\n') ++s.pos;
        } else {
          continue;  // the comment is skipped at the top of the loop
        }
      }
      continue;
    }
    // A wide-string prefix changes nothing: every text is UTF-8 here.
    if (c == 'L' && s.pos + 1 < x.size() && x[s.pos + 1] == '"') {
      ++s.pos;
      c = '"';
    }
    if (is_ident_start(c)) {
      size_t b = s.pos;
      while (s.pos < x.size() && is_ident_char(x[s.pos])) ++s.pos;
      t.kind = TokenKind::Ident;
      t.text = x.substr(b, s.pos - b);
      return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t b = s.pos;
      long long v = 0;
      int base = 10;
      if (c == '0' && s.pos + 1 < x.size() && (x[s.pos + 1] == 'x' || x[s.pos + 1] == 'X')) {
        base = 16;
        s.pos += 2;
      } else if (c == '0') {
        base = 8;
      }
      size_t digits_start = s.pos;
      while (s.pos < x.size()) {
        int d = hex_digit(x[s.pos]);
        if (d < 0 || d >= base) break;
        v = v * base + d;
        // Tested after each digit, so v stays far below the limit of long long however many digits
        // follow. 0xffffffff still passes.
        if (v > 0xffffffffLL) throw RcError(t.where, "number too large");
        ++s.pos;
      }
      if (base == 16 && s.pos == digits_start) throw RcError(t.where, "0x without hex digits");
      while (s.pos < x.size() && (x[s.pos] == 'L' || x[s.pos] == 'l' || x[s.pos] == 'U' || x[s.pos] == 'u')) {
        ++s.pos;
      }
      // Catches digits that do not fit the base: in 08 the octal loop stops at 8, which is then
      // reported as part of a bad number. The same goes for 12abc.
      if (s.pos < x.size() && is_ident_char(x[s.pos])) {
        throw RcError(t.where, "bad number " + x.substr(b, s.pos - b + 1));
      }
      t.kind = TokenKind::Number;
      t.text = x.substr(b, s.pos - b);
      t.value = v;
      return t;
    }
    if (c == '"') {
      size_t b = ++s.pos;
      for (;;) {
        if (s.pos >= x.size() || x[s.pos] == '\n') throw RcError(t.where, "string without closing quote");
        if (x[s.pos] == '\\') {
          // Skips the escaped character as well, so that \" does not end the string.
          s.pos += 2;
          continue;
        }
        if (x[s.pos] == '"') {
          // A doubled quote stays in the body as two characters and unescape_string() makes one of
          // them: "a""b" becomes a"b. Two literals that touch are therefore one string.
          if (s.pos + 1 < x.size() && x[s.pos + 1] == '"') {
            s.pos += 2;
            continue;
          }
          break;
        }
        ++s.pos;
      }
      std::string body = x.substr(b, s.pos - b);
      ++s.pos;
      t.kind = TokenKind::String;
      t.text = unescape_string(body, t.where);
      return t;
    }
    if (c == '\'') {
      size_t b = ++s.pos;
      while (s.pos < x.size() && x[s.pos] != '\'' && x[s.pos] != '\n') {
        if (x[s.pos] == '\\') ++s.pos;
        ++s.pos;
      }
      if (s.pos >= x.size() || x[s.pos] != '\'') throw RcError(t.where, "character literal without closing quote");
      std::string v = unescape_string(x.substr(b, s.pos - b), t.where);
      ++s.pos;
      // Counted in bytes after escapes are resolved: '\n' is one, while a letter outside ASCII
      // takes several in UTF-8 and is refused.
      if (v.size() != 1) throw RcError(t.where, "character literal must hold one character");
      t.kind = TokenKind::Number;
      t.text = "'" + v + "'";
      // Going through unsigned char keeps the value in 0 to 255, so '\xff' is 255 and not -1.
      t.value = static_cast<unsigned char>(v[0]);
      return t;
    }
    static const std::string kPunct = ",|&+-*/()~!{}";
    if (kPunct.find(c) != std::string::npos) {
      ++s.pos;
      t.kind = TokenKind::Punct;
      t.text = std::string(1, c);
      return t;
    }
    throw RcError(t.where, std::string("unexpected character '") + c + "'");
  }
}

// The rest of the directive's line as tokens; line continuations join lines.
std::vector<Token> ScriptLexer::tokens_of_line(Source& s) {
  std::string line;
  // Taken before continuations raise s.line, so tokens from joined lines all report the line where
  // the directive began.
  int first_line = s.line;
  while (s.pos < s.text.size() && s.text[s.pos] != '\n') {
    if (s.text[s.pos] == '\\' && s.pos + 1 < s.text.size() && s.text[s.pos + 1] == '\n') {
      s.pos += 2;
      ++s.line;
      // The blank keeps words on both sides apart. The newline that ends the directive is left
      // unread for scan() to count.
      line += ' ';
      continue;
    }
    line += s.text[s.pos++];
  }
  // Starts with no conditionals and header_only off, so the text of a directive gives tokens even
  // inside a C header.
  Source sub;
  sub.path = s.path;
  sub.text = line;
  sub.line = first_line;
  std::vector<Token> out;
  // The sub-source must not see our conditional state as inactive: scan
  // it as a plain active script line.
  auto saved = std::move(m_stack);
  // An empty stack makes active() true for the scan. The Source behind s is owned by saved
  // meanwhile, so s remains valid.
  m_stack.clear();
  try {
    for (;;) {
      Token t = scan(sub);
      if (t.kind == TokenKind::End) break;
      out.push_back(std::move(t));
    }
  } catch (...) {
    m_stack = std::move(saved);
    throw;
  }
  m_stack = std::move(saved);
  return out;
}

// Recursive descent over tokens that were not macro-expanded, which is why defined() still sees
// the name itself. || binds weaker than &&, and ! and parentheses bind strongest. With A as 1 and
// B undefined, "A && !defined(B)" gives 1.
long long ScriptLexer::eval_condition(const std::vector<Token>& tk, const Location& where) const {
  size_t i = 0;
  auto peek = [&](const char* p) { return i < tk.size() && tk[i].kind == TokenKind::Punct && tk[i].text == p; };
  std::function<long long()> or_expr;
  std::function<long long()> unary = [&]() -> long long {
    if (i >= tk.size()) throw RcError(where, "#if expression ends too early");
    if (peek("!")) {
      ++i;
      return !unary();
    }
    if (peek("(")) {
      ++i;
      long long v = or_expr();
      if (!peek(")")) throw RcError(where, "missing ) in #if expression");
      ++i;
      return v;
    }
    const Token& t = tk[i++];
    if (t.kind == TokenKind::Number) return t.value;
    if (t.kind == TokenKind::Ident && t.text == "defined") {
      bool paren = peek("(");
      if (paren) ++i;
      if (i >= tk.size() || tk[i].kind != TokenKind::Ident) throw RcError(where, "defined needs a name");
      bool d = m_macros.count(tk[i++].text) > 0;
      if (paren) {
        if (!peek(")")) throw RcError(where, "missing ) after defined(");
        ++i;
      }
      return d;
    }
    if (t.kind == TokenKind::Ident) {
      auto m = m_macros.find(t.text);
      // As in C, an unknown name counts as 0. A macro whose body is more than one token, such as
      // -1 or (2), is refused below.
      if (m == m_macros.end()) return 0;
      if (m->second.body.size() == 1 && m->second.body[0].kind == TokenKind::Number) return m->second.body[0].value;
      throw RcError(where, "#if can only test macros that are plain numbers");
    }
    throw RcError(where, "unsupported #if expression");
  };
  auto and_expr = [&]() {
    long long v = unary();
    // The scanner yields single characters, so && arrives as two & tokens. A lone & is not
    // consumed and ends up in the check for leftover tokens.
    while (peek("&") && i + 1 < tk.size() && tk[i + 1].text == "&") {
      i += 2;
      // The right side is parsed before the values are combined; inside "v && unary()" a false v
      // would skip the call and leave its tokens unread.
      long long r = unary();
      v = v && r;
    }
    return v;
  };
  or_expr = [&]() {
    long long v = and_expr();
    while (peek("|") && i + 1 < tk.size() && tk[i + 1].text == "|") {
      i += 2;
      long long r = and_expr();
      v = v || r;
    }
    return v;
  };
  long long v = or_expr();
  if (i != tk.size()) throw RcError(where, "unsupported #if expression");
  return v;
}

void ScriptLexer::directive(Source& s) {
  Location where{s.path, s.line};
  while (s.pos < s.text.size() && (s.text[s.pos] == ' ' || s.text[s.pos] == '\t')) ++s.pos;
  size_t b = s.pos;
  while (s.pos < s.text.size() && is_ident_char(s.text[s.pos])) ++s.pos;
  std::string name = s.text.substr(b, s.pos - b);

  if (name == "if" || name == "ifdef" || name == "ifndef") {
    // Under a skipped parent the condition is not evaluated, so dead code may hold expressions
    // this lexer does not support. The entry is still pushed, to pair with its #endif.
    bool parent = active();
    bool taken = false;
    if (parent) {
      auto tk = tokens_of_line(s);
      if (name == "if") {
        taken = eval_condition(tk, where) != 0;
      } else {
        if (tk.size() != 1 || tk[0].kind != TokenKind::Ident) throw RcError(where, "#" + name + " needs one name");
        taken = (m_macros.count(tk[0].text) > 0) == (name == "ifdef");
      }
    } else {
      while (s.pos < s.text.size() && s.text[s.pos] != '\n') ++s.pos;
    }
    s.conds.push_back(Conditional{parent && taken, taken, parent, false, where.line});
    return;
  }
  if (name == "elif" || name == "else" || name == "endif") {
    if (s.conds.empty()) throw RcError(where, "#" + name + " without #if");
    Conditional& c = s.conds.back();
    if (name == "endif") {
      while (s.pos < s.text.size() && s.text[s.pos] != '\n') ++s.pos;
      s.conds.pop_back();
      return;
    }
    if (c.seen_else) throw RcError(where, "#" + name + " after #else");
    if (name == "else") {
      while (s.pos < s.text.size() && s.text[s.pos] != '\n') ++s.pos;
      c.seen_else = true;
      // Runs only if no earlier branch did. any_taken stays false under a skipped parent, which is
      // why parent_active is tested too.
      c.active = c.parent_active && !c.any_taken;
      c.any_taken = true;
      return;
    }
    // Once a branch was taken, later #elif expressions are skipped without being evaluated.
    if (c.parent_active && !c.any_taken) {
      bool taken = eval_condition(tokens_of_line(s), where) != 0;
      c.active = taken;
      c.any_taken = taken;
    } else {
      while (s.pos < s.text.size() && s.text[s.pos] != '\n') ++s.pos;
      c.active = false;
    }
    return;
  }
  // Has to follow the conditional directives, which must be tracked even in skipped text; the ones
  // below have effects or raise errors.
  if (!active()) {
    while (s.pos < s.text.size() && s.text[s.pos] != '\n') ++s.pos;
    return;
  }
  if (name == "include") {
    while (s.pos < s.text.size() && (s.text[s.pos] == ' ' || s.text[s.pos] == '\t')) ++s.pos;
    char open = s.pos < s.text.size() ? s.text[s.pos] : '\0';
    char close = open == '"' ? '"' : open == '<' ? '>' : '\0';
    if (close == '\0') throw RcError(where, "#include needs \"file\" or <file>");
    size_t nb = ++s.pos;
    while (s.pos < s.text.size() && s.text[s.pos] != close && s.text[s.pos] != '\n') ++s.pos;
    if (s.pos >= s.text.size() || s.text[s.pos] != close) throw RcError(where, "#include name without end");
    std::string inc = s.text.substr(nb, s.pos - nb);
    ++s.pos;
    auto rest = tokens_of_line(s);
    if (!rest.empty()) throw RcError(where, "unexpected text after #include");
    // Comes last, when the rest of the line has been read: s resumes at its line end once the
    // included file is done.
    push_file(find_include(inc, close == '"', s, where), where);
    return;
  }
  if (name == "define") {
    while (s.pos < s.text.size() && (s.text[s.pos] == ' ' || s.text[s.pos] == '\t')) ++s.pos;
    size_t nb = s.pos;
    while (s.pos < s.text.size() && is_ident_char(s.text[s.pos])) ++s.pos;
    std::string macro = s.text.substr(nb, s.pos - nb);
    if (macro.empty() || !is_ident_start(macro[0])) throw RcError(where, "#define needs a name");
    // Only a parenthesis that touches the name makes a function-like macro; "#define A (1)" is an
    // ordinary one.
    if (s.pos < s.text.size() && s.text[s.pos] == '(') {
      throw RcError(where, "function-like macro " + macro + " is not supported");
    }
    Macro m{tokens_of_line(s), where};
    auto old = m_macros.find(macro);
    if (old != m_macros.end()) {
      bool same = old->second.body.size() == m.body.size();
      // Compares the tokens' text, not their values. A header read twice passes, but 16 followed
      // by 0x10 counts as another value.
      for (size_t i = 0; same && i < m.body.size(); ++i) same = old->second.body[i].text == m.body[i].text;
      if (!same) {
        throw RcError(where, macro + " redefined with another value (first defined at " +
                                 old->second.where.file + ":" + std::to_string(old->second.where.line) + ")");
      }
      return;
    }
    m_macros.emplace(macro, std::move(m));
    return;
  }
  if (name == "undef") {
    auto tk = tokens_of_line(s);
    if (tk.size() != 1 || tk[0].kind != TokenKind::Ident) throw RcError(where, "#undef needs one name");
    // Erasing a name that was never defined does nothing, as in C.
    m_macros.erase(tk[0].text);
    return;
  }
  if (name == "pragma" || name.empty()) {
    while (s.pos < s.text.size() && s.text[s.pos] != '\n') ++s.pos;
    return;
  }
  if (name == "error") {
    size_t eb = s.pos;
    while (s.pos < s.text.size() && s.text[s.pos] != '\n') ++s.pos;
    throw RcError(where, "#error" + s.text.substr(eb, s.pos - eb));
  }
  throw RcError(where, "unknown directive #" + name);
}

}  // namespace pb::rc
