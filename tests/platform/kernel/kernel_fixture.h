// A temporary Windows directory for one test: POSTBELL_WINDIR points into
// a fresh folder, restored and removed afterwards.
#pragma once

#include <string>

namespace kernel_test {

class TempWinDir {
 public:
  TempWinDir();
  ~TempWinDir();
  TempWinDir(const TempWinDir&) = delete;
  TempWinDir& operator=(const TempWinDir&) = delete;

  const std::string& Root() const { return m_root; }  // holds windows/ and room for more
  const std::string& Dir() const { return m_windir; }  // the Windows directory
  std::string Path(const std::string& name) const { return m_windir + "/" + name; }

 private:
  std::string m_root, m_windir, m_old;
  bool m_had_old = false;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
void CopyFile(const std::string& from, const std::string& to);
bool Exists(const std::string& path);

}  // namespace kernel_test
