// Device contexts: the table of DCs, their state, saving and restoring it,
// origins, the clip rectangle, selection of objects and the device facts.
#include <algorithm>
#include <unordered_map>

#include "driver/driver.h"
#include "gdi/Font.h"
#include "gdi/gdi_internal.h"
#include "gdi/surface_dc.h"

namespace plat::gdi {
namespace {

struct DcTable {
  std::unordered_map<uintptr_t, std::unique_ptr<Dc>> dcs;
  uintptr_t next = 0x2000002;  // DC handles never collide with object handles
};

// Allocated once and never freed, so DCs can still be looked up while static objects are being
// destroyed at exit.
DcTable& Dcs() {
  static DcTable* table = new DcTable;
  return *table;
}

// Counts how many DC slots and saved states hold the object. A handle that FindObject does not
// know is passed over.
void Retain(HGDIOBJ h) {
  if (GdiObject* obj = FindObject(h)) ++obj->selected;
}
void Release(HGDIOBJ h) {
  if (GdiObject* obj = FindObject(h)) --obj->selected;
}
// Each state, current or saved, holds one count on its pen, brush and font. The bitmap is not part
// of the state and is counted apart.
void RetainState(const DcState& st) {
  Retain(st.pen);
  Retain(st.brush);
  Retain(st.font);
}
void ReleaseState(const DcState& st) {
  Release(st.pen);
  Release(st.brush);
  Release(st.font);
}

RECT SurfaceBounds(cairo_surface_t* s) {
  return RECT{0, 0, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // Turns every empty result into all zeros, so callers may test one side only. {0,0,10,10} and
  // {10,0,20,10} merely touch, and give zeros.
  if (r.right <= r.left || r.bottom <= r.top) r = RECT{0, 0, 0, 0};
  return r;
}

// Takes ownership, gives the DC its default objects and counts them, so that DestroyDc can release
// them like any others. Handles go up by 4 and are not reused.
HDC AddDc(std::unique_ptr<Dc> dc) {
  dc->st.pen = GetStockObject(BLACK_PEN);
  dc->st.brush = GetStockObject(WHITE_BRUSH);
  dc->st.font = SystemFontHandle();
  RetainState(dc->st);
  DcTable& t = Dcs();
  uintptr_t value = t.next;
  t.next += 4;
  t.dcs.emplace(value, std::move(dc));
  return reinterpret_cast<HDC>(value);
}

// Points the DC at another surface with a fresh context, dropping whatever the old one had set.
// The caller must hold its own reference: when the same surface is attached again, the DC's
// reference goes before the new one is taken.
void AttachSurface(Dc& dc, cairo_surface_t* surface) {
  if (dc.painter_cr) cairo_destroy(dc.painter_cr);
  // Cleared because it belonged to the old surface; a stale pointer would be destroyed twice.
  dc.painter_cr = nullptr;
  if (dc.cr) cairo_destroy(dc.cr);
  if (dc.surface) cairo_surface_destroy(dc.surface);
  dc.surface = cairo_surface_reference(surface);
  dc.cr = cairo_create(surface);
  cairo_set_antialias(dc.cr, CAIRO_ANTIALIAS_NONE);
}

void DestroyDc(HDC hdc) {
  auto& dcs = Dcs().dcs;
  auto it = dcs.find(reinterpret_cast<uintptr_t>(hdc));
  if (it == dcs.end()) return;
  Dc& dc = *it->second;
  ReleaseState(dc.st);
  // SaveDC counted the objects once for each saved state, so each gives its counts back here.
  for (const DcState& s : dc.saved) ReleaseState(s);
  Release(dc.bitmap);
  // Read out now because dc is gone after the erase. The DC's own bitmap is deleted last, once its
  // count is released, whether or not it is still selected.
  HGDIOBJ own = dc.own_bitmap;
  if (dc.painter_cr) cairo_destroy(dc.painter_cr);
  if (dc.cr) cairo_destroy(dc.cr);
  if (dc.surface) cairo_surface_destroy(dc.surface);
  dcs.erase(it);
  if (own) DeleteObject(own);
}

// Picks the new object into its slot; returns the old one.
HGDIOBJ Swap(HGDIOBJ& slot, HGDIOBJ obj) {
  HGDIOBJ old = slot;
  // Retained before the old one is released, so selecting the object already in the slot never
  // takes its count through zero.
  Retain(obj);
  Release(old);
  slot = obj;
  return old;
}

}  // namespace

Dc* FindDc(HDC hdc) {
  auto& dcs = Dcs().dcs;
  auto it = dcs.find(reinterpret_cast<uintptr_t>(hdc));
  return it == dcs.end() ? nullptr : it->second.get();
}

RECT SurfaceRect(const Dc& dc, const RECT& r) {
  return RECT{SurfaceX(dc, r.left), SurfaceY(dc, r.top), SurfaceX(dc, r.right), SurfaceY(dc, r.bottom)};
}

// Falls back to the system font when the selected handle no longer names a font. The reference
// lasts only as long as the font object.
Font& DcFont(const Dc& dc) {
  GdiObject* obj = FindObject(dc.st.font);
  if (!obj || obj->kind != ObjKind::Font) obj = FindObject(SystemFontHandle());
  return *obj->font;
}

// The clip comes in relative to the origin and is stored in surface pixels, cut to the image. With
// origin (10, 20), clip {0,0,100,50} on an 80 x 60 image becomes {10,20,110,70}, then
// {10,20,80,60}.
HDC CreateSurfaceDC(cairo_surface_t* target, int origin_x, int origin_y, const RECT& clip) {
  // Only image surfaces can be asked for their width and height, which the clip needs.
  if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
  auto dc = std::make_unique<Dc>();
  AttachSurface(*dc, target);
  dc->origin_x = origin_x;
  dc->origin_y = origin_y;
  RECT c{clip.left + origin_x, clip.top + origin_y, clip.right + origin_x, clip.bottom + origin_y};
  dc->st.clip = Intersect(c, SurfaceBounds(target));
  return AddDc(std::move(dc));
}

// Ignores memory DCs, which DeleteDC must end.
void DeleteSurfaceDC(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (dc && !dc->memory) DestroyDc(hdc);
}

}  // namespace plat::gdi

using namespace plat::gdi;

HDC WINAPI CreateCompatibleDC(HDC) {
  // A memory DC starts on a 1 x 1 bitmap of its own, as on the original;
  // programs select it back before deleting their own bitmap.
  HBITMAP one = CreateCompatibleBitmap(nullptr, 1, 1);
  if (!one) return nullptr;
  auto dc = std::make_unique<Dc>();
  dc->memory = true;
  dc->own_bitmap = one;
  HDC hdc = AddDc(std::move(dc));
  // Needs the DC to be in the table already. This gives it its surface, drawing context and clip,
  // none of which AddDc sets.
  SelectObject(hdc, one);
  return hdc;
}

BOOL WINAPI DeleteDC(HDC hdc) {
  if (!FindDc(hdc)) return FALSE;
  DestroyDc(hdc);
  return TRUE;
}

// The kind of the object picks the slot. Returns the handle it replaced, for the caller to select
// back later, or null when nothing was changed.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ handle) {
  Dc* dc = FindDc(hdc);
  GdiObject* obj = FindObject(handle);
  if (!dc || !obj) return nullptr;
  switch (obj->kind) {
    case ObjKind::Pen: return Swap(dc->st.pen, handle);
    case ObjKind::Brush: return Swap(dc->st.brush, handle);
    case ObjKind::Font: return Swap(dc->st.font, handle);
    case ObjKind::Bitmap: {
      // Only memory DCs take bitmaps, and a bitmap sits in one DC at a time.
      if (!dc->memory || (obj->selected > 0 && dc->bitmap != handle)) return nullptr;
      HGDIOBJ old = dc->bitmap;
      AttachSurface(*dc, obj->bitmap);
      Swap(dc->bitmap, handle);
      dc->st.clip = SurfaceBounds(obj->bitmap);
      // Saved states do not record the bitmap, so an old clip brought back by RestoreDC could
      // reach beyond the new one.
      for (DcState& s : dc->saved) s.clip = dc->st.clip;
      return old;
    }
  }
  return nullptr;
}

