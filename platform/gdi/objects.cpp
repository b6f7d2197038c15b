// Pens, brushes, fonts and bitmaps: one handle table for all of them, the
// stock objects, selection into DCs and deletion.
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "gdi/Font.h"
#include "gdi/gdi_internal.h"
#include "gdi/surface_dc.h"

namespace plat::gdi {
namespace {

// Hands out handles for drawing objects and resolves them back. The Create functions validate
// their input, fill a GdiObject and pass it to Add, which stores it in the one table and returns
// its key as the handle; FindObject turns a handle back into a pointer that the table still owns.
// Stock objects and system colour brushes take the same path on first request, but carry the stock
// flag and are cached by index, so DeleteObject refuses them. Nothing here locks the table, so
// callers must not use it from several threads at once.
struct ObjectTable {
  std::unordered_map<uintptr_t, std::unique_ptr<GdiObject>> objects;
  uintptr_t next = 0x1000;  // far from the small values that mean failure
  // Null means not made yet, or a number that has no object; GetStockObject fills a slot on first
  // request.
  HGDIOBJ stock[DEFAULT_GUI_FONT + 1] = {};
  HGDIOBJ sys_brushes[COLOR_INFOBK + 1] = {};
};

ObjectTable& Table() {
  static ObjectTable* table = new ObjectTable;  // lives to the end, used by atexit code
  return *table;
}

// Handles are counters, not addresses: 0x1000, then 0x1004, and so on. Values are not handed out
// again after a deletion, so a stale handle finds nothing instead of somebody else's object.
HGDIOBJ Add(std::unique_ptr<GdiObject> obj) {
  ObjectTable& t = Table();
  uintptr_t value = t.next;
  t.next += 4;
  t.objects.emplace(value, std::move(obj));
  return reinterpret_cast<HGDIOBJ>(value);
}

// The flag is set before the object enters the table, so its handle cannot be deleted from the
// moment it exists.
HGDIOBJ MakeStock(std::unique_ptr<GdiObject> obj) {
  obj->stock = true;
  return Add(std::move(obj));
}

std::unique_ptr<GdiObject> PenObject(const LOGPEN& pen) {
  auto obj = std::make_unique<GdiObject>();
  obj->kind = ObjKind::Pen;
  obj->pen = pen;
  return obj;
}

std::unique_ptr<GdiObject> BrushObject(const LOGBRUSH& brush) {
  auto obj = std::make_unique<GdiObject>();
  obj->kind = ObjKind::Brush;
  obj->brush = brush;
  return obj;
}

std::unique_ptr<GdiObject> FontObject(const LOGFONT& lf) {
  auto obj = std::make_unique<GdiObject>();
  obj->kind = ObjKind::Font;
  obj->font = std::make_shared<Font>(lf);
  return obj;
}

LOGFONT MakeLogFont(int height, int weight, const char* face, BYTE pitch_family) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfPitchAndFamily = pitch_family;
  // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so a long name
  // is cut but still ends in a null.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

// The stock fonts. The dialog font is "MS Sans Serif" 8 pt; the system font
// (captions, menus, dialogs without a font) is the classic bold face at
// 10 pt, which is 13 pixels at 96 dpi.
LOGFONT StockLogFont(int index) {
  switch (index) {
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
      return MakeLogFont(-13, FW_NORMAL, "Courier New", FIXED_PITCH | FF_MODERN);
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT:
      return MakeLogFont(-11, FW_NORMAL, "MS Sans Serif", VARIABLE_PITCH | FF_SWISS);
    default:
      // SYSTEM_FONT and DEVICE_DEFAULT_FONT both land here; each still gets its own Font object
      // and handle.
      return MakeLogFont(-13, FW_BOLD, "System", VARIABLE_PITCH | FF_SWISS);
  }
}

HGDIOBJ MakeStockObject(int index) {
  switch (index) {
    case WHITE_BRUSH: return MakeStock(BrushObject({BS_SOLID, RGB(255, 255, 255), 0}));
    case LTGRAY_BRUSH: return MakeStock(BrushObject({BS_SOLID, RGB(192, 192, 192), 0}));
    case GRAY_BRUSH: return MakeStock(BrushObject({BS_SOLID, RGB(128, 128, 128), 0}));
    case DKGRAY_BRUSH: return MakeStock(BrushObject({BS_SOLID, RGB(64, 64, 64), 0}));
    case BLACK_BRUSH: return MakeStock(BrushObject({BS_SOLID, RGB(0, 0, 0), 0}));
    case NULL_BRUSH: return MakeStock(BrushObject({BS_NULL, 0, 0}));
    case WHITE_PEN: return MakeStock(PenObject({PS_SOLID, {1, 0}, RGB(255, 255, 255)}));
    case BLACK_PEN: return MakeStock(PenObject({PS_SOLID, {1, 0}, RGB(0, 0, 0)}));
    case NULL_PEN: return MakeStock(PenObject({PS_NULL, {1, 0}, 0}));
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT:
      return MakeStock(FontObject(StockLogFont(index)));
    default:
      return nullptr;
  }
}

}  // namespace

// The pointer stays valid until the object is deleted, even if the map grows, because the map
// holds unique_ptrs. A null handle finds nothing, as keys start at 0x1000.
GdiObject* FindObject(HGDIOBJ handle) {
  auto& objects = Table().objects;
  auto it = objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == objects.end() ? nullptr : it->second.get();
}

// A system colour is looked up at every use, so a brush made earlier follows a later colour change
// without being rebuilt.
COLORREF BrushColor(const GdiObject& brush) {
  return brush.sys_color >= 0 ? GetSysColor(brush.sys_color) : brush.brush.lbColor;
}

HFONT SystemFontHandle() { return GetStockObject(SYSTEM_FONT); }

// Either output may be null. On a handle that is not a font both are left untouched.
bool AverageCharSize(HFONT font, int* cx, int* cy) {
  GdiObject* obj = FindObject(font);
  if (!obj || obj->kind != ObjKind::Font) return false;
  const TEXTMETRIC& tm = obj->font->metrics();
  if (cx) *cx = tm.tmAveCharWidth;
  if (cy) *cy = tm.tmHeight;
  return true;
}

HFONT CreateDialogFont(const char* face_name, int point_size) {
  // Points become pixels at 96 dpi, and the minus sign asks for character height, not cell height:
  // 8 pt gives 8 * 96 / 72 = 10.67, rounded to -11, the same height as DEFAULT_GUI_FONT.
  LOGFONT lf = MakeLogFont(-MulDiv(point_size, 96, 72), FW_NORMAL,
                           face_name ? face_name : "MS Sans Serif", DEFAULT_PITCH | FF_DONTCARE);
  return CreateFontIndirect(&lf);
}

HGDIOBJ StockSysColorBrush(int index) {
  if (index < 0 || index > COLOR_INFOBK) return nullptr;
  HGDIOBJ& slot = Table().sys_brushes[index];
  if (!slot) {
    // The black given here is only a filler; sys_color, set next, makes BrushColor ignore it.
    auto obj = BrushObject({BS_SOLID, 0, 0});
    obj->sys_color = index;
    slot = MakeStock(std::move(obj));
  }
  return slot;
}

}  // namespace plat::gdi

