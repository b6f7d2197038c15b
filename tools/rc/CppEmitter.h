// Writes a compiled resource set as one C++ source file: the set's
// initialisers and the static object that registers them for the module
// the file is linked into (its own address is the anchor).
#pragma once

#include <ostream>
#include <string>

#include "res/restypes.h"

namespace pb::rc {

class CppEmitter {
 public:
  CppEmitter(std::ostream& out, std::string script_name) : m_out(out), m_script(std::move(script_name)) {}
  void emit(const plat::res::ResourceSet& set);

 private:
  void dialog(const plat::res::DialogTemplate& d);
  void menu_items(const std::vector<plat::res::MenuItem>& items, int indent);
  void accelerators(const plat::res::AcceleratorTable& a);
  void icon(const plat::res::IconImage& i);

  std::ostream& m_out;
  std::string m_script;
};

// A C++ string literal for any bytes: printable ASCII as is, UTF-8 bytes
// as they are, everything else as three-digit octal escapes.
std::string cpp_literal(const std::string& s);

}  // namespace pb::rc