int WINAPI SaveDC(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  // The saved copy needs counts of its own, or an object swapped out after this would look unused
  // while RestoreDC can still bring it back.
  RetainState(dc->st);
  dc->saved.push_back(dc->st);
  // The depth after the push is the level RestoreDC takes, starting at 1, which leaves 0 for
  // failure.
  return int(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC hdc, int saved) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  int count = int(dc->saved.size());
  // A negative number counts back from the latest save: with 3 saved, -1 is level 3 and -3 is
  // level 1. Zero fails the range check.
  int level = saved < 0 ? count + 1 + saved : saved;
  if (level < 1 || level > count) return FALSE;
  while (int(dc->saved.size()) > level) {
    ReleaseState(dc->saved.back());
    dc->saved.pop_back();
  }
  // The current state gives up its counts and the saved one moves in with those it already holds,
  // so the pop neither retains nor releases.
  ReleaseState(dc->st);
  dc->st = dc->saved.back();
  dc->saved.pop_back();
  return TRUE;
}

// Defines a setter returning the previous value and its getter. Values are stored unchecked, so
// attributes with a limited range have functions of their own below.
#define PB_DC_ATTR(Type, Set, Get, field, fail)     \
  Type WINAPI Set(HDC hdc, Type value) {             \
    Dc* dc = FindDc(hdc);                            \
    if (!dc) return fail;                            \
    Type old = dc->st.field;                         \
    dc->st.field = value;                            \
    return old;                                      \
  }                                                  \
  Type WINAPI Get(HDC hdc) {                         \
    Dc* dc = FindDc(hdc);                            \
    return dc ? dc->st.field : fail;                 \
  }

