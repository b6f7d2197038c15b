#include "AttachmentFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "mapi.h"

namespace pbmapi {

namespace {

// A folder that is ours alone: a real directory (not a link), owned by us,
// with no access for others.
bool private_dir(const char* path) {
  struct stat st;
  if (path == nullptr || path[0] != '/' || lstat(path, &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

std::string base_folder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (private_dir(xdg)) return xdg;
  // The temporary folder is shared; mkdtemp gives us a 0700 folder of our
  // own inside it, with an unguessable name.
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && tmp[0] == '/') return tmp;
  return "/tmp";
}

bool write_all(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Cuts s to at most max bytes without splitting a UTF-8 sequence.
std::string cut_utf8(const std::string& s, size_t max) {
  if (s.size() <= max) return s;
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

}  // namespace

std::string AttachmentFolder::sanitise(const std::string& name, size_t index) {
  // Only the last part of a path counts, with either separator.
  std::string s = name;
  size_t sep = s.find_last_of("/\\");
  if (sep != std::string::npos) s = s.substr(sep + 1);
  for (char& c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = '_';
  }
  // No hidden files, no "." or "..", no names that start like an option.
  size_t b = s.find_first_not_of(". -");
  s = b == std::string::npos ? std::string() : s.substr(b);
  size_t e = s.find_last_not_of(". ");
  s = e == std::string::npos ? std::string() : s.substr(0, e + 1);
  constexpr size_t kMax = 200;
  if (s.size() > kMax) {
    size_t dot = s.rfind('.');
    std::string ext = dot != std::string::npos && s.size() - dot <= 16 ? s.substr(dot) : "";
    s = cut_utf8(s, kMax - ext.size()) + ext;
  }
  if (s.empty()) s = "attachment-" + std::to_string(index + 1);
  return s;
}

bool AttachmentFolder::ensure_folder() {
  if (!m_folder.empty() && private_dir(m_folder.c_str())) return true;
  std::string tmpl = base_folder() + "/pbmapi-XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) return false;
  m_folder = tmpl;
  return true;
}

uint32_t AttachmentFolder::write(const std::vector<Attachment>& attachments,
                                 std::vector<std::string>* paths) {
  paths->clear();
  if (attachments.empty()) return SUCCESS_SUCCESS;
  if (!ensure_folder()) return MAPI_E_ATTACHMENT_WRITE_FAILURE;
  std::string sub = m_folder + "/m-XXXXXX";
  if (mkdtemp(sub.data()) == nullptr) return MAPI_E_ATTACHMENT_WRITE_FAILURE;
  int dirfd = ::open(sub.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (dirfd < 0) return MAPI_E_ATTACHMENT_WRITE_FAILURE;
  m_subdirs.push_back(sub);
  bool ok = true;
  for (size_t i = 0; i < attachments.size() && ok; ++i) {
    std::string safe = sanitise(attachments[i].file_name, i);
    std::string name = safe;
    int fd = -1;
    // Two attachments of one message may carry the same name.
    for (int n = 2; n < 1000; ++n) {
      fd = ::openat(dirfd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    0600);
      if (fd >= 0 || errno != EEXIST) break;
      size_t dot = safe.rfind('.');
      std::string stem = dot == std::string::npos || dot == 0 ? safe : safe.substr(0, dot);
      std::string ext = dot == std::string::npos || dot == 0 ? "" : safe.substr(dot);
      name = stem + " (" + std::to_string(n) + ")" + ext;
    }
    if (fd < 0) {
      ok = false;
      break;
    }
    ok = write_all(fd, attachments[i].content);
    ok = ::close(fd) == 0 && ok;
    paths->push_back(sub + "/" + name);
  }
  ::close(dirfd);
  if (!ok) {
    for (const std::string& p : *paths) ::unlink(p.c_str());
    paths->clear();
    ::rmdir(sub.c_str());
    m_subdirs.pop_back();
    return MAPI_E_ATTACHMENT_WRITE_FAILURE;
  }
  return SUCCESS_SUCCESS;
}

void AttachmentFolder::discard_last(const std::vector<std::string>& paths) {
  if (paths.empty() || m_subdirs.empty()) return;
  for (const std::string& p : paths) ::unlink(p.c_str());
  ::rmdir(m_subdirs.back().c_str());
  m_subdirs.pop_back();
}

AttachmentFolder::~AttachmentFolder() {
  for (const std::string& d : m_subdirs) ::rmdir(d.c_str());
  if (!m_folder.empty()) ::rmdir(m_folder.c_str());
}

}  // namespace pbmapi
