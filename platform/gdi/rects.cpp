// Rectangle helpers. Rectangles are right- and bottom-exclusive; an empty
// one has no width or no height.
#include <algorithm>
#include <cstdint>

#include "win/windows.h"

// Computes rectangles by plain integer arithmetic on the four edges, with no state shared between
// calls. The combining functions build on the small ones: SubtractRect takes the overlap from
// IntersectRect, and both IntersectRect and UnionRect rely on IsRectEmpty. An empty result is
// stored as all zeros through SetRectEmpty and reported as FALSE. MulDiv stands apart and scales a
// number through a 64-bit product.
BOOL WINAPI SetRect(LPRECT r, int left, int top, int right, int bottom) {
  if (!r) return FALSE;
  *r = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }

BOOL WINAPI CopyRect(LPRECT dest, const RECT* src) {
  if (!dest || !src) return FALSE;
  *dest = *src;
  return TRUE;
}

BOOL WINAPI OffsetRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}

BOOL WINAPI InflateRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}

// Null counts as empty, and so do inverted edges, which is how IntersectRect recognises inputs
// that don't meet.
BOOL WINAPI IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

BOOL WINAPI IntersectRect(LPRECT dest, const RECT* a, const RECT* b) {
  if (!dest) return FALSE;
  if (!a || !b) {
    SetRectEmpty(dest);
    return FALSE;
  }
  // Built in a local, so dest may be the same rectangle as a or b.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(dest);
    return FALSE;
  }
  *dest = r;
  return TRUE;
}

BOOL WINAPI UnionRect(LPRECT dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    SetRectEmpty(dest);
    return FALSE;
  }
  // An empty input is left out, since its edges would otherwise stretch the result towards a place
  // it doesn't cover.
  if (ea) {
    *dest = *b;
  } else if (eb) {
    *dest = *a;
  } else {
    *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
  }
  return TRUE;
}

BOOL WINAPI SubtractRect(LPRECT dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  RECT r = *a;
  RECT i;
  // Only a cut across a whole side leaves a rectangle; otherwise a stays.
  if (IntersectRect(&i, a, b)) {
    if (i.top == a->top && i.bottom == a->bottom) {
      // For a = (0,0,10,10) and b = (6,0,20,10) the overlap is (6,0,10,10), so right becomes 6. If
      // b covers a, left moves to a's right edge and the result is empty.
      if (i.left == a->left) r.left = i.right;
      else if (i.right == a->right) r.right = i.left;
    } else if (i.left == a->left && i.right == a->right) {
      if (i.top == a->top) r.top = i.bottom;
      else if (i.bottom == a->bottom) r.bottom = i.top;
    }
  }
  if (IsRectEmpty(&r)) {
    SetRectEmpty(dest);
    return FALSE;
  }
  *dest = r;
  return TRUE;
}

BOOL WINAPI PtInRect(const RECT* r, POINT pt) {
  return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}

BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
         a->bottom == b->bottom;
}

int WINAPI MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t p = int64_t(a) * int64_t(b);
  int64_t ap = p < 0 ? -p : p;
  // Widened before negating, because -INT32_MIN doesn't fit in an int.
  int64_t ac = c < 0 ? -int64_t(c) : int64_t(c);
  // Rounded half away from zero, like the original.
  int64_t q = (ap + ac / 2) / ac;
  // Rounding ran on magnitudes, so the sign returns last: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5
  // gives -3.
  if ((p < 0) != (c < 0)) q = -q;
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return int(q);
}
