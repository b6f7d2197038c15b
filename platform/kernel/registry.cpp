// The registration database: HKEY_CLASSES_ROOT and the keys below it, kept
// in the text file REG.DAT in the Windows directory, one key a line:
//
//   msgfile\shell\open\command=C:\EXCHANGE\EXCHNG32.EXE /n
//
// A key exists when it has a line of its own or a key below it does. Lines
// starting with ';' and blank lines are kept as they are. Each call reads
// the file afresh; a change replaces it atomically.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/kernel_internal.h"
#include "win/winreg.h"

namespace plat::kernel {
namespace {

struct OpenKeys {
  std::mutex lock;
  std::map<uintptr_t, std::string> paths;  // handle -> key path ("" = root)
  uintptr_t next = 0x1000;
};

OpenKeys& open_keys() {
  static OpenKeys* k = new OpenKeys;
  return *k;
}

std::string db_path() { return WindowsDir() + "/REG.DAT"; }

struct Entry {
  std::string line;  // the line as it is in the file, without its end
  std::string path;  // key path, "" for lines that hold no key
  std::string value;
};

std::vector<Entry> load() {
  std::vector<Entry> out;
  std::string text;
  if (!ReadWholeFile(db_path(), &text)) return out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Entry e;
    e.line = line;
    if (!line.empty() && line[0] != ';') {
      size_t eq = line.find('=');
      e.path = line.substr(0, eq);
      while (!e.path.empty() && e.path.back() == ' ') e.path.pop_back();
      while (!e.path.empty() && e.path[0] == '\\') e.path.erase(0, 1);
      if (eq != std::string::npos) {
        e.value = line.substr(eq + 1);
        if (!e.value.empty() && e.value[0] == ' ') e.value.erase(0, 1);
      }
    }
    out.push_back(e);
  }
  return out;
}

bool save(const std::vector<Entry>& entries) {
  std::string text;
  for (const Entry& e : entries) text += e.line + "\n";
  return ReplaceFile(db_path(), text);
}

// Removes empty parts and leading/trailing separators: "a\\b\" -> "a\b".
std::string clean(const std::string& p) {
  std::string out, part;
  for (size_t i = 0; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '\\') {
      if (!part.empty()) out += (out.empty() ? "" : "\\") + part;
      part.clear();
    } else {
      part += p[i];
    }
  }
  return out;
}

bool is_at_or_below(const std::string& path, const std::string& key) {
  if (key.empty()) return true;
  if (path.size() < key.size()) return false;
  if (!EqualNoCase(path.substr(0, key.size()), key)) return false;
  return path.size() == key.size() || path[key.size()] == '\\';
}

bool exists(const std::vector<Entry>& db, const std::string& key) {
  if (key.empty()) return true;
  for (const Entry& e : db)
    if (!e.path.empty() && is_at_or_below(e.path, key)) return true;
  return false;
}

// The full path of key\sub, or false for a handle we never gave.
bool full_path(HKEY key, LPCSTR sub, std::string* out) {
  std::string base;
  if (key == HKEY_CLASSES_ROOT) {
    base = "";
  } else {
    OpenKeys& k = open_keys();
    std::lock_guard<std::mutex> g(k.lock);
    auto it = k.paths.find(reinterpret_cast<uintptr_t>(key));
    if (it == k.paths.end()) return false;
    base = it->second;
  }
  std::string s = sub ? sub : "";
  *out = clean(base + "\\" + s);
  return true;
}

HKEY hand_out(const std::string& path) {
  if (path.empty()) return HKEY_CLASSES_ROOT;
  OpenKeys& k = open_keys();
  std::lock_guard<std::mutex> g(k.lock);
  uintptr_t h = k.next++;
  k.paths[h] = path;
  return reinterpret_cast<HKEY>(h);
}

bool bad_key_name(const std::string& path) {
  return path.find_first_of("=\r\n") != std::string::npos || path.empty() || path[0] == ';';
}

LONG set_value(const std::string& path, const std::string* value) {
  if (bad_key_name(path)) return ERROR_BADKEY;
  std::vector<Entry> db = load();
  bool done = false;
  for (size_t i = 0; i < db.size();) {
    if (!db[i].path.empty() && EqualNoCase(db[i].path, path)) {
      if (done) {
        db.erase(db.begin() + long(i));  // later duplicates would never be read
        continue;
      }
      if (!value) return ERROR_SUCCESS;  // creating a key that exists
      db[i].line = db[i].path + "=" + *value;
      done = true;
    }
    ++i;
  }
  if (!done) {
    if (!value && exists(db, path)) return ERROR_SUCCESS;
    Entry e;
    e.path = path;
    e.line = path + "=" + (value ? *value : "");
    db.push_back(e);
  }
  return save(db) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

}  // namespace
}  // namespace plat::kernel

using namespace plat::kernel;

LONG WINAPI RegOpenKey(HKEY key, LPCSTR sub_key, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string path;
  if (!full_path(key, sub_key, &path)) return ERROR_BADKEY;
  if (!exists(load(), path)) return ERROR_BADKEY;
  *result = hand_out(path);
  return ERROR_SUCCESS;
}

LONG WINAPI RegCreateKey(HKEY key, LPCSTR sub_key, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string path;
  if (!full_path(key, sub_key, &path)) return ERROR_BADKEY;
  if (!path.empty()) {
    LONG r = set_value(path, nullptr);
    if (r != ERROR_SUCCESS) return r;
  }
  *result = hand_out(path);
  return ERROR_SUCCESS;
}

LONG WINAPI RegCloseKey(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  OpenKeys& k = open_keys();
  std::lock_guard<std::mutex> g(k.lock);
  return k.paths.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_BADKEY;
}

LONG WINAPI RegQueryValue(HKEY key, LPCSTR sub_key, LPSTR value, LONG* size) {
  std::string path;
  if (!full_path(key, sub_key, &path)) return ERROR_BADKEY;
  std::vector<Entry> db = load();
  if (!exists(db, path)) return ERROR_BADKEY;
  std::string text;
  for (const Entry& e : db) {
    if (!e.path.empty() && EqualNoCase(e.path, path)) {
      text = e.value;
      break;
    }
  }
  if (!size) return ERROR_INVALID_PARAMETER;
  if (!value) {
    *size = LONG(text.size() + 1);
    return ERROR_SUCCESS;
  }
  if (*size <= 0) return ERROR_INVALID_PARAMETER;
  size_t n = text.size() < size_t(*size) - 1 ? text.size() : size_t(*size) - 1;
  text.copy(value, n);
  value[n] = '\0';
  *size = LONG(n + 1);
  return ERROR_SUCCESS;
}

LONG WINAPI RegSetValue(HKEY key, LPCSTR sub_key, DWORD type, LPCSTR value, DWORD /*length*/) {
  if (type != REG_SZ || !value) return ERROR_INVALID_PARAMETER;
  std::string path;
  if (!full_path(key, sub_key, &path)) return ERROR_BADKEY;
  // One line a key: a line break would make the rest of the value a key.
  std::string v = value;
  v = v.substr(0, v.find_first_of("\r\n"));
  return set_value(path, &v);
}

LONG WINAPI RegDeleteKey(HKEY key, LPCSTR sub_key) {
  std::string path;
  if (!full_path(key, sub_key, &path) || path.empty()) return ERROR_BADKEY;
  std::vector<Entry> db = load();
  if (!exists(db, path)) return ERROR_BADKEY;
  std::vector<Entry> kept;
  for (const Entry& e : db)
    if (e.path.empty() || !is_at_or_below(e.path, path)) kept.push_back(e);
  return save(kept) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}