using namespace plat::gdi;

HGDIOBJ WINAPI GetStockObject(int index) {
  if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
  // The reference stays good while MakeStockObject adds to the table, since the slots are a fixed
  // array apart from the map.
  HGDIOBJ& slot = Table().stock[index];
  if (!slot) slot = MakeStockObject(index);
  return slot;
}

HBRUSH WINAPI GetSysColorBrush(int index) { return StockSysColorBrush(index); }

DWORD WINAPI GetObjectType(HGDIOBJ handle) {
  // The enum value goes out unchanged as the API's result, so the numbers of ObjKind are part of
  // the public behaviour.
  if (GdiObject* obj = FindObject(handle)) return DWORD(obj->kind);
  if (Dc* dc = FindDc(reinterpret_cast<HDC>(handle))) return dc->memory ? OBJ_MEMDC : OBJ_DC;
  return 0;
}

BOOL WINAPI DeleteObject(HGDIOBJ handle) {
  GdiObject* obj = FindObject(handle);
  // A selected object is refused because a DC still refers to it; it has to be selected out of
  // every DC first.
  if (!obj || obj->stock || obj->selected > 0) return FALSE;
  // The surface goes first, because the erase below frees obj itself.
  if (obj->bitmap) cairo_surface_destroy(obj->bitmap);
  Table().objects.erase(reinterpret_cast<uintptr_t>(handle));
  return TRUE;
}

