// Version blocks read from a module's file: its ELF section ".pbver",
// found through the section headers, without loading the module.
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "kernel/kernel_internal.h"
#include "win/ver.h"
#include "win/winbase.h"

namespace {

// True means that all n bytes arrived. pread may deliver fewer than asked, so the loop goes on
// from what it has; end of file (0) counts as failure, just like an error.
bool read_at(int fd, off_t at, void* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd, static_cast<char*>(buf) + done, n - done, at + off_t(done));
    if (r <= 0) return false;
    done += size_t(r);
  }
  return true;
}

// The version block of the file, empty when it has none. Every offset and
// size comes from the file, so each is checked against its length.
std::vector<char> read_block(LPCSTR name) {
  int error = 0;
  std::string path = plat::kernel::FindLibraryFile(name, &error);
  if (path.empty()) return {};
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::vector<char> out;
  struct stat st;
  Elf64_Ehdr eh;
  // The order matters: the header must be read in full before its fields are used, and e_shoff
  // must lie below the file size before it is subtracted from it. Comparing with the remaining
  // bytes, rather than adding offset and length, keeps a huge offset from wrapping round.
  if (::fstat(fd, &st) == 0 && read_at(fd, 0, &eh, sizeof eh) &&
      std::memcmp(eh.e_ident, ELFMAG, SELFMAG) == 0 && eh.e_ident[EI_CLASS] == ELFCLASS64 &&
      eh.e_shentsize == sizeof(Elf64_Shdr) && eh.e_shnum > 0 && eh.e_shstrndx < eh.e_shnum &&
      eh.e_shoff < uint64_t(st.st_size) &&
      uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr) <= uint64_t(st.st_size) - eh.e_shoff) {
    std::vector<Elf64_Shdr> sh(eh.e_shnum);
    if (read_at(fd, off_t(eh.e_shoff), sh.data(), sh.size() * sizeof(Elf64_Shdr))) {
      const Elf64_Shdr& strs = sh[eh.e_shstrndx];
      std::vector<char> names;
      if (strs.sh_offset < uint64_t(st.st_size) && strs.sh_size <= uint64_t(st.st_size) - strs.sh_offset &&
          strs.sh_size < (1u << 24)) {
        // The extra zero byte ends the last name even if the section does not, so strcmp below
        // stops inside the buffer.
        names.resize(strs.sh_size + 1, '\0');
        if (!read_at(fd, off_t(strs.sh_offset), names.data(), strs.sh_size)) names.clear();
      }
      for (const Elf64_Shdr& s : sh) {
        // size() - 1 is the section's own length, without the added zero.
        if (names.empty() || s.sh_name >= names.size() - 1) continue;
        if (std::strcmp(&names[s.sh_name], ".pbver") != 0 || s.sh_type == SHT_NOBITS) continue;
        // 20 bytes are the two lengths and the key, which stand before the fixed info; 65535 is
        // the most the 16-bit wLength can express. A section that fails ends the search with an
        // empty result.
        if (s.sh_size < 20 || s.sh_size > 65535 || s.sh_offset > uint64_t(st.st_size) ||
            s.sh_size > uint64_t(st.st_size) - s.sh_offset)
          break;
        out.resize(s.sh_size);
        if (!read_at(fd, off_t(s.sh_offset), out.data(), out.size())) out.clear();
        break;
      }
    }
  }
  ::close(fd);
  return out;
}

}  // namespace

// Reads the file afresh and gives 0 when there is no file or no block.
DWORD WINAPI GetFileVersionInfoSize(LPCSTR file, LPDWORD handle) {
  if (handle) *handle = 0;
  return DWORD(read_block(file).size());
}

BOOL WINAPI GetFileVersionInfo(LPCSTR file, DWORD /*handle*/, DWORD size, LPVOID data) {
  if (!data || size == 0) return FALSE;
  std::vector<char> block = read_block(file);
  if (block.empty()) return FALSE;
  // A smaller buffer gets the leading bytes and still TRUE, so callers size it with
  // GetFileVersionInfoSize first.
  std::memcpy(data, block.data(), block.size() < size ? block.size() : size);
  return TRUE;
}

BOOL WINAPI VerQueryValue(LPCVOID block, LPCSTR sub_block, LPVOID* buffer, UINT* length) {
  if (!block || !sub_block || !buffer) return FALSE;
  const unsigned char* b = static_cast<const unsigned char*>(block);
  WORD total, value_len;
  // Copied out with memcpy because the caller's buffer need not be aligned for a WORD.
  std::memcpy(&total, b, 2);
  std::memcpy(&value_len, b + 2, 2);
  // Only the root query is answered. A full block passes exactly: 20 + 52 = 72.
  if (std::strcmp(sub_block, "\\") != 0 || value_len < sizeof(VS_FIXEDFILEINFO) ||
      total < 20 + sizeof(VS_FIXEDFILEINFO))
    return FALSE;
  *buffer = const_cast<unsigned char*>(b + 20);
  // The pointer handed out lies inside the caller's block and is valid just as long as that is.
  if (length) *length = sizeof(VS_FIXEDFILEINFO);
  return TRUE;
}
