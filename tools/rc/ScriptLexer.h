// Tokens of a resource script, after the preprocessor: #include, #define of
// object-like macros, #undef, #ifdef / #ifndef / #if / #elif / #else /
// #endif, #pragma (ignored) and #error. Included C headers (.h, .hpp)
// contribute only their directives, so a header of #defines can be shared
// with the program's C++ code even when it also holds declarations.
//
// Not supported: function-like macros, token pasting, #if expressions
// beyond numbers, defined(NAME), !, && and ||.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RcError.h"

namespace pb::rc {

enum class TokenKind {
  End,     // end of the script
  Ident,   // names and keywords; keywords are told apart by the parser
  Number,  // integer literal (decimal, 0x hex, 0 octal, 'c' character)
  String,  // "..." with escapes resolved
  Punct,   // one of , | & + - * / ( ) ~ ! { }
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;  // identifier, punctuation, or the string's value
  long long value = 0;
  Location where;
};

class ScriptLexer {
 public:
  explicit ScriptLexer(std::vector<std::string> include_dirs);
  ~ScriptLexer();

  // Opens the main script; throws RcError when it cannot be read.
  void open(const std::string& path);

  // The next token with macros expanded; End at the end of the script.
  Token next();

  // Every file read so far (the script and its includes), for a depfile.
  const std::vector<std::string>& files_read() const { return m_files_read; }

 private:
  struct Source;
  struct Macro {
    std::vector<Token> body;
    Location where;
  };
  struct Conditional {
    bool active;      // this branch is taken
    bool any_taken;   // some branch of this #if chain was taken
    bool parent_active;
    bool seen_else;
    int line;         // of the #if, for an error when #endif is missing
  };

  Token raw_next();            // next token of the file stack, no macros
  Token scan(Source& s);       // next token of one source, or End at its end
  bool at_line_start(const Source& s) const;
  void directive(Source& s);
  void push_file(const std::string& path, const Location& from);
  std::string find_include(const std::string& name, bool quoted, const Source& from,
                           const Location& where) const;
  bool active() const;
  long long eval_condition(const std::vector<Token>& tokens, const Location& where) const;
  std::vector<Token> tokens_of_line(Source& s);

  std::vector<std::string> m_include_dirs;
  std::vector<std::unique_ptr<Source>> m_stack;
  std::vector<std::string> m_files_read;
  std::map<std::string, Macro> m_macros;
  std::vector<Token> m_pending;  // expanded macro tokens, next one at the back
  int m_expansion_budget = 0;    // guards against a macro that names itself
  Location m_end_where;          // last line of the script, for errors at its end
};

// Parses the text of a string literal body (between the quotes) with C
// escapes and "" for a quote. Exposed for tests.
std::string unescape_string(const std::string& body, const Location& where);

}  // namespace pb::rc
