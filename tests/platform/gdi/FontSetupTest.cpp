// One font configuration for all text: DC text and the window core's own
// text come from the same private fonts in their two looks; drawing never
// loads the machine's font configuration; a character the Liberation fonts
// lack comes from the machine's installed fonts, which never change what
// the Liberation fonts draw.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "canvas.h"
#include "gdi/font_setup.h"
#include "gdi/painter.h"
#include "test_support.h"

namespace pb::gdi_test {
namespace {

using namespace plat::gdi;

constexpr const char kLiberationDir[] = "/usr/share/fonts/truetype/liberation2/";
// In fonts-dejavu-core; no Liberation font has it.
constexpr const char kCheckMark[] = "\xe2\x9c\x93";  // U+2713
// Unassigned: no font has it, so Pango draws its box.
constexpr const char kUnassigned[] = "\xcd\xb8";  // U+0378

// The distinct colours inside r.
std::set<COLORREF> Shades(const Canvas& canvas, const RECT& r) {
  std::set<COLORREF> shades;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) shades.insert(canvas.at(x, y));
  return shades;
}

bool StartsWith(const char* s, const char* prefix) { return std::string(s).rfind(prefix, 0) == 0; }

std::string File(FcPattern* font) {
  FcChar8* file = nullptr;
  return FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch ? reinterpret_cast<char*>(file) : "";
}

TEST(FontSetup, WindowCoreTextIsSmoothAndDcTextIsCrisp) {
  Canvas canvas(200, 40);
  const RECT ui{0, 0, 200, 20}, dc_text{0, 20, 200, 40};
  PaintUiText(canvas.dc(), "Postbell - 3 Unread", ui, kBlack, 0);
  HFONT font = CreateDialogFont("MS Sans Serif", 8);
  HGDIOBJ old = SelectObject(canvas.dc(), font);
  SetBkMode(canvas.dc(), TRANSPARENT);
  TextOut(canvas.dc(), 0, 22, "Postbell - 3 Unread", -1);
  SelectObject(canvas.dc(), old);
  DeleteObject(font);

  // Grey antialiasing leaves many shades between black and white; crisp
  // glyphs only the two.
  EXPECT_GT(Shades(canvas, ui).size(), 8u);
  EXPECT_EQ(Shades(canvas, dc_text), (std::set<COLORREF>{kBlack, kWhite}));
}

// Texts the Liberation fonts cover, from plain ASCII to Cyrillic and the
// symbols mail subjects carry, in every DC face and both looks.
constexpr const char* kLiberationTexts[] = {
    "Postbell - 3 Unread",
    "J\xc3\xbcrgen \xc3\x86r\xc3\xb8sk\xc3\xb8""bing fa\xc3\xa7""ade \xc5\x81\xc3\xb3""d\xc5\xba \xc5\x93uvre",
    "\xce\x9a\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1 \xce\xba\xcf\x8c\xcf\x83\xce\xbc\xce\xb5",
    "\xd0\xa1\xd1\x8a\xd0\xb5\xd1\x88\xd1\x8c \xd0\xb5\xd1\x89\xd1\x91 \xd1\x8d\xd1\x82\xd0\xb8\xd1\x85",
    "\xe2\x82\xac 5 \xe2\x84\xa2 \xe2\x80\xa2 \xe2\x80\xa6 \xc2\xbd \xe2\x80\x94 \xc2\xab\xc2\xbb \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",
};

// The scene the pixel comparison below draws.
constexpr int kSceneWidth = 420, kSceneHeight = 480;
void DrawLiberationScene(Canvas& canvas) {
  HDC dc = canvas.dc();
  SetBkMode(dc, TRANSPARENT);
  struct Face {
    const char* name;
    int height;  // em pixels
    int weight;
    bool italic;
  };
  const Face faces[] = {{"MS Sans Serif", 11, FW_NORMAL, false}, {"MS Sans Serif", 11, FW_BOLD, false},
                        {"Courier New", 13, FW_NORMAL, false}, {"Times New Roman", 16, FW_NORMAL, true}};
  int y = 0;
  for (const Face& face : faces) {
    HFONT font = CreateFont(-face.height, 0, 0, 0, face.weight, face.italic, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0,
                            DEFAULT_PITCH, face.name);
    HGDIOBJ old = SelectObject(dc, font);
    for (const char* text : kLiberationTexts) {
      TextOut(dc, 2, y, text, -1);
      y += face.height + 4;
    }
    SelectObject(dc, old);
    DeleteObject(font);
  }
  for (unsigned style : {0u, unsigned(kUiTextBold)}) {
    for (const char* text : kLiberationTexts) {
      PaintUiText(dc, text, {2, y, kSceneWidth, y + 14}, kBlack, style);
      y += 14;
    }
  }
}

std::string SceneBytes() {
  Canvas canvas(kSceneWidth, kSceneHeight);
  DrawLiberationScene(canvas);
  cairo_surface_flush(canvas.surface());
  const char* data = reinterpret_cast<const char*>(cairo_image_surface_get_data(canvas.surface()));
  return std::string(data, size_t(cairo_image_surface_get_stride(canvas.surface())) * kSceneHeight);
}

// The font file Pango takes for every character that some Liberation font
// has, in each family, weight, slant and look: one line per character.
std::string FontChoices() {
  FcCharSet* chars = FcCharSetCreate();
  FcFontSet* own = FcConfigGetFonts(FcConfigGetCurrent(), FcSetApplication);
  for (int i = 0; own && i < own->nfont; ++i) {
    FcCharSet* font_chars = nullptr;
    if (FcPatternGetCharSet(own->fonts[i], FC_CHARSET, 0, &font_chars) == FcResultMatch)
      FcCharSetMerge(chars, font_chars, nullptr);
  }
  std::ostringstream out;
  for (TextLook look : {TextLook::Crisp, TextLook::Smooth}) {
    PangoContext* context = FontContext(look);
    for (const char* family : {"Liberation Sans", "Liberation Serif", "Liberation Mono"}) {
      for (PangoWeight weight : {PANGO_WEIGHT_NORMAL, PANGO_WEIGHT_BOLD}) {
        for (PangoStyle style : {PANGO_STYLE_NORMAL, PANGO_STYLE_ITALIC}) {
          PangoFontDescription* desc = pango_font_description_new();
          pango_font_description_set_family(desc, family);
          pango_font_description_set_weight(desc, weight);
          pango_font_description_set_style(desc, style);
          pango_font_description_set_absolute_size(desc, 11 * PANGO_SCALE);
          PangoFontset* fonts = pango_font_map_load_fontset(pango_context_get_font_map(context), context, desc,
                                                            pango_context_get_language(context));
          FcChar32 page[FC_CHARSET_MAP_SIZE], next;
          for (FcChar32 base = FcCharSetFirstPage(chars, page, &next); base != FC_CHARSET_DONE;
               base = FcCharSetNextPage(chars, page, &next)) {
            for (int word = 0; word < FC_CHARSET_MAP_SIZE; ++word) {
              for (int bit = 0; bit < 32; ++bit) {
                if (!(page[word] & (1u << bit))) continue;
                FcChar32 c = base + FcChar32(word * 32 + bit);
                PangoFont* font = pango_fontset_get_font(fonts, c);
                out << int(look) << ' ' << family << ' ' << weight << ' ' << style << " U+" << std::hex << c
                    << std::dec << ' ' << File(pango_fc_font_get_pattern(PANGO_FC_FONT(font))) << '\n';
                g_object_unref(font);
              }
            }
          }
          g_object_unref(fonts);
          pango_font_description_free(desc);
        }
      }
    }
  }
  FcCharSetDestroy(chars);
  return out.str();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Run by the tests below in a fresh process: draws only what the Liberation
// fonts cover, which must add none of the machine's fonts, and writes the
// pixels and the font choices for the parent to compare.
TEST(FontSetup, ChildDrawsLiberationText) {
  const char* out = std::getenv("PB_FONT_CHILD_OUT");
  if (!out) GTEST_SKIP() << "only as a child of the tests below";
  std::string scene = SceneBytes();
  std::string choices = FontChoices();
  EXPECT_FALSE(MachineFontsAdded());
  FcFontSet* system = FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem);
  EXPECT_TRUE(system == nullptr || system->nfont == 0) << system->nfont << " machine fonts loaded";
  std::ofstream(std::string(out) + ".scene", std::ios::binary) << scene;
  std::ofstream(std::string(out) + ".choices", std::ios::binary) << choices;
}

// Runs the child above; its output files' common path, or "" on failure.
std::string RunLiberationChild(const std::string& dir) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = 0;
  std::string out = dir + "/child";
  pb::test::Process child =
      pb::test::Spawn(self, {"--gtest_filter=FontSetup.ChildDrawsLiberationText"}, {"PB_FONT_CHILD_OUT=" + out}, dir);
  int status = pb::test::WaitExit(&child, 90);
  if (status != 0) {
    ADD_FAILURE() << "the child drawing Liberation text failed (" << status << "):\n" << child.Stdout() << child.Stderr();
    return "";
  }
  return out;
}

