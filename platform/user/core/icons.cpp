// Icons (from resources, and the system's own drawn here), cursors as state,
// system metrics, the dialog base units and the beep.
#include <map>
#include <memory>
#include <vector>

#include "gdi/painter.h"
#include "res/restypes.h"
#include "user/core/user_internal.h"
#include "user/core/wm_state.h"

namespace plat::user::detail {
namespace {

// Keeps icon images in one table for the whole process and hands out handles that are positions in
// it. LoadIcon and system_icon add images through add_icon, each remembering what it has made, and
// drawing looks the handle up again. Entries are never removed or reordered, which is what keeps
// handles and both caches valid. The cursor, metric and beep calls further down do not use the
// table; they answer from small state, constants or the driver.
struct IconData {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // premultiplied ARGB32, row-major
};

// The vector is allocated once and never destroyed, so handles still resolve while other static
// objects are torn down at exit.
std::vector<std::unique_ptr<IconData>>& icons() {
  static auto* v = new std::vector<std::unique_ptr<IconData>>;
  return *v;
}

// The offset keeps handles away from zero, which means no icon.
constexpr uintptr_t kIconBase = 0x100;

// Takes ownership of the image. The third icon added gets 0x100 + 3 - 1, which is 0x102.
HICON add_icon(std::unique_ptr<IconData> d) {
  icons().push_back(std::move(d));
  return reinterpret_cast<HICON>(kIconBase + icons().size() - 1);
}

// Gives null for a value outside the table. The lower bound is tested first, because the unsigned
// subtraction would wrap for smaller values.
IconData* icon_data(HICON h) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  if (v < kIconBase || v - kIconBase >= icons().size()) return nullptr;
  return icons()[v - kIconBase].get();
}

// The system's icons, drawn once: 0 application, 1 hand, 2 question,
// 3 exclamation, 4 asterisk. Message boxes show these too.
HICON system_icon(int which) {
  static std::map<int, HICON> made;
  if (auto it = made.find(which); it != made.end()) return it->second;
  auto d = std::make_unique<IconData>();
  d->width = d->height = plat::gdi::kSystemIconSize;
  d->pixels.assign(static_cast<size_t>(d->width) * static_cast<size_t>(d->height), 0);
  plat::gdi::RenderSystemIcon(which, d->pixels.data());
  HICON h = add_icon(std::move(d));
  made[which] = h;
  return h;
}

}  // namespace

// The window's own icon wins over that of its class, and the application icon stands in when
// neither is set, so callers always get a handle.
HICON class_or_window_icon(const Window* w) {
  if (w->icon) return w->icon;
  if (w->cls && w->cls->wc.hIcon) return w->cls->wc.hIcon;
  return system_icon(0);
}

// The image is painted into a square of kIconSize whatever its stored size.
bool draw_icon_image(HDC dc, HICON icon, int x, int y) {
  IconData* d = icon_data(icon);
  if (!d || d->width <= 0 || d->height <= 0) return false;
  return plat::gdi::PaintImage(dc, d->pixels.data(), d->width, d->height, x, y, kIconSize, kIconSize);
}

}  // namespace plat::user::detail

using namespace plat::user::detail;

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  int number = plat::res::ResourceNumber(name);
  if (number < 0) return nullptr;
  uintptr_t id = static_cast<uintptr_t>(number);
  if (!instance) {
    switch (id) {
      case 32512: return system_icon(0);
      case 32513: return system_icon(1);
      case 32514: return system_icon(2);
      case 32515: return system_icon(3);
      case 32516: return system_icon(4);
    }
    // A null instance also means the program's own module.
  }
  // Repeated loads of one icon share a handle instead of growing the table. A failed load is not
  // remembered, so a later call searches again.
  static std::map<std::pair<HINSTANCE, uintptr_t>, HICON> loaded;
  if (auto it = loaded.find({instance, id}); it != loaded.end()) return it->second;
  const plat::res::IconImage* img = plat::res::FindIcon(instance, static_cast<int>(id));
  // The pixel count is checked against the size, as painting reads width times height values: 32
  // by 32 needs 1024.
  if (!img || img->width <= 0 || img->height <= 0 ||
      img->pixels.size() < static_cast<size_t>(img->width) * static_cast<size_t>(img->height))
    return nullptr;
  auto d = std::make_unique<IconData>();
  d->width = img->width;
  d->height = img->height;
  d->pixels = img->pixels;
  HICON h = add_icon(std::move(d));
  loaded[{instance, id}] = h;
  return h;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  return draw_icon_image(dc, icon, x, y) ? TRUE : FALSE;
}

// Only reports whether the handle is known; freeing the image would break other holders, since
// LoadIcon gives them the same handle.
BOOL DestroyIcon(HICON icon) { return icon_data(icon) ? TRUE : FALSE; }  // icons live with the process

// The handle is the system cursor's number itself, with no image behind it.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  if (instance || !IS_INTRESOURCE(name)) return nullptr;  // no cursor resources in our modules
  uintptr_t id = reinterpret_cast<uintptr_t>(name);
  if (id < 32512 || id > 32660) return nullptr;
  return reinterpret_cast<HCURSOR>(id);
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = S().cursor_shape;
  S().cursor_shape = cursor;
  return old;
}

HCURSOR GetCursor() { return S().cursor_shape; }

// The count starts at 0, so a first call that hides returns -1.
int ShowCursor(BOOL show) {
  static int count = 0;
  count += show ? 1 : -1;
  return count;
}

int GetSystemMetrics(int index) {
  // These sizes stand if the driver leaves them untouched.
  int sw = 640, sh = 480;
  plat::drv::Driver().ScreenSize(&sw, &sh);
  switch (index) {
    case SM_CXSCREEN: return sw;
    case SM_CYSCREEN: return sh;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL:
    case SM_CYVTHUMB: case SM_CXHTHUMB: return kScrollBarSize;
    case SM_CYCAPTION: return kCaptionHeight;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return kDlgFrameWidth;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return kIconSize;
    case SM_CYMENU: return kMenuHeight;
    case SM_CXFULLSCREEN: return sw;
    case SM_CYFULLSCREEN: return sh - kCaptionHeight;
    case SM_MOUSEPRESENT: return 1;
    case SM_CXMIN: case SM_CXMINTRACK: return 100;
    case SM_CYMIN: case SM_CYMINTRACK: return kCaptionHeight + 2 * kFrameWidth;
    case SM_CXSIZE: case SM_CYSIZE: return kCaptionButton;
    case SM_CXFRAME: case SM_CYFRAME: return kFrameWidth;
    // Agrees with mouse_event, which accepts a second press up to 4 pixels away; change both
    // together.
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return kIconSpacing;
    case SM_CMOUSEBUTTONS: return 3;
  }
  return 0;
}

// The width is in the low word and the height in the high word: 6 by 13 gives 0x000D0006.
LONG GetDialogBaseUnits() {
  int cx = 6, cy = 13;
  average_char_size(&cx, &cy);
  return MAKELONG(cx, cy);
}

BOOL MessageBeep(UINT) {
  plat::drv::Driver().Beep();
  return TRUE;
}

// Must match kDoubleClickMs in the input code, which has its own constant.
UINT GetDoubleClickTime() { return 500; }
