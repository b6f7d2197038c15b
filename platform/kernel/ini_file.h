// One profile (INI) file held as its lines, so that a change rewrites only
// the lines it touches: comments, blank lines, lines outside any section,
// odd lines and every line end stay byte for byte.
#pragma once

#include <string>
#include <vector>

namespace plat::kernel {

class IniFile {
 public:
  // Splits text into lines, each with its own line end ("\r\n", "\n", a
  // lone "\r" or, for a last line without one, nothing). A leading UTF-8
  // byte-order mark is set aside and written back in front.
  void parse(const std::string& text);
  std::string text() const;

  // Reads. Names match without regard to ASCII case; where a section or a
  // key appears twice, the first one counts.
  bool get(const std::string& section, const std::string& key, std::string* value) const;
  std::vector<std::string> section_names() const;
  std::vector<std::string> key_names(const std::string& section) const;

  // Changes. set() replaces the first line of the key (later duplicates go)
  // or adds it at the end of the first such section, making the section
  // when missing. erase_key() removes every line of the key in the
  // section; erase_section() every section of that name with its lines.
  // Each returns whether the text changed.
  bool set(const std::string& section, const std::string& key, const std::string& value);
  bool erase_key(const std::string& section, const std::string& key);
  bool erase_section(const std::string& section);

 private:
  enum class Kind { Other, Section, Key };
  struct Line {
    std::string body;  // the line without its end
    std::string end;   // "\r\n", "\n", "\r" or ""
    Kind kind = Kind::Other;
    std::string name;   // section or key name, trimmed
    std::string value;  // key value, trimmed and unquoted
  };
  static void classify(Line* line);
  // Index of the header of each section called name.
  std::vector<size_t> sections_named(const std::string& name) const;
  // One past the last line belonging to the section whose header is at i.
  size_t section_end(size_t i) const;
  // The first line of key in any of the sections secs, or size_t(-1).
  size_t first_key_line(const std::vector<size_t>& secs, const std::string& key) const;
  std::string new_line_end() const;

  std::string m_bom;          // the file's UTF-8 byte-order mark, or ""
  std::vector<Line> m_lines;  // the file, line by line
};

}  // namespace plat::kernel
