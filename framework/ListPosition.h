// POSITION over a std::vector, for the GetFirstXxxPosition / GetNextXxx
// pairs of the documents, templates and the application: a position is the
// index of the next element plus one, and null after the last.
#pragma once

#include <cstdint>
#include <vector>

#include "CDocument.h"  // POSITION

template <class T>
POSITION first_position(const std::vector<T>& list) {
  return list.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

// The element at rPos, moving rPos on (null after the last); an empty
// value, with rPos null, when rPos is null or no longer inside the list.
template <class T>
T next_at(const std::vector<T>& list, POSITION& rPos) {
  size_t i = reinterpret_cast<uintptr_t>(rPos);
  if (i == 0 || i > list.size()) {
    rPos = nullptr;
    return T();
  }
  rPos = i < list.size() ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(i + 1)) : nullptr;
  return list[i - 1];
}
