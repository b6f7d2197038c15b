/*
 * Turns help text into topics made of blocks and runs, and answers lookups by id, context number
 * and keyword. Loading reads the whole file into memory and passes it to the text parser, which
 * feeds a line-driven state machine and checks the links once all topics are known. The first
 * error stops the parse with a message, and the caller's HelpFile is replaced only on success.
 * Topic lookups return pointers into the `topics` vector, so they hold only while that vector
 * stays unchanged.
 */
#include "user/help/help_file.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace plat::user::help {
namespace {

constexpr const char* kMagic = "POSTBELL HELP 1";

// Strips spaces and tabs; a string of nothing else becomes empty.
std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool same_word(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Control characters (a stray tab, a carriage return of a file written
// elsewhere) would be drawn as boxes; they read as spaces.
std::string clean(std::string line) {
  // The carriage return of a CR LF line end is removed rather than turned into a trailing space.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // The comparison is made unsigned because bytes of 0x80 and above may be negative as `char` and
  // would then be blanked as control characters.
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return line;
}

// Holds the state between lines. Lines must come in order, numbered from 1, up to the first false;
// `finish` comes last. The topic being read is the last one in the output.
class Parser {
 public:
  Parser(HelpFile* out, std::string* error) : m_out(out), m_error(error) {}

  // The order of the tests matters: comments and topic lines count in every state, header lines
  // only right after a topic line, and what remains is body text.
  bool line(int number, const std::string& raw) {
    m_line = number;
    std::string s = clean(raw);
    if (number == 1) return trim(s) == kMagic || fail("not a help file (the first line must be \"" + std::string(kMagic) + "\")");
    // Skipped without touching the state, so a comment can stand inside a paragraph or a header
    // without ending it. The semicolon must be in the first column, since `s` is not trimmed.
    if (starts_with(s, ";")) return true;
    if (starts_with(s, "== ")) return topic_line(s.substr(3));
    if (!m_in_topic) {
      if (starts_with(s, "title:")) {
        m_out->title = trim(s.substr(6));
        return true;
      }
      if (trim(s).empty()) return true;
      return fail("text before the first topic");
    }
    if (m_in_header && starts_with(s, "context:")) return context_line(s.substr(8));
    if (m_in_header && starts_with(s, "keywords:")) return keywords_line(s.substr(9));
    // Any other line ends the header, even a blank one; a later "context:" line is ordinary text.
    m_in_header = false;
    std::string t = trim(s);
    if (t.empty()) {
      end_block();
      return true;
    }
    if (starts_with(t, "## ")) {
      end_block();
      return add_block(BlockKind::Heading, trim(t.substr(3)));
    }
    if (starts_with(t, "* ")) {
      end_block();
      return add_block(BlockKind::Item, trim(t.substr(2)));
    }
    // Lines of a paragraph are joined with one space. Headings and items do not stay open, so a
    // plain line after an item starts a new paragraph.
    if (m_open_paragraph) return append_text(" " + t);
    return add_block(BlockKind::Paragraph, t);
  }

  // Links are checked here and not while reading, because a link may name a topic that comes later
  // in the text.
  bool finish() {
    if (m_out->topics.empty()) return fail("the file has no topic");
    // Every link must lead somewhere: a dead link is found now, not when a
    // user follows it.
    for (const Topic& t : m_out->topics)
      for (const Block& b : t.blocks)
        for (const Run& r : b.runs)
          if (!r.link.empty() && !m_out->by_id(r.link)) {
            *m_error = "topic \"" + t.id + "\": a link to \"" + r.link + "\", which is no topic";
            return false;
          }
    return true;
  }

 private:
  Topic& topic() { return m_out->topics.back(); }

  // Returns false so that callers can report and leave in one statement.
  bool fail(const std::string& what) {
    *m_error = "line " + std::to_string(m_line) + ": " + what;
    return false;
  }

  bool topic_line(const std::string& rest) {
    // The first bar separates id and heading; later bars stay in the heading, so "a | B | C" gives
    // the id "a" and the heading "B | C".
    size_t bar = rest.find('|');
    if (bar == std::string::npos) return fail("a topic line needs \"id | heading\"");
    std::string id = trim(rest.substr(0, bar)), title = trim(rest.substr(bar + 1));
    if (id.empty() || title.empty()) return fail("a topic needs an id and a heading");
    // These characters would clash with the \"[[text|topic]]\" form of a link.
    if (id.find_first_of(" []|") != std::string::npos) return fail("a topic id has no blanks, brackets or bars");
    if (!m_ids.insert(id).second) return fail("a second topic \"" + id + "\"");
    m_out->topics.push_back(Topic{id, title, {}, {}, {}});
    m_in_topic = true;
    m_in_header = true;
    m_open_paragraph = false;
    return true;
  }

  bool context_line(const std::string& rest) {
    std::string t = trim(rest);
    // strtoul sets errno on overflow but does not clear it on success, so an old error would
    // otherwise count against this number.
    errno = 0;
    char* end = nullptr;
    // Base 0 reads the prefix: "0x10" is 16, "010" is 8 and "10" is 10.
    unsigned long v = std::strtoul(t.c_str(), &end, 0);
    // The empty test is needed because strtoul on an empty string also stops at the terminator.
    // The upper bound matters where unsigned long has 64 bits and the cast below would cut the
    // value.
    if (t.empty() || *end || errno || v > 0xFFFFFFFFul) return fail("\"" + t + "\" is not a context number");
    topic().contexts.push_back(static_cast<uint32_t>(v));
    return true;
  }

  bool keywords_line(const std::string& rest) {
    std::stringstream words(rest);
    std::string w;
    // Empty entries are dropped: "print; page;;" gives "print" and "page".
    while (std::getline(words, w, ';'))
      if (!trim(w).empty()) topic().keywords.push_back(trim(w));
    return true;
  }

  void end_block() { m_open_paragraph = false; }

  bool add_block(BlockKind kind, const std::string& text) {
    // The block has to exist before append_text, which writes to the last block.
    topic().blocks.push_back(Block{kind, {}});
    m_open_paragraph = kind == BlockKind::Paragraph;
    return append_text(text);
  }

  // Splits text into plain runs and links and appends them to the last
  // block.
  bool append_text(const std::string& text) {
    std::vector<Run>& runs = topic().blocks.back().runs;
    size_t at = 0;
    while (at < text.size()) {
      size_t open = text.find("[[", at);
      std::string plain = text.substr(at, open == std::string::npos ? std::string::npos : open - at);
      if (!plain.empty()) {
        // Plain text joins a plain run before it, so a paragraph continued over several lines does
        // not gather a run for each line.
        if (!runs.empty() && runs.back().link.empty()) runs.back().text += plain;
        else runs.push_back(Run{plain, ""});
      }
      if (open == std::string::npos) break;
      size_t close = text.find("]]", open);
      if (close == std::string::npos) return fail("a link without its \"]]\"");
      // In the example the brackets open at 4 and close at 17, so the inner text is 11 characters
      // from 6, and the scan resumes at 19.
      std::string inner = text.substr(open + 2, close - open - 2);
      size_t bar = inner.find('|');
      if (bar == std::string::npos) return fail("a link needs \"[[text|topic]]\"");
      std::string shown = trim(inner.substr(0, bar)), target = trim(inner.substr(bar + 1));
      if (shown.empty() || target.empty()) return fail("a link needs a text and a topic");
      runs.push_back(Run{shown, target});
      at = close + 2;
    }
    return true;
  }

  HelpFile* m_out;
  std::string* m_error;
  bool m_in_topic = false;         // a topic is being read: the last one of m_out->topics
  bool m_in_header = false;     // still in the topic's context and keywords lines
  bool m_open_paragraph = false;  // the next text line continues the last paragraph
  int m_line = 0;
  std::set<std::string> m_ids;
};

}  // namespace

// Compares ids exactly, case included; null when there is no such topic.
const Topic* HelpFile::by_id(const std::string& id) const {
  for (const Topic& t : topics)
    if (t.id == id) return &t;
  return nullptr;
}

// When several topics claim the same number, the first in file order wins.
const Topic* HelpFile::by_context(uint32_t context) const {
  for (const Topic& t : topics)
    if (std::find(t.contexts.begin(), t.contexts.end(), context) != t.contexts.end()) return &t;
  return nullptr;
}

// Ignores case and blanks around the wanted word, and returns the matches in file order.
std::vector<const Topic*> HelpFile::by_keyword(const std::string& keyword) const {
  std::vector<const Topic*> out;
  std::string want = trim(keyword);
  for (const Topic& t : topics)
    for (const std::string& k : t.keywords)
      if (same_word(k, want)) {
        out.push_back(&t);
        // One match is enough; a topic that repeats a keyword is listed once.
        break;
      }
  return out;
}

// Words that differ only in case are merged, and the first spelling in the file is the one shown.
std::vector<std::string> HelpFile::all_keywords() const {
  std::vector<std::string> out;
  for (const Topic& t : topics)
    for (const std::string& k : t.keywords)
      if (std::none_of(out.begin(), out.end(), [&](const std::string& o) { return same_word(o, k); }))
        out.push_back(k);
  std::sort(out.begin(), out.end(),
            [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  return out;
}

bool parse_help_text(const std::string& text, HelpFile* out, std::string* error) {
  // Parsed into a local object, so a failure halfway leaves the caller's `out` as it was.
  HelpFile file;
  Parser parser(&file, error);
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line))
    if (!parser.line(++number, line)) return false;
  // Empty text yields no line at all, so the parser never got to check the first one.
  if (number == 0) {
    *error = "line 1: not a help file (it is empty)";
    return false;
  }
  if (!parser.finish()) return false;
  *out = std::move(file);
  return true;
}

bool load_help_file(const std::string& path, HelpFile* out, std::string* error) {
  // Binary mode keeps the bytes as they are, so the size found by seeking matches what is read;
  // clean deals with carriage returns.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open \"" + path + "\"";
    return false;
  }
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  // The size is checked before the buffer is allocated. The negative test comes first because
  // tellg gives -1 on failure, which the unsigned cast would turn into a huge number.
  if (size < 0 || static_cast<uint64_t>(size) > kMaxHelpFileBytes) {
    *error = "\"" + path + "\" is too large for a help file";
    return false;
  }
  in.seekg(0);
  std::string text(static_cast<size_t>(size), '\0');
  if (!in.read(text.data(), size)) {
    *error = "cannot read \"" + path + "\"";
    return false;
  }
  return parse_help_text(text, out, error);
}

}  // namespace plat::user::help