int WINAPI GetObject(HGDIOBJ handle, int size, LPVOID out) {
  GdiObject* obj = FindObject(handle);
  if (!obj) return 0;
  const void* src = nullptr;
  int need = 0;
  // Declared outside the switch because src may point at it until the memcpy at the end.
  LOGBRUSH brush;
  switch (obj->kind) {
    case ObjKind::Pen: src = &obj->pen; need = sizeof(LOGPEN); break;
    case ObjKind::Brush:
      brush = obj->brush;
      // The caller gets the colour as it is now, not the filler stored in a system colour brush.
      brush.lbColor = BrushColor(*obj);
      src = &brush;
      need = sizeof(LOGBRUSH);
      break;
    case ObjKind::Font: src = &obj->font->logfont(); need = sizeof(LOGFONT); break;
    case ObjKind::Bitmap: return 0;
  }
  // A null buffer asks for the size needed, whatever size was passed. With a buffer, a short size
  // copies just that many leading bytes and returns their number.
  if (!out) return need;
  int n = size < need ? size : need;
  if (n <= 0) return 0;
  std::memcpy(out, src, size_t(n));
  return n;
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* pen) {
  // The style is unsigned, so a negative style given to CreatePen arrives as a huge number and is
  // refused here too.
  if (!pen || pen->lopnStyle > PS_INSIDEFRAME) return nullptr;
  LOGPEN p = *pen;
  // Width 0 means the thinnest line; storing 1 spares the drawing code that case.
  if (p.lopnWidth.x < 1) p.lopnWidth.x = 1;
  // Styled (dashed, dotted) lines exist only one pixel wide, as on the
  // original platform; a wider styled pen draws solid.
  if (p.lopnWidth.x > 1 && p.lopnStyle >= PS_DASH && p.lopnStyle <= PS_DASHDOTDOT)
    p.lopnStyle = PS_SOLID;
  return Add(PenObject(p));
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  LOGPEN pen{UINT(style), {width, 0}, color};
  return CreatePenIndirect(&pen);
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  if (brush->lbStyle > BS_HATCHED) return nullptr;
  // HatchBit draws nothing for an unknown hatch, so such a brush is refused when it is made.
  if (brush->lbStyle == BS_HATCHED && (brush->lbHatch < HS_HORIZONTAL || brush->lbHatch > HS_DIAGCROSS))
    return nullptr;
  return Add(BrushObject(*brush));
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  LOGBRUSH brush{BS_SOLID, color & 0xffffff, 0};
  return CreateBrushIndirect(&brush);
}

HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color) {
  LOGBRUSH brush{BS_HATCHED, color & 0xffffff, hatch};
  return CreateBrushIndirect(&brush);
}

HFONT WINAPI CreateFontIndirect(const LOGFONT* font) {
  if (!font) return nullptr;
  return Add(FontObject(*font));
}

HFONT WINAPI CreateFont(int height, int width, int escapement, int orientation, int weight,
                        BYTE italic, BYTE underline, BYTE strike_out, BYTE charset,
                        BYTE out_precision, BYTE clip_precision, BYTE quality,
                        BYTE pitch_and_family, LPCSTR face_name) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strike_out;
  lf.lfCharSet = charset;
  lf.lfOutPrecision = out_precision;
  lf.lfClipPrecision = clip_precision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitch_and_family;
  if (face_name) std::strncpy(lf.lfFaceName, face_name, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC, int width, int height) {
  // The limit also bounds memory: 16384 x 16384 pixels of four bytes are 1 GiB.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  auto obj = std::make_unique<GdiObject>();
  obj->kind = ObjKind::Bitmap;
  obj->bitmap = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  // Cairo reports failure through the status of the returned surface, not by a null pointer, so
  // the status has to be asked.
  if (cairo_surface_status(obj->bitmap) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(obj->bitmap);
    return nullptr;
  }
  return Add(std::move(obj));
}