// Any text with a character the Liberation fonts lack brings the machine's
// fonts in.
void AddMachineFonts() {
  Canvas canvas(40, 20);
  PaintUiText(canvas.dc(), kCheckMark, {0, 0, 40, 20}, kBlack, 0);
  ASSERT_TRUE(MachineFontsAdded());
}

struct TempDir {
  TempDir() {
    char tmpl[] = "/tmp/pb-fonts-XXXXXX";
    if (mkdtemp(tmpl)) path = tmpl;
  }
  ~TempDir() {
    if (!path.empty()) std::filesystem::remove_all(path);
  }
  std::string path;
};

TEST(FontSetup, TextNeverLoadsTheMachinesFontConfiguration) {
  pb::test::Watchdog watchdog(120, "the font child did not end");
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  // Text the Liberation fonts cover adds no machine font (checked by the
  // child, in a process where nothing else has drawn).
  ASSERT_NE(RunLiberationChild(dir.path), "");

  // Once a text needs them, the machine's fonts come from its system font
  // folders only, and still no configuration file (no conf.d rule, no
  // user's fonts.conf) is read.
  AddMachineFonts();
  FcConfig* current = FcConfigGetCurrent();
  FcStrList* files = FcConfigGetConfigFiles(current);
  FcChar8* file = FcStrListNext(files);
  EXPECT_EQ(file, nullptr) << "configuration file read: " << reinterpret_cast<char*>(file);
  FcStrListDone(files);
  FcFontSet* app = FcConfigGetFonts(current, FcSetApplication);
  ASSERT_NE(app, nullptr);
  EXPECT_GT(app->nfont, 0);
  for (int i = 0; i < app->nfont; ++i) EXPECT_TRUE(StartsWith(File(app->fonts[i]).c_str(), kLiberationDir));
  FcFontSet* system = FcConfigGetFonts(current, FcSetSystem);
  ASSERT_NE(system, nullptr);
  EXPECT_GT(system->nfont, 0);
  for (int i = 0; i < system->nfont; ++i) {
    std::string path = File(system->fonts[i]);
    EXPECT_TRUE(StartsWith(path.c_str(), "/usr/share/fonts/") || StartsWith(path.c_str(), "/usr/local/share/fonts/"))
        << path;
  }
}

