/*
 * Gives each kernel test a throwaway Windows directory and plain file helpers. The constructor
 * makes a unique folder and points POSTBELL_WINDIR at windows/ inside it; the destructor puts the
 * variable back, then deletes the tree. The variable belongs to the whole process, so overlapping
 * instances must end in reverse order.
 */
#include "kernel_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kernel_test {

TempWinDir::TempWinDir() {
  std::string tmpl = std::filesystem::temp_directory_path().string() + "/pbkernel.XXXXXX";
  char* made = ::mkdtemp(tmpl.data());
  if (!made) std::abort();
  m_root = made;
  m_windir = m_root + "/windows";
  ::mkdir(m_windir.c_str(), 0700);
  if (const char* old = std::getenv("POSTBELL_WINDIR")) {
    m_old = old;
    // Tells a variable set to nothing from one not set at all, which the destructor must unset.
    m_had_old = true;
  }
  ::setenv("POSTBELL_WINDIR", m_windir.c_str(), 1);
}

TempWinDir::~TempWinDir() {
  if (m_had_old) ::setenv("POSTBELL_WINDIR", m_old.c_str(), 1);
  else ::unsetenv("POSTBELL_WINDIR");
  std::error_code ec;
  std::filesystem::remove_all(m_root, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

void CopyFile(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace kernel_test
