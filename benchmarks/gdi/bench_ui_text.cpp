// What the window core's own text costs: the first caption a process draws
// (which sets up the fonts), then one caption, one menu bar's items and one
// icon title as every later paint draws them, and the measuring calls that
// place menus and icon titles. Last, what the first text with a character
// no Liberation font has costs (it adds the machine's fonts), and a caption
// after that.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "gdi/Surface.h"
#include "gdi/painter.h"
#include "win/windows.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace plat::gdi;

double Us(Clock::time_point since) {
  return std::chrono::duration<double, std::micro>(Clock::now() - since).count();
}

// Runs f n times and returns the mean in microseconds.
template <typename F>
double Mean(int n, F f) {
  auto t0 = Clock::now();
  for (int i = 0; i < n; ++i) f(i);
  return Us(t0) / n;
}

long RssKb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  long value = -1;
  while (in >> key) {
    if (key == "VmRSS:") {
      in >> value;
      break;
    }
  }
  return value;
}

}  // namespace

int main() {
  std::unique_ptr<Surface> surface = Surface::Create(400, 200);
  if (!surface) return 1;
  HDC dc = surface->create_dc(0, 0, RECT{0, 0, 400, 200});
  const RECT caption{4, 4, 396, 22};
  const unsigned caption_style = kUiTextBold | kUiTextCentre;

  auto t0 = Clock::now();
  PaintUiText(dc, "Postbell - 3 Unread", caption, RGB(255, 255, 255), caption_style);
  double first = Us(t0) / 1000.0;

  const int n = 2000;
  double one_caption = Mean(n, [&](int i) {
    PaintUiText(dc, "Postbell - " + std::to_string(i) + " Unread", caption, RGB(255, 255, 255), caption_style);
  });
  const char* items[] = {"&File", "&View", "&Options", "&Help"};
  double menu_bar = Mean(n, [&](int) {
    int x = 2;
    for (const char* item : items) {
      int w = UiTextWidth(item, kUiTextMnemonic);
      PaintUiText(dc, item, RECT{x, 30, x + w + 12, 48}, RGB(0, 0, 0), kUiTextMnemonic | kUiTextCentre);
      x += w + 12;
    }
  });
  double icon_title = Mean(n, [&](int i) {
    std::string title = "Postbell - " + std::to_string(i) + " Unread";
    int h = UiTextHeight(title, 72, kUiTextWrap | kUiTextCentre);
    PaintUiText(dc, title, RECT{100, 60, 172, 60 + h}, RGB(255, 255, 255), kUiTextWrap | kUiTextCentre);
  });
  double width_new = Mean(n, [&](int i) { UiTextWidth("Item " + std::to_string(i), kUiTextMnemonic); });

  // A subject with a check mark and two CJK characters.
  const std::string other_script = "Re: \xe2\x9c\x93 \xe6\x97\xa5\xe6\x9c\xac";
  long rss_before = RssKb();
  t0 = Clock::now();
  PaintUiText(dc, other_script, caption, RGB(255, 255, 255), caption_style);
  double first_other = Us(t0) / 1000.0;
  long rss_after = RssKb();
  double one_other = Mean(n, [&](int i) {
    PaintUiText(dc, other_script + " " + std::to_string(i), caption, RGB(255, 255, 255), caption_style);
  });
  double one_caption_after = Mean(n, [&](int i) {
    PaintUiText(dc, "Postbell - " + std::to_string(i) + " Unread", caption, RGB(255, 255, 255), caption_style);
  });

  std::printf("window core text (Liberation Sans 8, grey antialiasing, slight hinting)\n");
  std::printf("first caption of the process (font setup included) %10.2f ms\n", first);
  std::printf("one caption, bold and centred                       %10.2f us\n", one_caption);
  std::printf("one menu bar of 4 items (widths known)              %10.2f us\n", menu_bar);
  std::printf("one wrapped icon title (height and draw)            %10.2f us\n", icon_title);
  std::printf("one width of a text not measured before             %10.2f us\n", width_new);
  std::printf("first text with a character Liberation lacks     %10.2f ms (adds the machine's fonts: VmRSS %+ld KiB)\n",
              first_other, rss_after - rss_before);
  std::printf("one such caption after that                         %10.2f us\n", one_other);
  std::printf("one caption after that                              %10.2f us\n", one_caption_after);
  return 0;
}
