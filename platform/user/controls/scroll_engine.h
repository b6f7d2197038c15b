// One scroll bar as a model: its range and position, its layout in a
// rectangle (two arrow buttons, the track, a square thumb), its drawing,
// hit testing and the tracking of a mouse press. The SCROLLBAR control,
// the bars that list boxes and edits draw inside themselves, and the bars
// of WS_VSCROLL / WS_HSCROLL windows are all this.
#pragma once

#include <functional>

#include "user/controls/control_util.h"

namespace plat::user::ctl {

struct ScrollModel {
  bool vertical = true;  // arrows up/down; false: left/right
  int min = 0;           // range; min == max leaves no room to scroll
  int max = 0;
  int pos = 0;           // always within [min, max]
  bool disabled = false; // ESB_DISABLE_BOTH: arrows grey, no thumb
};

enum class ScrollPart { None, ArrowLow, ArrowHigh, PageLow, PageHigh, Thumb };

struct ScrollLayout {
  RECT arrow_low;   // up or left arrow
  RECT arrow_high;  // down or right arrow
  RECT track;       // between the arrows
  RECT thumb;       // inside the track; empty without a thumb
  bool has_thumb = false;
};

ScrollLayout layout_scroll(const ScrollModel& m, const RECT& rc);
void paint_scroll(HDC dc, const ScrollModel& m, const RECT& rc, ScrollPart pressed);
ScrollPart hit_scroll(const ScrollModel& m, const RECT& rc, POINT pt);
// Clamps into the range.
int clamp_scroll_pos(const ScrollModel& m, int pos);

// The timer id a control uses for the auto-repeat of a held arrow or page
// press, and the delays: a pause, then a steady repeat.
constexpr UINT kScrollRepeatTimer = 0x5CB0;
constexpr UINT kScrollFirstDelayMs = 400;
constexpr UINT kScrollRepeatMs = 80;

// A mouse press on a bar until the button is released. `send` delivers a
// scroll code (SB_) and, for the thumb codes, the position.
class ScrollTracker {
 public:
  using Sender = std::function<void(int code, int pos)>;

  // Starts on a press at pt; false when the press hit nothing to track.
  bool begin(const ScrollModel& m, const RECT& rc, POINT pt, const Sender& send);
  void move(const ScrollModel& m, const RECT& rc, POINT pt, const Sender& send);
  // The auto-repeat tick of a held arrow or page press.
  void repeat(const ScrollModel& m, const RECT& rc, const Sender& send);
  void end(const Sender& send);
  bool active() const { return m_part != ScrollPart::None; }
  ScrollPart pressed() const { return m_inside ? m_part : ScrollPart::None; }
  // While the thumb is dragged: where it is shown.
  bool dragging() const { return m_part == ScrollPart::Thumb; }
  int track_pos() const { return m_track_pos; }

 private:
  ScrollPart m_part = ScrollPart::None;  // what the press went down on
  bool m_inside = false;                 // the mouse is still over it
  int m_grab = 0;                        // thumb drag: mouse offset inside the thumb
  int m_track_pos = 0;                   // thumb drag: the position shown
  POINT m_last{0, 0};                    // last mouse point, for page repeats
};

}  // namespace plat::user::ctl
