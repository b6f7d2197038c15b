// Help files: our own plain-text format, read into topics that the help
// window shows. A help file is UTF-8 text:
//
//   POSTBELL HELP 1                      the first line, exactly
//   title: Postbell Help                 the window's caption
//   ; a comment line
//   == about | About Post Bell           a topic: its id and its heading
//   context: 0x20064                     HELP_CONTEXT numbers (any number of lines)
//   keywords: About; Version             HELP_KEY words, separated by ';'
//   Text lines join into one paragraph   up to a blank line.
//   See [[the menus|menus]].             a link: [[shown text|topic id]]
//   ## A subheading                      a heading inside the topic
//   * A list item                        one item a line
//
// The context and keywords lines belong to the topic line above them and
// come before its text. The first topic is the contents. Keywords match
// without regard to letter case. A file that breaks these rules is not
// read at all: the error names its line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::user::help {

// A piece of text within a block: plain, or a link to another topic.
struct Run {
  std::string text;
  std::string link;  // the target topic's id; empty for plain text
};

enum class BlockKind { Paragraph, Heading, Item };

struct Block {
  BlockKind kind = BlockKind::Paragraph;
  std::vector<Run> runs;
};

struct Topic {
  std::string id;
  std::string title;
  std::vector<uint32_t> contexts;
  std::vector<std::string> keywords;
  std::vector<Block> blocks;
};

struct HelpFile {
  std::string title;
  std::vector<Topic> topics;

  const Topic* contents() const { return topics.empty() ? nullptr : &topics.front(); }
  const Topic* by_id(const std::string& id) const;
  const Topic* by_context(uint32_t context) const;
  // Topics that carry `keyword` (any letter case), in file order.
  std::vector<const Topic*> by_keyword(const std::string& keyword) const;
  // Every keyword once (the spelling of its first use), sorted without
  // regard to letter case.
  std::vector<std::string> all_keywords() const;
};

// Files larger than this are refused rather than read: a help file is a
// few dozen kilobytes.
constexpr size_t kMaxHelpFileBytes = 4u << 20;

// Reads `text`; false with *error = "line N: ..." when it breaks the rules.
bool parse_help_text(const std::string& text, HelpFile* out, std::string* error);

// Reads the file at `path`; false with *error when it cannot be read or
// parsed.
bool load_help_file(const std::string& path, HelpFile* out, std::string* error);

}  // namespace plat::user::help
