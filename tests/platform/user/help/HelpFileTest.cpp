// The help file format: what a good file gives, the errors of a bad one
// with their line, and the help file the program ships.
#include <gtest/gtest.h>

#include <strings.h>

#include <string>
#include <vector>

#include "user/help/help_file.h"

namespace {

using plat::user::help::BlockKind;
using plat::user::help::HelpFile;
using plat::user::help::Topic;

const std::string kFixture = std::string(PB_TEST_SOURCE_DIR) + "/fixture.hlp";

TEST(HelpFile, ReadsTopicsContextsKeywordsAndLinks) {
  HelpFile f;
  std::string error;
  ASSERT_TRUE(plat::user::help::load_help_file(kFixture, &f, &error)) << error;
  EXPECT_EQ(f.title, "Test Help");
  ASSERT_EQ(f.topics.size(), 3u);
  EXPECT_EQ(f.contents()->id, "home");

  // Two text lines make one paragraph; the links keep their targets.
  const Topic& home = f.topics[0];
  ASSERT_EQ(home.blocks.size(), 1u);
  // Flattened into pairs of text and target so that one comparison checks the number, order and
  // content of the runs. Plain text has an empty target.
  std::vector<std::pair<std::string, std::string>> runs;
  for (const auto& r : home.blocks[0].runs) runs.push_back({r.text, r.link});
  EXPECT_EQ(runs, (std::vector<std::pair<std::string, std::string>>{
                      {"Go to ", ""}, {"the second topic", "second"}, {" or to ", ""}, {"the third one", "third"}, {".", ""}}));

  // The lookups return pointers into f.topics, so comparing addresses proves that the very topic
  // was found. The next number, 0x20065, belongs to no topic and gives null rather than a near
  // match.
  EXPECT_EQ(f.by_context(0x20064), &f.topics[1]);
  EXPECT_EQ(f.by_context(0x20065), nullptr);
  // Keywords are matched without regard to case: the file spells this one "Options Login".
  EXPECT_EQ(f.by_keyword("OPTIONS LOGIN"), std::vector<const Topic*>{&f.topics[1]});
  // A keyword may belong to several topics, which come back in file order; all_keywords still
  // lists it once.
  EXPECT_EQ(f.by_keyword("Shared"), (std::vector<const Topic*>{&f.topics[1], &f.topics[2]}));
  EXPECT_EQ(f.all_keywords(), (std::vector<std::string>{"Home", "Options Login", "Shared"}));

  const Topic& third = f.topics[2];
  ASSERT_EQ(third.blocks.size(), 2u);
  EXPECT_EQ(third.blocks[0].kind, BlockKind::Heading);
  EXPECT_EQ(third.blocks[1].kind, BlockKind::Item);
}

TEST(HelpFile, BadFilesAreRefusedWithTheLineAtFault) {
  struct Case {
    const char* text;
    const char* error_part;
  };
  const Case cases[] = {
      {"", "line 1"},
      {"WINHELP 3\n== a | A\n", "line 1: not a help file"},
      {"POSTBELL HELP 1\ntitle: T\n", "no topic"},
      {"POSTBELL HELP 1\nstray text\n== a | A\n", "line 2: text before the first topic"},
      {"POSTBELL HELP 1\n== a | A\n== a | B\n", "line 3: a second topic \"a\""},
      {"POSTBELL HELP 1\n== a\n", "line 2"},
      {"POSTBELL HELP 1\n== a b | A\n", "line 2"},
      {"POSTBELL HELP 1\n== a | A\ncontext: twelve\n", "line 3: \"twelve\" is not a context number"},
      {"POSTBELL HELP 1\n== a | A\nsee [[b|b\n", "line 3: a link without"},
      {"POSTBELL HELP 1\n== a | A\nsee [[nowhere]]\n", "line 3"},
      {"POSTBELL HELP 1\n== a | A\nsee [[b|missing]]\n", "\"missing\", which is no topic"},
  };
  for (const Case& c : cases) {
    HelpFile f;
    std::string error;
    EXPECT_FALSE(plat::user::help::parse_help_text(c.text, &f, &error)) << c.text;
    // Only a part of the message is compared, so the rest of its wording may change freely.
    EXPECT_NE(error.find(c.error_part), std::string::npos) << c.text << " -> " << error;
    // This matters where the fault comes late: in the duplicate case a good topic has already been
    // read when the error turns up.
    EXPECT_TRUE(f.topics.empty()) << "nothing is kept of a refused file";
  }
}

TEST(HelpFile, ControlCharactersAndCarriageReturnsReadAsSpaces) {
  HelpFile f;
  std::string error;
  // The tab and the \x01 each become one space, giving "x y z", while the carriage returns at the
  // line ends leave nothing behind in the title or the text. The hex escape stops before the z,
  // which is not a hex digit.
  ASSERT_TRUE(plat::user::help::parse_help_text("POSTBELL HELP 1\r\n== a | A\r\nx\ty\x01z\r\n", &f, &error)) << error;
  EXPECT_EQ(f.topics[0].title, "A");
  EXPECT_EQ(f.topics[0].blocks[0].runs[0].text, "x y z");
}

TEST(HelpFile, MissingFileSaysSo) {
  HelpFile f;
  std::string error;
  EXPECT_FALSE(plat::user::help::load_help_file(kFixture + ".gone", &f, &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// The file beside the program: readable, every link leads to a topic (the
// parser checks that), each dialog's F1 finds its topic, the keywords the
// dialogs ask for exist once, and every menu command has a topic.
TEST(ShippedHelpFile, HasATopicForEveryCommandDialogAndPopupAction) {
  // Dialog contexts are 0x20000 plus the template number, so template 100, which is 0x64, is
  // looked up as 0x20064.
  HelpFile f;
  std::string error;
  ASSERT_TRUE(plat::user::help::load_help_file(std::string(PB_BIN_DIR) + "/postbell.hlp", &f, &error)) << error;
  EXPECT_EQ(f.title, "Postbell Help");
  // Exactly one match is wanted, because a keyword shared by several topics opens a list of them
  // instead of the topic itself.
  for (const char* key : {"Options Login", "Options Setup"}) EXPECT_EQ(f.by_keyword(key).size(), 1u) << key;
  // Dialog templates 100 (About), 102 to 105, 107 to 110.
  for (uint32_t dialog : {100u, 102u, 103u, 104u, 105u, 107u, 108u, 109u, 110u})
    EXPECT_NE(f.by_context(0x20000 + dialog), nullptr) << dialog;
  // This list is kept by hand, so a new command is checked only after its keyword is added here.
  const char* commands[] = {"Exit", "Status Bar", "Configuration", "Setup", "Alert Time", "Login",
                            "Sound file", "Beep", "Popup box", "Popup Details", "Always on Top", "Help Index",
                            "About", "Save Icon Posn", "Auto Icon Posn", "Hide Icon", "Run Mail", "Send Mail",
                            "Close All Popups", "No", "Remind", "Wait", "Del", "Mail", "Read", "Read window"};
  // Unlike the dialog keywords above, these may lead to more than one topic.
  for (const char* c : commands) EXPECT_FALSE(f.by_keyword(c).empty()) << c;
}

}  // namespace
