// Where the words of a help topic stand in a pane of a given width: the
// heading, then its blocks, wrapped at blanks. A word wider than the pane
// is broken between characters, so that nothing runs past the right edge.
#pragma once

#include <string>
#include <vector>

#include "user/help/help_file.h"
#include "win/windows.h"

namespace plat::user::help {

enum class Face { Title, Heading, Body, Link };

// The fonts a layout is measured and drawn with.
struct Fonts {
  HFONT title = nullptr;
  HFONT heading = nullptr;
  HFONT body = nullptr;
  HFONT link = nullptr;
  HFONT of(Face f) const;
};

struct PlacedWord {
  std::string text;
  int x = 0, y = 0;    // top left, in the topic's coordinates
  int width = 0, height = 0;
  Face face = Face::Body;
  int link = -1;       // index into Layout::links, or -1
};

struct PlacedLink {
  std::string target;        // the topic id it leads to
  std::vector<RECT> rects;   // one per placed word of the link
};

struct Layout {
  std::vector<PlacedWord> words;
  std::vector<PlacedLink> links;  // in reading order
  int rule_y = 0;                 // the line under the heading
  int height = 0;                 // the whole topic's height
};

constexpr int kMargin = 8;

// Lays `topic` out for a pane `width` pixels wide, measuring with `dc`.
Layout layout_topic(HDC dc, const Fonts& fonts, const Topic& topic, int width);

}  // namespace plat::user::help
