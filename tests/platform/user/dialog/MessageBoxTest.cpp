// MessageBox: the driver's script, the default caption, the keys of each
// kind of box, and a render of the classic question box.
#include <cairo.h>

#include "ui_test_util.h"

namespace {

class MessageBoxes : public pb::test::HeadlessFixture {
 protected:
  void TearDown() override { plat::user::ResetForTests(); }
};

TEST_F(MessageBoxes, ScriptedAnswerAndDefaultCaption) {
  // The scripted text is only the beginning of the message shown below, so matching a part is
  // enough. IDNO is not the default button of an MB_YESNO box, so getting it back shows that the
  // script answered.
  pb::headless::ScriptMessageBox("Stop Post Bell", IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Stop Post Bell notification?", "Postbell", MB_YESNO | MB_ICONQUESTION), IDNO);
  // Neither of the next two messages contains the scripted text, so they fall through to this
  // default answer.
  pb::headless::SetDefaultMessageBoxAnswer(IDOK);
  EXPECT_EQ(MessageBox(nullptr, "no caption", nullptr, MB_OK), IDOK);
  EXPECT_EQ(MessageBox(nullptr, "empty caption", "", MB_OK), IDOK);
  auto boxes = pb::headless::MessageBoxes();
  // The driver records the boxes in the order of the calls, and the indexes below rely on all
  // three being there.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, "Postbell");
  EXPECT_EQ(boxes[0].flags, static_cast<unsigned>(MB_YESNO | MB_ICONQUESTION));
  // A null caption and an empty one are treated alike: both become "Error".
  EXPECT_EQ(boxes[1].caption, "Error");
  EXPECT_EQ(boxes[2].caption, "Error");
}

// A box shown for real is found by a timer of its owner, which then acts
// on it as a user would.
struct Drive {
  // Each entry packs a virtual key code into its low 16 bits and the driver's modifier bits above
  // them.
  static std::vector<unsigned> keys;   // pressed one after the other
  static std::string png;              // when set: render the box there first
  static HWND box;
  static bool marked;
  // Taken while the box is up, because the window no longer exists once MessageBox returns.
  static RECT rect;  // the box's window rectangle while it was up
  // MessageBox does not return until the box is answered, so the test cannot act on it directly.
  // The box's own message loop dispatches the owner's timer to this procedure, which finds the
  // box, measures it and presses the keys from inside that call.
  static LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_TIMER && w == 3) {
      // The timer repeats until killed, and a second tick would press the keys again.
      KillTimer(h, 3);
      for (const auto& info : pb::headless::Windows())
        if (info.message_box && info.visible) box = plat::user::WindowFromId(info.id), marked = true;
      if (!box) return 0;
      GetWindowRect(box, &rect);
      // The picture has to come before the keys, since they close the box. Pending painting is
      // flushed first so that the saved image is complete.
      if (!png.empty()) {
        plat::user::UpdateAllWindows();
        EXPECT_TRUE(pb::headless::SavePng(plat::user::IdFromWindow(box), png));
      }
      // Splits the packed entry again: 'N' | kAlt becomes the key 'N' with the modifier kModAlt.
      for (unsigned k : keys) pb::headless::KeyPress(plat::user::IdFromWindow(box), k & 0xFFFF, k >> 16);
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  }
};
std::vector<unsigned> Drive::keys;
std::string Drive::png;
HWND Drive::box = nullptr;
bool Drive::marked = false;
RECT Drive::rect{};

class ShownBoxes : public MessageBoxes {
 protected:
  void SetUp() override {
    // With 0 as the default answer the driver does not reply by itself, so the box is really shown
    // and waits for keys.
    pb::headless::SetDefaultMessageBoxAnswer(0);
    WNDCLASS wc{};
    wc.lpfnWndProc = Drive::OwnerProc;
    wc.lpszClassName = "BoxOwner";
    RegisterClass(&wc);
    owner = CreateWindow("BoxOwner", "Postbell", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                         nullptr, nullptr);
    // These members are static and outlive a single test, so whatever the previous test left is
    // cleared here.
    Drive::keys.clear();
    Drive::png.clear();
    Drive::box = nullptr;
    Drive::marked = false;
  }
  // Shows one box and returns the id of the button that closed it. The keys and the timer must be
  // in place before MessageBox is called, because nothing after that call runs until the box is
  // gone.
  int Run(UINT flags, std::vector<unsigned> keys, const char* text = "Stop Post Bell notification?") {
    Drive::keys = std::move(keys);
    Drive::box = nullptr;
    // The id 3 must agree with the one OwnerProc checks for.
    SetTimer(owner, 3, 100, nullptr);
    return MessageBox(owner, text, "Postbell", flags);
  }
  HWND owner = nullptr;
};

// Shifted into the upper half of a key entry, where OwnerProc looks for modifiers.
constexpr unsigned kAlt = plat::drv::kModAlt << 16;

TEST_F(ShownBoxes, KeysAnswerByTheKindOfBox) {
  pb::test::Watchdog dog(60, "message box keys");
  struct Case {
    UINT flags;
    std::vector<unsigned> keys;
    int answer;
  };
  // In the row with Escape and Return, the Return is what closes the box; had Escape closed it,
  // the answer would not be IDYES. The MB_DEFBUTTON rows show that Return presses the default
  // button: the second of Yes/No gives IDNO, the third of Abort/Retry/Ignore gives IDIGNORE.
  const Case cases[] = {
      {MB_OK, {VK_ESCAPE}, IDOK},                                  // OK alone: Escape is OK
      {MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
      {MB_YESNO, {VK_ESCAPE, VK_RETURN}, IDYES},                   // no Cancel: Escape does nothing
      {MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
      {MB_YESNO, {'N' | kAlt}, IDNO},
      {MB_YESNOCANCEL | MB_ICONEXCLAMATION, {VK_ESCAPE}, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3 | MB_ICONSTOP, {VK_RETURN}, IDIGNORE},
      {MB_RETRYCANCEL, {'R' | kAlt}, IDRETRY},
      {MB_OK | MB_ICONINFORMATION, {VK_RETURN}, IDOK},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.flags, c.keys), c.answer) << "flags " << std::hex << c.flags;
    EXPECT_TRUE(Drive::marked) << "published as a message box";
    EXPECT_FALSE(IsWindow(Drive::box));
  }
  // A modal box disables its owner while it is up and has to enable it again on closing.
  EXPECT_TRUE(IsWindowEnabled(owner));
  // Shown boxes are echoed for a user without a screen.
  bool echoed = false;
  for (const auto& line : pb::headless::EchoedLines())
    echoed = echoed || line.find("Stop Post Bell notification?") != std::string::npos;
  EXPECT_TRUE(echoed);
}

TEST_F(ShownBoxes, LongTextWrapsWithinFiveEighthsOfTheScreen) {
  pb::test::Watchdog dog(60, "message box wrapping");
  pb::headless::SetScreenSize(800, 600);
  EXPECT_EQ(Run(MB_OK, {VK_RETURN}, "Short."), IDOK);
  // Copied now, because the next Run overwrites Drive::rect.
  RECT small = Drive::rect;
  std::string long_text;
  // Forty copies of a 60-character sentence make 2400 characters, far too many for one line on
  // this screen.
  for (int i = 0; i < 40; ++i) long_text += "You must re-start Mail for the modification to take effect. ";
  EXPECT_EQ(Run(MB_OK | MB_ICONINFORMATION, {VK_RETURN}, long_text.c_str()), IDOK);
  RECT big = Drive::rect;
  // Five eighths of 800 is 500, and 40 more pixels are allowed for what surrounds the text, so the
  // limit is 540.
  EXPECT_LE(big.right - big.left, 800 * 5 / 8 + 40) << "the text wraps instead of widening the box";
  EXPECT_GT(big.bottom - big.top, 4 * (small.bottom - small.top)) << "many lines";
  EXPECT_LE(big.right, 800);
  EXPECT_GE(big.left, 0) << "centred on the screen";
}

TEST_F(ShownBoxes, QuestionBoxRendersInTheClassicLook) {
  pb::test::Watchdog dog(60, "message box render");
  Drive::png = uitest::RenderDir() + "/msgbox_question.png";
  // A picture left by an earlier run would otherwise be read back as if this run had saved it.
  std::remove(Drive::png.c_str());
  EXPECT_EQ(Run(MB_YESNO | MB_ICONQUESTION, {VK_RETURN}), IDYES);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  // The window itself is already destroyed; the handle only tells that the timer found a box.
  ASSERT_TRUE(Drive::box != nullptr);
  // The image was saved while the box was up; read it back from the file.
  cairo_surface_t* img = cairo_image_surface_create_from_png(Drive::png.c_str());
  ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
  w = cairo_image_surface_get_width(img);
  h = cairo_image_surface_get_height(img);
  // Cairo gives the stride in bytes, while the loop below indexes 32-bit pixels.
  int stride = cairo_image_surface_get_stride(img) / 4;
  auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(img));
  int blue = 0, face = 0, dark_text = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Drops the top byte, leaving red, green and blue from high to low.
      uint32_t p = data[y * stride + x] & 0xFFFFFF;
      if ((p & 0xFF) > 200 && ((p >> 8) & 0xFF) < 90 && (p >> 16) < 90) ++blue;  // the question mark
      if (p == 0xC0C0C0) ++face;        // the grey of the dialog and buttons
      if (p == 0x000000) ++dark_text;   // text and frames
    }
  cairo_surface_destroy(img);
  EXPECT_GT(w, 150);
  EXPECT_GT(h, 80);
  EXPECT_GT(blue, 20) << "the question icon";
  EXPECT_GT(face, w * h / 3) << "a grey 3-D box";
  EXPECT_GT(dark_text, 100) << "text, button frames";
}

}  // namespace
