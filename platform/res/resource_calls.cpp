// LoadString and the raw resource calls over the registered sets.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "res/restypes.h"
#include "win/winres.h"

namespace {

// What an HRSRC (and the HGLOBAL LoadResource gives for it) points at.
// Records are made once per resource and kept, so handles stay valid.
struct ResourceRecord {
  int type = 0;
  const void* data = nullptr;
  DWORD size = 0;
};

// Guards the three containers below; record_for and record_of each take it themselves, so neither
// may be called with it held.
std::mutex g_mutex;
std::deque<ResourceRecord> g_records;                             // stable addresses
std::unordered_map<const void*, ResourceRecord*> g_by_data;      // data -> its record
std::unordered_map<const void*, ResourceRecord*> g_by_handle;    // handle -> record

// The data address is the key, so finding the same resource twice gives the same handle, with the
// type and size of the first call.
ResourceRecord* record_for(int type, const void* data, DWORD size) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_by_data.find(data);
  if (it != g_by_data.end()) return it->second;
  g_records.push_back(ResourceRecord{type, data, size});
  ResourceRecord* r = &g_records.back();
  g_by_data[data] = r;
  // A handle is the record's own address.
  g_by_handle[r] = r;
  return r;
}

// Looks the handle up by value and does not dereference it, so null or a made-up handle yields
// null rather than a crash.
ResourceRecord* record_of(const void* handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_by_handle.find(handle);
  return it == g_by_handle.end() ? nullptr : it->second;
}

}  // namespace

int plat::res::ResourceNumber(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return static_cast<int>(reinterpret_cast<uintptr_t>(name));
  if (name[0] != '#') return -1;
  char* end = nullptr;
  long n = std::strtol(name + 1, &end, 10);
  // "#12" gives 12, while "#", "#12a" and "#70000" give -1.
  if (end == name + 1 || *end != '\0' || n < 0 || n > 0xffff) return -1;
  return static_cast<int>(n);
}

int LoadString(HINSTANCE module, UINT id, LPSTR buf, int size) {
  if (buf == nullptr || size <= 0) return 0;
  const plat::res::StringEntry* s = plat::res::FindString(module, static_cast<int>(id));
  if (s == nullptr) {
    buf[0] = '\0';
    return 0;
  }
  size_t n = s->text.size();
  if (n > static_cast<size_t>(size - 1)) {
    n = static_cast<size_t>(size - 1);
    // Back off to the start of a character: a cut UTF-8 sequence would
    // show as garbage wherever the text is drawn.
    while (n > 0 && (static_cast<unsigned char>(s->text[n]) & 0xc0) == 0x80) --n;
  }
  std::memcpy(buf, s->text.data(), n);
  buf[n] = '\0';
  // Counts bytes without the terminator, so a cut text reports its cut length.
  return static_cast<int>(n);
}

HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type) {
  if (name == nullptr || type == nullptr) return nullptr;
  int id = plat::res::ResourceNumber(name);
  // A type counts only as an integer: "#5" is accepted as a name, but as a type it falls to the
  // default case and gives null.
  int kind = IS_INTRESOURCE(type) ? plat::res::ResourceNumber(type) : -1;
  if (id < 0) return nullptr;
  const void* data = nullptr;
  DWORD size = 0;
  switch (kind) {
    case 5:  // RT_DIALOG
      data = plat::res::FindDialog(module, id);
      // The size of the C++ struct, since the data is that struct and not a binary template; its
      // strings and items live outside these bytes.
      size = sizeof(plat::res::DialogTemplate);
      break;
    case 4:  // RT_MENU
      data = plat::res::FindMenu(module, id);
      size = sizeof(plat::res::MenuTemplate);
      break;
    case 9:  // RT_ACCELERATOR
      data = plat::res::FindAccelerators(module, id);
      size = sizeof(plat::res::AcceleratorTable);
      break;
    // Both types lead to the same IconImage, as there is no separate group directory.
    case 3:   // RT_ICON
    case 14:  // RT_GROUP_ICON
      data = plat::res::FindIcon(module, id);
      size = sizeof(plat::res::IconImage);
      break;
    // The id is that of a single string, not of a block of 16 as in Windows resource files.
    case 6: {  // RT_STRING
      const plat::res::StringEntry* s = plat::res::FindString(module, id);
      data = s;
      if (s != nullptr) size = static_cast<DWORD>(s->text.size() + 1);
      break;
    }
    default:
      return nullptr;
  }
  if (data == nullptr) return nullptr;
  return reinterpret_cast<HRSRC>(record_for(kind, data, size));
}

// Loading copies nothing: the HGLOBAL is the HRSRC under another type, once it proves known.
HGLOBAL LoadResource(HINSTANCE, HRSRC res) {
  return record_of(res) != nullptr ? reinterpret_cast<HGLOBAL>(res) : nullptr;
}

// The pointer leads into the module's registered set. The const is cast away just to suit the
// signature, so callers must not write through it.
LPVOID LockResource(HGLOBAL res) {
  ResourceRecord* r = record_of(res);
  return r != nullptr ? const_cast<void*>(r->data) : nullptr;
}

// There is no lock count and no copy to release, so this and FreeResource do nothing.
BOOL UnlockResource(HGLOBAL) { return FALSE; }

BOOL FreeResource(HGLOBAL) { return FALSE; }

DWORD SizeofResource(HINSTANCE, HRSRC res) {
  ResourceRecord* r = record_of(res);
  return r != nullptr ? r->size : 0;
}
