// Splitting a command line the way the original platform's programs do.
#pragma once

#include <string>
#include <vector>

namespace plat::kernel {

// The words of a command line. Blanks and tabs separate words; a double
// quote starts or ends a quoted part, in which blanks belong to the word;
// 2n backslashes before a double quote give n backslashes and the quote
// acts, 2n+1 give n backslashes and a literal quote; other backslashes are
// plain characters. The first word (the program) knows no escapes: it ends
// at the next blank, or at the closing quote when it starts with one, so
// "C:\Program Files\x.exe" keeps its backslashes.
std::vector<std::string> SplitCommandLine(const std::string& line);

}  // namespace plat::kernel