// Regression: with the machine's fonts added, a character that only one
// Liberation family has (the fi and fl ligatures of Liberation Serif) was
// drawn in the other families' text from a machine font instead of from
// that Liberation font.
TEST(FontSetup, MachineFontsNeverChangeWhatLiberationDraws) {
  pb::test::Watchdog watchdog(120, "the font child did not end");
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  std::string child = RunLiberationChild(dir.path);
  ASSERT_NE(child, "");
  AddMachineFonts();

  EXPECT_TRUE(ReadFile(child + ".scene") == SceneBytes()) << "Liberation text's pixels changed";
  std::istringstream before(ReadFile(child + ".choices")), after(FontChoices());
  std::string was, now;
  int lines = 0;
  while (std::getline(before, was)) {
    ASSERT_TRUE(std::getline(after, now)) << "fewer characters after line " << lines;
    ASSERT_EQ(now, was) << "a character the Liberation fonts have is drawn from another font";
    ++lines;
  }
  EXPECT_FALSE(std::getline(after, now));
  EXPECT_GT(lines, 2000);
}

// The pixels a text draws in one look, and the bounding box of its ink.
struct Drawn {
  std::vector<bool> ink;
  RECT box{1 << 20, 1 << 20, -1, -1};
};
constexpr int kGlyphWidth = 60, kGlyphHeight = 30;

