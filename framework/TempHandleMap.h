// The temporary objects FromHandle makes for handles that no object of
// ours wraps (CWnd, CMenu, CDC, CGdiObject): one per handle, alive until
// the application's idle time deletes them all at once, so a caller may
// use the pointer it got for the rest of the message it is handling.
#pragma once

#include <memory>
#include <unordered_map>
#include <utility>

template <class Handle, class Object>
class TempHandleMap {
 public:
  using Map = std::unordered_map<Handle, std::unique_ptr<Object>>;

  // The temporary object of `h`; `make(h)` gives it (a unique_ptr) the
  // first time.
  template <class Make>
  Object* find_or_make(Handle h, Make make) {
    auto it = m_map.find(h);
    if (it != m_map.end()) return it->second.get();
    std::unique_ptr<Object> p = make(h);
    Object* raw = p.get();
    m_map.emplace(h, std::move(p));
    return raw;
  }

  // Hands every temporary to the caller and leaves the map empty first,
  // so a destructor that asks FromHandle again gets a fresh object rather
  // than one being deleted.
  Map take_all() {
    Map all = std::move(m_map);
    m_map.clear();
    return all;
  }

 private:
  Map m_map;
};
