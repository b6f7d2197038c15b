// What the framework's arrays (CObArray, CPtrArray, CByteArray,
// CStringArray) share: a growable array whose changing calls ignore an
// index outside it and whose reads give the element type's empty value
// there (null, 0, an empty string), so a stale index never writes into
// freed memory. An insertion beyond the end appends; a removal stops at the
// end. The classes keep their own names and calls and keep one of these.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <class T>
class BoundedArray {
 public:
  int size() const { return static_cast<int>(m_items.size()); }
  bool in_range(int index) const { return index >= 0 && index < size(); }

  // New elements are empty (value-initialised).
  void resize(int count) { m_items.resize(static_cast<size_t>(std::max(count, 0))); }

  T get(int index) const { return in_range(index) ? m_items[static_cast<size_t>(index)] : T(); }
  void set(int index, T value) {
    if (in_range(index)) m_items[static_cast<size_t>(index)] = std::move(value);
  }
  // Unchecked by design (the caller asked for a reference): throws outside.
  T& at(int index) { return m_items.at(static_cast<size_t>(index)); }

  // The new element's index.
  int add(T value) {
    m_items.push_back(std::move(value));
    return size() - 1;
  }

  // `count` copies of value before `index`.
  void insert(int index, const T& value, int count) {
    if (count <= 0) return;
    m_items.insert(m_items.begin() + clamp_index(index), static_cast<size_t>(count), value);
  }

  // All of `items` before `index`; `items` is a copy, so an array may be
  // inserted into itself.
  void insert_all(int index, std::vector<T> items) {
    if (items.empty()) return;
    m_items.insert(m_items.begin() + clamp_index(index), items.begin(), items.end());
  }

  void remove(int index, int count) {
    if (!in_range(index) || count <= 0) return;
    int last = std::min(size(), index + count);
    m_items.erase(m_items.begin() + index, m_items.begin() + last);
  }

  void clear() { m_items.clear(); }
  std::vector<T>& items() { return m_items; }
  const std::vector<T>& items() const { return m_items; }

 private:
  std::ptrdiff_t clamp_index(int index) const { return std::clamp(index, 0, size()); }

  std::vector<T> m_items;
};
