// m_lpCmdLine from argv: the arguments after the program name, joined as
// the original platform gives them to a program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afxwin.h"

namespace {

struct Case {
  std::vector<std::string> args;  // after the program name
  const char* want;
};

TEST(CommandLine, JoinsArgumentsWithoutAddingQuotes) {
  const Case cases[] = {
      {{}, ""},
      {{"-d", "NewMail"}, "-d NewMail"},
      {{"-d", "Exit"}, "-d Exit"},
      {{"-psecret", "-uKim"}, "-psecret -uKim"},
      // A profile whose name has a blank came from -u"My Profile".
      {{"-uMy Profile", "-ppw"}, "-u\"My Profile\" -ppw"},
      {{"-UMy Profile"}, "-U\"My Profile\""},
      // No other argument gets quotes the user did not type: "-d NewMail"
      // as one argument stays recognisable, and a password with a blank
      // gets no quote inside it.
      {{"-d NewMail"}, "-d NewMail"},
      {{"-ppass word"}, "-ppass word"},
      {{"two words"}, "two words"},
      // Quotes the caller wrote stay as they are.
      {{"-u\"My Profile\""}, "-u\"My Profile\""},
      {{""}, "\"\""},
      {{"a", "", "b"}, "a \"\" b"},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("postbell")};
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    EXPECT_EQ(AfxJoinCommandLine(static_cast<int>(argv.size()), argv.data()), c.want)
        << "with " << c.args.size() << " arguments";
  }
}

}  // namespace
