// How long the read window's body takes to lay out and draw: DT_CALCRECT
// and a full draw of a long wrapped body, first with cold word widths and
// then warm, as a repaint finds them.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "gdi/Surface.h"
#include "gdi/surface_dc.h"
#include "win/windows.h"

namespace {

std::string Body(int paragraphs) {
  const char* words[] = {"the", "quarterly", "figures", "are", "attached;", "please", "read", "them",
                         "before", "Monday's", "meeting", "and", "send", "comments", "to", "Jürgen"};
  std::string body;
  unsigned seed = 7;
  for (int p = 0; p < paragraphs; ++p) {
    int n = 40 + int(seed % 60);
    for (int i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      body += words[(seed >> 16) % 16];
      body += (i + 1 < n) ? " " : "\r\n\r\n";
    }
    body += "\t-- " + std::to_string(p) + "\r\n";
  }
  return body;
}

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  std::unique_ptr<plat::gdi::Surface> surface = plat::gdi::Surface::Create(600, 4000);
  if (!surface) return 1;
  HDC dc = surface->create_dc(0, 0, RECT{0, 0, 600, 4000});
  HFONT font = plat::gdi::CreateDialogFont("MS Sans Serif", 8);
  SelectObject(dc, font);
  for (int paragraphs : {10, 100, 1000}) {
    std::string body = Body(paragraphs);
    HFONT fresh = plat::gdi::CreateDialogFont("MS Sans Serif", 8);  // cold width cache
    SelectObject(dc, fresh);
    RECT r{0, 0, 560, 0};
    auto t0 = std::chrono::steady_clock::now();
    int height = DrawText(dc, body.c_str(), int(body.size()), &r, 0x0C50);
    double cold = Ms(t0);
    r = RECT{0, 0, 560, 0};
    t0 = std::chrono::steady_clock::now();
    DrawText(dc, body.c_str(), int(body.size()), &r, 0x0C50);
    double warm = Ms(t0);
    RECT draw{0, 0, 560, 4000};
    t0 = std::chrono::steady_clock::now();
    DrawText(dc, body.c_str(), int(body.size()), &draw, 0x0850);  // clipped to the 4000-pixel surface
    double drawn = Ms(t0);
    std::printf("body %7zu bytes, %6d px high: calcrect cold %8.2f ms, warm %8.2f ms; draw %8.2f ms\n",
                body.size(), height, cold, warm, drawn);
    SelectObject(dc, font);
    DeleteObject(fresh);
  }
  plat::gdi::DeleteSurfaceDC(dc);
  DeleteObject(font);
  return 0;
}