PB_DC_ATTR(COLORREF, SetTextColor, GetTextColor, text_color, CLR_INVALID)
PB_DC_ATTR(COLORREF, SetBkColor, GetBkColor, bk_color, CLR_INVALID)
PB_DC_ATTR(UINT, SetTextAlign, GetTextAlign, text_align, 0)
PB_DC_ATTR(int, SetMapMode, GetMapMode, map_mode, 0)
#undef PB_DC_ATTR

int WINAPI SetBkMode(HDC hdc, int mode) {
  Dc* dc = FindDc(hdc);
  if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  int old = dc->st.bk_mode;
  dc->st.bk_mode = mode;
  return old;
}
int WINAPI GetBkMode(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->st.bk_mode : 0;
}

int WINAPI SetROP2(HDC hdc, int rop2) {
  Dc* dc = FindDc(hdc);
  // Valid codes run from 1 to 16, so a return of 0 can only mean failure.
  if (!dc || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  int old = dc->st.rop2;
  dc->st.rop2 = rop2;
  return old;
}
int WINAPI GetROP2(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc ? dc->st.rop2 : 0;
}

namespace {
// Shared by the four origin setters; the member pointer picks which origin. The previous value is
// handed out before the change, also for a relative move.
BOOL SetOrigin(HDC hdc, POINT DcState::*which, int x, int y, bool relative, LPPOINT old) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  POINT& p = dc->st.*which;
  if (old) *old = p;
  p = relative ? POINT{p.x + x, p.y + y} : POINT{x, y};
  return TRUE;
}
}  // namespace

BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return SetOrigin(hdc, &DcState::viewport_org, x, y, false, old);
}
BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return SetOrigin(hdc, &DcState::window_org, x, y, false, old);
}
BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  return SetOrigin(hdc, &DcState::viewport_org, dx, dy, true, old);
}
BOOL WINAPI OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  return SetOrigin(hdc, &DcState::window_org, dx, dy, true, old);
}
BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT out) {
  Dc* dc = FindDc(hdc);
  if (!dc || !out) return FALSE;
  *out = dc->st.viewport_org;
  return TRUE;
}
BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT out) {
  Dc* dc = FindDc(hdc);
  if (!dc || !out) return FALSE;
  *out = dc->st.window_org;
  return TRUE;
}
DWORD WINAPI SetViewportOrg(HDC hdc, int x, int y) {
  POINT old{0, 0};
  SetViewportOrgEx(hdc, x, y, &old);
  // Packs x into the low and y into the high 16 bits, so larger values are cut. An unknown DC
  // returns 0, just as an old origin of (0, 0) does.
  return DWORD(MAKELONG(old.x, old.y));
}
DWORD WINAPI SetWindowOrg(HDC hdc, int x, int y) {
  POINT old{0, 0};
  SetWindowOrgEx(hdc, x, y, &old);
  return DWORD(MAKELONG(old.x, old.y));
}