Drawn DrawGlyph(const char* text, TextLook look) {
  Canvas canvas(kGlyphWidth, kGlyphHeight);
  if (look == TextLook::Smooth) {
    PaintUiText(canvas.dc(), text, {4, 4, kGlyphWidth, kGlyphHeight}, kBlack, 0);
  } else {
    HFONT font = CreateDialogFont("MS Sans Serif", 12);
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    SetBkMode(canvas.dc(), TRANSPARENT);
    TextOut(canvas.dc(), 4, 4, text, -1);
    SelectObject(canvas.dc(), old);
    DeleteObject(font);
  }
  Drawn drawn;
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      bool ink = canvas.at(x, y) != kWhite;
      drawn.ink.push_back(ink);
      if (!ink) continue;
      drawn.box = {std::min<LONG>(drawn.box.left, x), std::min<LONG>(drawn.box.top, y),
                   std::max<LONG>(drawn.box.right, x), std::max<LONG>(drawn.box.bottom, y)};
    }
  }
  return drawn;
}

TEST(FontSetup, CharactersLiberationLacksShowTheirGlyphsNotBoxes) {
  ASSERT_TRUE(std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
      << "fonts-dejavu-core is not installed";
  FontContext();  // makes the private configuration current
  FcFontSet* own = FcConfigGetFonts(FcConfigGetCurrent(), FcSetApplication);
  ASSERT_NE(own, nullptr);
  for (int i = 0; i < own->nfont; ++i) {
    FcCharSet* chars = nullptr;
    ASSERT_EQ(FcPatternGetCharSet(own->fonts[i], FC_CHARSET, 0, &chars), FcResultMatch);
    ASSERT_FALSE(FcCharSetHasChar(chars, 0x2713)) << File(own->fonts[i]) << " has the check mark";
  }

  for (TextLook look : {TextLook::Crisp, TextLook::Smooth}) {
    SCOPED_TRACE(look == TextLook::Crisp ? "DC text" : "window core text");
    // A box is a frame: every pixel of its ink's outline is ink. A check
    // mark touches its outline only here and there.
    Drawn box = DrawGlyph(kUnassigned, look), glyph = DrawGlyph(kCheckMark, look);
    ASSERT_GT(box.box.right - box.box.left, 3);
    ASSERT_GE(glyph.box.right, 0) << "the check mark drew nothing";
    int frame = 0, shared = 0;
    for (int y = box.box.top; y <= box.box.bottom; ++y) {
      for (int x = box.box.left; x <= box.box.right; ++x) {
        bool edge = y == box.box.top || y == box.box.bottom || x == box.box.left || x == box.box.right;
        if (!edge || !box.ink[size_t(y * kGlyphWidth + x)]) continue;
        ++frame;
        shared += glyph.ink[size_t(y * kGlyphWidth + x)];
      }
    }
    EXPECT_GT(frame, 2 * (box.box.right - box.box.left)) << "the unassigned character drew no box";
    EXPECT_LT(shared * 2, frame) << "the check mark is drawn as a box";
  }
}

}  // namespace
}  // namespace pb::gdi_test
