// Errors of the resource compiler: where in which script, and what.
#pragma once

#include <stdexcept>
#include <string>

namespace pb::rc {

struct Location {
  std::string file;  // as the script or #include named it
  int line = 0;
};

// Thrown at the first error; the driver prints "file:line: message" and
// the build fails. One error per run is enough for a script this size.
class RcError : public std::runtime_error {
 public:
  RcError(Location where, const std::string& message)
      : std::runtime_error(message), m_where(std::move(where)) {}
  const Location& where() const { return m_where; }
  std::string formatted() const {
    return m_where.file + ":" + std::to_string(m_where.line) + ": " + what();
  }

 private:
  Location m_where;
};

}  // namespace pb::rc
