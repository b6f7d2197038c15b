#include "kernel/ini_file.h"

#include "kernel/kernel_internal.h"

namespace plat::kernel {

namespace {

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

void IniFile::classify(Line* line) {
  std::string t = trim(line->body);
  line->kind = Kind::Other;
  if (t.empty() || t[0] == ';') return;
  if (t[0] == '[') {
    // A header without its closing bracket still opens the section, as a
    // hand-edited "[Post Bell" would on the original platform.
    size_t close = t.find(']');
    line->kind = Kind::Section;
    line->name = trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return;
  }
  size_t eq = t.find('=');
  if (eq == std::string::npos) return;
  line->kind = Kind::Key;
  line->name = trim(t.substr(0, eq));
  std::string v = trim(t.substr(eq + 1));
  // One pair of enclosing quotes is not part of the value.
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
  line->value = v;
  if (line->name.empty()) line->kind = Kind::Other;
}

void IniFile::parse(const std::string& text) {
  m_lines.clear();
  // A byte-order mark written by an editor is not part of the first line;
  // it stays at the front of the file when the file is written back.
  static const std::string kBom = "\xEF\xBB\xBF";
  m_bom = text.compare(0, kBom.size(), kBom) == 0 ? kBom : "";
  size_t pos = m_bom.size();
  while (pos < text.size()) {
    // A line ends at "\r\n", "\n" or a lone "\r" (an old Mac editor).
    size_t brk = text.find_first_of("\r\n", pos);
    Line line;
    if (brk == std::string::npos) {
      line.body = text.substr(pos);
      pos = text.size();
    } else {
      size_t len = text.compare(brk, 2, "\r\n") == 0 ? 2 : 1;
      line.body = text.substr(pos, brk - pos);
      line.end = text.substr(brk, len);
      pos = brk + len;
    }
    classify(&line);
    m_lines.push_back(std::move(line));
  }
}

std::string IniFile::text() const {
  std::string out = m_bom;
  for (const Line& l : m_lines) out += l.body + l.end;
  return out;
}

std::vector<size_t> IniFile::sections_named(const std::string& name) const {
  std::vector<size_t> out;
  std::string want = trim(name);
  for (size_t i = 0; i < m_lines.size(); ++i)
    if (m_lines[i].kind == Kind::Section && EqualNoCase(m_lines[i].name, want)) out.push_back(i);
  return out;
}

size_t IniFile::section_end(size_t i) const {
  size_t j = i + 1;
  while (j < m_lines.size() && m_lines[j].kind != Kind::Section) ++j;
  return j;
}

std::string IniFile::new_line_end() const {
  // New lines follow the file's own habit; a new file gets Unix line ends.
  for (const Line& l : m_lines)
    if (!l.end.empty()) return l.end;
  return "\n";
}

bool IniFile::get(const std::string& section, const std::string& key, std::string* value) const {
  std::string want = trim(key);
  for (size_t s : sections_named(section)) {
    for (size_t j = s + 1, e = section_end(s); j < e; ++j) {
      if (m_lines[j].kind == Kind::Key && EqualNoCase(m_lines[j].name, want)) {
        *value = m_lines[j].value;
        return true;
      }
    }
  }
  return false;
}

std::vector<std::string> IniFile::section_names() const {
  std::vector<std::string> out;
  for (const Line& l : m_lines) {
    if (l.kind != Kind::Section) continue;
    bool seen = false;
    for (const std::string& n : out) seen = seen || EqualNoCase(n, l.name);
    if (!seen) out.push_back(l.name);
  }
  return out;
}

std::vector<std::string> IniFile::key_names(const std::string& section) const {
  std::vector<std::string> out;
  for (size_t s : sections_named(section)) {
    for (size_t j = s + 1, e = section_end(s); j < e; ++j) {
      if (m_lines[j].kind != Kind::Key) continue;
      bool seen = false;
      for (const std::string& n : out) seen = seen || EqualNoCase(n, m_lines[j].name);
      if (!seen) out.push_back(m_lines[j].name);
    }
  }
  return out;
}

bool IniFile::set(const std::string& section, const std::string& key, const std::string& value) {
  std::string k = trim(key);
  std::vector<size_t> secs = sections_named(section);
  // Replace the first line of the key and drop later duplicates, so that
  // what a read gives afterwards is what was written.
  // Erasing from the back leaves the lines before each erased one, and so
  // the first line of the key, where they were.
  const size_t first = first_key_line(secs, k);
  bool replaced = false;
  bool changed = false;
  for (size_t si = secs.size(); si-- > 0;) {
    size_t s = secs[si];
    for (size_t j = section_end(s); j-- > s + 1;) {
      Line& l = m_lines[j];
      if (l.kind != Kind::Key || !EqualNoCase(l.name, k)) continue;
      if (j == first) {
        std::string body = l.name + "=" + value;
        if (body != l.body) changed = true;
        l.body = body;
        classify(&l);
        replaced = true;
      } else {
        m_lines.erase(m_lines.begin() + long(j));
        changed = true;
      }
    }
  }
  if (replaced) return changed;
  std::string eol = new_line_end();
  Line line;
  line.body = k + "=" + value;
  line.end = eol;
  classify(&line);
  if (!secs.empty()) {
    // After the section's last non-blank line, so blank lines that part
    // sections stay between them.
    size_t s = secs[0];
    size_t at = section_end(s);
    while (at > s + 1 && m_lines[at - 1].kind == Kind::Other && trim(m_lines[at - 1].body).empty()) --at;
    if (m_lines[at - 1].end.empty()) m_lines[at - 1].end = eol;
    m_lines.insert(m_lines.begin() + long(at), line);
    return true;
  }
  if (!m_lines.empty()) {
    if (m_lines.back().end.empty()) m_lines.back().end = eol;
    if (!trim(m_lines.back().body).empty()) m_lines.push_back(Line{"", eol, Kind::Other, "", ""});
  }
  Line header;
  header.body = "[" + trim(section) + "]";
  header.end = eol;
  classify(&header);
  m_lines.push_back(header);
  m_lines.push_back(line);
  return true;
}

size_t IniFile::first_key_line(const std::vector<size_t>& secs, const std::string& key) const {
  for (size_t s : secs)
    for (size_t j = s + 1, e = section_end(s); j < e; ++j)
      if (m_lines[j].kind == Kind::Key && EqualNoCase(m_lines[j].name, key)) return j;
  return size_t(-1);
}

bool IniFile::erase_key(const std::string& section, const std::string& key) {
  std::string k = trim(key);
  bool changed = false;
  std::vector<size_t> secs = sections_named(section);
  for (size_t si = secs.size(); si-- > 0;) {
    size_t s = secs[si];
    for (size_t j = section_end(s); j-- > s + 1;) {
      if (m_lines[j].kind == Kind::Key && EqualNoCase(m_lines[j].name, k)) {
        m_lines.erase(m_lines.begin() + long(j));
        changed = true;
      }
    }
  }
  return changed;
}

bool IniFile::erase_section(const std::string& section) {
  std::vector<size_t> secs = sections_named(section);
  for (size_t si = secs.size(); si-- > 0;) {
    size_t s = secs[si];
    m_lines.erase(m_lines.begin() + long(s), m_lines.begin() + long(section_end(s)));
  }
  return !secs.empty();
}

}  // namespace plat::kernel