BOOL WINAPI DPtoLP(HDC hdc, LPPOINT points, int count) {
  Dc* dc = FindDc(hdc);
  if (!dc || !points) return FALSE;
  for (int i = 0; i < count; ++i) {
    // One logical unit is one pixel, so only the origins count: with window origin 3 and viewport
    // origin 10, device x 15 becomes 15 + 3 - 10 = 8. LPtoDP undoes exactly this.
    points[i].x += dc->st.window_org.x - dc->st.viewport_org.x;
    points[i].y += dc->st.window_org.y - dc->st.viewport_org.y;
  }
  return TRUE;
}
BOOL WINAPI LPtoDP(HDC hdc, LPPOINT points, int count) {
  Dc* dc = FindDc(hdc);
  if (!dc || !points) return FALSE;
  for (int i = 0; i < count; ++i) {
    points[i].x -= dc->st.window_org.x - dc->st.viewport_org.x;
    points[i].y -= dc->st.window_org.y - dc->st.viewport_org.y;
  }
  return TRUE;
}

int WINAPI GetClipBox(HDC hdc, LPRECT out) {
  Dc* dc = FindDc(hdc);
  if (!dc || !out) return ERROR;
  const RECT& c = dc->st.clip;
  if (c.right <= c.left || c.bottom <= c.top) {
    *out = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  // The clip is kept in surface pixels. Where logical 0 lands is the whole offset, so subtracting
  // it converts back: left 30 with dx 10 is reported as 20.
  int dx = SurfaceX(*dc, 0), dy = SurfaceY(*dc, 0);
  *out = RECT{c.left - dx, c.top - dy, c.right - dx, c.bottom - dy};
  return SIMPLEREGION;
}

int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = FindDc(hdc);
  if (!dc) return ERROR;
  // Can only shrink the clip. To widen it again, call SaveDC first and RestoreDC afterwards.
  dc->st.clip = Intersect(dc->st.clip, SurfaceRect(*dc, RECT{left, top, right, bottom}));
  const RECT& c = dc->st.clip;
  return (c.right <= c.left || c.bottom <= c.top) ? NULLREGION : SIMPLEREGION;
}

BOOL WINAPI PtVisible(HDC hdc, int x, int y) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  int sx = SurfaceX(*dc, x), sy = SurfaceY(*dc, y);
  const RECT& c = dc->st.clip;
  // The right and bottom edges lie outside, so a clip of {0,0,10,10} holds x 9 but not x 10.
  return sx >= c.left && sx < c.right && sy >= c.top && sy < c.bottom;
}

BOOL WINAPI RectVisible(HDC hdc, const RECT* r) {
  Dc* dc = FindDc(hdc);
  if (!dc || !r) return FALSE;
  RECT i = Intersect(dc->st.clip, SurfaceRect(*dc, *r));
  // The width alone is enough, since Intersect zeroes a result that is empty in either direction.
  return i.right > i.left;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  int width = 0, height = 0;
  // Asked anew on each call, so a changed screen size shows at once. The first use of Driver() may
  // also choose and open the driver here.
  plat::drv::Driver().ScreenSize(&width, &height);
  switch (index) {
    case DRIVERVERSION: return 0x030A;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres at 96 dots to the inch of 25.4 mm, both scaled by 10 to stay whole: 640 pixels
    // give 169, and 480 give 127.
    case HORZSIZE: return MulDiv(width, 254, 960);
    case VERTSIZE: return MulDiv(height, 254, 960);
    case HORZRES: return width;
    case VERTRES: return height;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case NUMCOLORS: return -1;  // more than 8 bits per pixel
    case ASPECTX:
    case ASPECTY: return 36;
    // The diagonal of a 36 by 36 pixel: 36 times the square root of 2 is 50.9, rounded to 51.
    case ASPECTXY: return 51;
    case RASTERCAPS: return RC_BITBLT;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    default: return 0;
  }
}
