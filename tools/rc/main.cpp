// pbrc: compiles a resource script into a C++ source file.
//   pbrc [-I dir]... -o out.cpp [-d out.d] script.rc
// Errors print "file:line: message" and exit with status 1, leaving no
// output file behind, so the build stops at the script's mistake.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "CppEmitter.h"
#include "RcError.h"
#include "ScriptParser.h"

namespace {

int usage() {
  std::cerr << "usage: pbrc [-I dir]... -o out.cpp [-d out.d] script.rc\n";
  return 2;
}

// Make's quoting for a depfile path.
std::string dep_path(const std::string& p) {
  std::string out;
  for (char c : p) {
    if (c == ' ' || c == '#') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

// Writes through a temporary file and renames it, so a failed run never
// leaves a half-written output that a later build would take as current.
bool write_file(const std::string& path, const std::string& text) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    if (!out.flush()) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> includes;
  std::string output, depfile, script;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "-I" || a == "-o" || a == "-d") && i + 1 < argc) {
      std::string v = argv[++i];
      if (a == "-I") includes.push_back(v);
      if (a == "-o") output = v;
      if (a == "-d") depfile = v;
    } else if (a.rfind("-I", 0) == 0 && a.size() > 2) {
      includes.push_back(a.substr(2));
    } else if (!a.empty() && a[0] != '-' && script.empty()) {
      script = a;
    } else {
      return usage();
    }
  }
  if (script.empty() || output.empty()) return usage();

  std::vector<std::string> files;
  std::ostringstream cpp;
  try {
    plat::res::ResourceSet set = pb::rc::compile_script(script, includes, &files);
    pb::rc::CppEmitter(cpp, script.substr(script.rfind('/') + 1)).emit(set);
  } catch (const pb::rc::RcError& e) {
    std::cerr << e.formatted() << "\n";
    std::remove(output.c_str());
    return 1;
  }
  if (!write_file(output, cpp.str())) {
    std::cerr << output << ": cannot write\n";
    return 1;
  }
  if (!depfile.empty()) {
    std::string deps = dep_path(output) + ":";
    for (const auto& f : files) deps += " " + dep_path(f);
    if (!write_file(depfile, deps + "\n")) {
      std::cerr << depfile << ": cannot write\n";
      return 1;
    }
  }
  return 0;
}
