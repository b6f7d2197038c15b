#include "user/help/help_layout.h"

#include <algorithm>

namespace plat::user::help {
namespace {

// Length in bytes of the UTF-8 character that starts at s[i].
size_t char_length(const std::string& s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
  return std::min(n, s.size() - i);
}

class Placer {
 public:
  Placer(HDC dc, const Fonts& fonts, Layout* out, int width)
      : m_dc(dc), m_fonts(fonts), m_out(out), m_left(kMargin), m_right(std::max(width - kMargin, kMargin + 1)) {}

  SIZE measure(Face face, const std::string& text) {
    SelectObject(m_dc, m_fonts.of(face));
    SIZE s{0, 0};
    GetTextExtentPoint32(m_dc, text.c_str(), static_cast<int>(text.size()), &s);
    return s;
  }

  // Starts a block at the left margin, `indent` pixels in, `gap` below
  // the last one.
  void begin_block(int indent, int gap) {
    m_y = m_y_next + (m_y_next > kMargin ? gap : 0);
    m_line_height = 0;
    m_indent = indent;
    m_x = m_left + indent;
    m_line_start = true;
  }

  void end_block() { m_y_next = m_y + m_line_height; }

  // Later lines of the block start `indent` pixels in, and so does the
  // rest of this one.
  void indent_rest(int indent) {
    m_indent = indent;
    m_x = std::max(m_x, m_left + indent);
    m_line_start = true;
  }

  // Places the words of `text`, the first one after a blank when
  // `blank_before`; whether the text ends with a blank.
  bool place_text(const std::string& text, Face face, int link, bool blank_before) {
    int space = measure(face, " ").cx;
    size_t at = 0;
    bool blank = blank_before;
    while (at < text.size()) {
      if (text[at] == ' ') {
        blank = true;
        ++at;
        continue;
      }
      size_t end = text.find(' ', at);
      if (end == std::string::npos) end = text.size();
      place_word(text.substr(at, end - at), face, link, blank ? space : 0);
      blank = false;
      at = end;
    }
    return blank;
  }

  void add_rule_below() {
    m_out->rule_y = m_y_next + 3;
    m_y_next += 6;
  }

  int bottom() const { return m_y_next + kMargin; }

 private:
  void new_line() {
    m_y += std::max(m_line_height, measure(Face::Body, "X").cy);
    m_line_height = 0;
    m_x = m_left + m_indent;
    m_line_start = true;
  }

  void place_word(const std::string& word, Face face, int link, int space) {
    SIZE s = measure(face, word);
    if (!m_line_start && m_x + space + s.cx > m_right) new_line();
    // A link's blanks are part of it, so that its underline runs on.
    const PlacedWord* last = m_out->words.empty() ? nullptr : &m_out->words.back();
    if (!m_line_start && space && link >= 0 && last && last->link == link && last->y == m_y) {
      std::string joined = " " + word;
      put(joined, face, link, measure(face, joined));
      return;
    }
    if (!m_line_start) m_x += space;
    if (m_x + s.cx > m_right && m_line_start) return place_broken(word, face, link);
    put(word, face, link, s);
  }

  // A word wider than the whole line: as many characters as fit on each
  // line, at least one. The first guess comes from the width of an "x", so
  // that a very long word costs a few measurements a line, not one per
  // character.
  void place_broken(const std::string& word, Face face, int link) {
    int x_width = std::max(1, static_cast<int>(measure(face, "x").cx));
    size_t at = 0;
    while (at < word.size()) {
      size_t guess = static_cast<size_t>(std::max(1, (m_right - m_x) / x_width));
      size_t end = advance(word, at, guess);
      SIZE fit = measure(face, word.substr(at, end - at));
      while (m_x + fit.cx > m_right && end > at + char_length(word, at)) {
        end = back_one(word, at, end);
        fit = measure(face, word.substr(at, end - at));
      }
      while (end < word.size()) {
        size_t next = end + char_length(word, end);
        SIZE s = measure(face, word.substr(at, next - at));
        if (m_x + s.cx > m_right) break;
        end = next;
        fit = s;
      }
      put(word.substr(at, end - at), face, link, fit);
      at = end;
      if (at < word.size()) new_line();
    }
  }

  // The end of `count` characters from `at`, or the word's end.
  static size_t advance(const std::string& s, size_t at, size_t count) {
    while (count-- > 0 && at < s.size()) at += char_length(s, at);
    return at;
  }

  // The start of the last character before `end`, not before `start`.
  static size_t back_one(const std::string& s, size_t start, size_t end) {
    size_t i = end;
    while (i > start) {
      --i;
      if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) break;
    }
    return i;
  }

  void put(const std::string& text, Face face, int link, SIZE s) {
    PlacedWord w{text, m_x, m_y, static_cast<int>(s.cx), static_cast<int>(s.cy), face, link};
    if (link >= 0) m_out->links[static_cast<size_t>(link)].rects.push_back(RECT{w.x, w.y, w.x + w.width, w.y + w.height});
    m_out->words.push_back(std::move(w));
    m_x += s.cx;
    m_line_height = std::max(m_line_height, static_cast<int>(s.cy));
    m_line_start = false;
  }

  HDC m_dc;
  const Fonts& m_fonts;
  Layout* m_out;
  int m_left, m_right;       // the text's margins
  int m_x = 0, m_y = 0;      // where the next word goes
  int m_y_next = kMargin;    // where the next block may start
  int m_indent = 0;
  int m_line_height = 0;
  bool m_line_start = true;  // nothing on the current line yet
};

}  // namespace

HFONT Fonts::of(Face f) const {
  switch (f) {
    case Face::Title: return title;
    case Face::Heading: return heading;
    case Face::Link: return link;
    case Face::Body: break;
  }
  return body;
}

Layout layout_topic(HDC dc, const Fonts& fonts, const Topic& topic, int width) {
  Layout out;
  HGDIOBJ old = SelectObject(dc, fonts.body);
  Placer p(dc, fonts, &out, width);
  p.begin_block(0, 0);
  p.place_text(topic.title, Face::Title, -1, false);
  p.end_block();
  p.add_rule_below();
  for (const Block& b : topic.blocks) {
    bool heading = b.kind == BlockKind::Heading;
    if (b.kind == BlockKind::Item) {
      p.begin_block(0, 4);
      p.place_text("\xE2\x80\xA2", Face::Body, -1, false);  // a bullet
      int indent = p.measure(Face::Body, "\xE2\x80\xA2  ").cx;
      p.indent_rest(indent);  // the item's text beside the bullet
    } else {
      p.begin_block(0, heading ? 12 : 8);
    }
    bool blank = false;
    for (const Run& r : b.runs) {
      int link = -1;
      if (!r.link.empty()) {
        out.links.push_back(PlacedLink{r.link, {}});
        link = static_cast<int>(out.links.size()) - 1;
      }
      Face face = heading ? Face::Heading : (link >= 0 ? Face::Link : Face::Body);
      // Runs meet without a blank unless the text has one.
      blank = p.place_text(r.text, face, link, blank);
    }
    p.end_block();
  }
  out.height = p.bottom();
  SelectObject(dc, old);
  return out;
}

}  // namespace plat::user::help
