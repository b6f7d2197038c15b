/*
 * Cuts a command line into words in one forward pass: the program first, without escapes, then
 * each argument with its backslash runs resolved.
 */
#include "kernel/command_line.h"

namespace plat::kernel {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0, n = line.size();
  while (i < n && blank(line[i])) ++i;
  if (i >= n) return words;

  // The program.
  std::string program;
  bool quoted = false;
  while (i < n && (quoted || !blank(line[i]))) {
    if (line[i] == '"') quoted = !quoted;
    else program += line[i];
    ++i;
  }
  words.push_back(program);

  // The arguments.
  for (;;) {
    while (i < n && blank(line[i])) ++i;
    if (i >= n) break;
    std::string word;
    quoted = false;
    while (i < n && (quoted || !blank(line[i]))) {
      if (line[i] == '\\') {
        // The run is counted whole first, since the character after it decides its meaning: three
        // backslashes and a quote give 3 / 2 = 1 backslash and a literal quote.
        size_t run = 0;
        while (i < n && line[i] == '\\') {
          ++run;
          ++i;
        }
        if (i < n && line[i] == '"') {
          word.append(run / 2, '\\');
          // An even run leaves the quote unread, so the next turn toggles quoted.
          if (run % 2) {
            word += '"';
            ++i;
          }
        } else {
          word.append(run, '\\');
        }
        continue;
      }
      if (line[i] == '"') {
        quoted = !quoted;
        ++i;
        continue;
      }
      word += line[i++];
    }
    // Pushed even when empty, so a bare "" still counts as an argument.
    words.push_back(word);
  }
  return words;
}

}  // namespace plat::kernel
