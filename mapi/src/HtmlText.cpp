#include "HtmlText.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstring>

namespace pbmapi {
namespace {

bool is_named(const xmlNode* n, const char* const* names) {
  for (; *names; ++names)
    if (xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar*>(*names)) == 0) return true;
  return false;
}

// Elements whose content is no text to read.
const char* const kSkipped[] = {"head", "script", "style", "template", "noscript", nullptr};
// Elements that stand on lines of their own.
const char* const kBlocks[] = {"div", "li", "tr", "table", "ul", "ol", "dl", "dt", "dd", "blockquote", "pre",
                               "address", "center", "section", "article", "header", "footer", "form", "hr",
                               nullptr};
// Elements followed by an empty line, as a browser shows them.
const char* const kParagraphs[] = {"p", "h1", "h2", "h3", "h4", "h5", "h6", nullptr};

class TextBuilder {
 public:
  void walk(const xmlNode* node, bool pre) {
    // Iterative over siblings, recursive into children: libxml2 bounds the
    // depth of the tree it builds.
    for (const xmlNode* n = node; n; n = n->next) {
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
        text(reinterpret_cast<const char*>(n->content), pre);
        continue;
      }
      if (n->type != XML_ELEMENT_NODE) continue;
      if (is_named(n, kSkipped)) continue;
      static const char* const br[] = {"br", nullptr};
      if (is_named(n, br)) {
        newline();
        continue;
      }
      bool para = is_named(n, kParagraphs);
      bool block = para || is_named(n, kBlocks);
      static const char* const pre_tag[] = {"pre", nullptr};
      if (block) line_break();
      walk(n->children, pre || is_named(n, pre_tag));
      if (block) line_break();
      if (para) blank_line();
    }
  }

  std::string take() {
    while (!m_out.empty() && (m_out.back() == '\n' || m_out.back() == ' ')) m_out.pop_back();
    if (!m_out.empty()) m_out += '\n';
    return std::move(m_out);
  }

 private:
  void text(const char* s, bool pre) {
    if (!s) return;
    if (pre) {
      m_out += s;
      m_space = false;
      return;
    }
    // Runs of blanks and line ends show as one blank, none at a line start.
    for (const char* p = s; *p; ++p) {
      if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f') {
        m_space = true;
        continue;
      }
      if (m_space && !m_out.empty() && m_out.back() != '\n') m_out += ' ';
      m_space = false;
      m_out += *p;
    }
  }
  void newline() {
    m_out += '\n';
    m_space = false;
  }
  void line_break() {
    if (!m_out.empty() && m_out.back() != '\n') m_out += '\n';
    m_space = false;
  }
  void blank_line() {
    line_break();
    if (m_out.size() >= 2 && m_out[m_out.size() - 2] != '\n') m_out += '\n';
  }

  std::string m_out;
  bool m_space = false;  // blanks seen since the last character kept
};

}  // namespace

std::string html_to_text(const std::string& html) {
  if (html.empty()) return {};
  htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(std::min<size_t>(html.size(), INT32_MAX)), nullptr,
                                  "UTF-8", HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                               HTML_PARSE_NONET | HTML_PARSE_NOBLANKS);
  if (doc == nullptr) return {};
  TextBuilder b;
  b.walk(xmlDocGetRootElement(doc), false);
  xmlFreeDoc(doc);
  return b.take();
}

}  // namespace pbmapi
