/*
 * Turns a scroll model and a rectangle into geometry, drawing and scroll codes. Painting, hit
 * testing and dragging each work the layout out afresh through layout_scroll, so what is drawn and
 * what can be hit agree without a cache. A tracker runs from begin through move and repeat to end,
 * and reports by way of the sender it is handed. It never changes the model: a scroll shows only
 * once the caller has stored a new position there.
 */
#include "user/controls/scroll_engine.h"

#include "gdi/look3d.h"

namespace plat::user::ctl {
namespace {

int along(const ScrollModel& m, POINT pt) { return m.vertical ? pt.y : pt.x; }

int code_for(ScrollPart part) {
  switch (part) {
    case ScrollPart::ArrowLow: return SB_LINEUP;
    case ScrollPart::ArrowHigh: return SB_LINEDOWN;
    case ScrollPart::PageLow: return SB_PAGEUP;
    case ScrollPart::PageHigh: return SB_PAGEDOWN;
    // Thumb and None have no code of their own. Both callers sort these two out first, so -1 is
    // never sent.
    default: return -1;
  }
}

// The position that puts the thumb's leading edge at `lead` of the track.
int pos_for_lead(const ScrollModel& m, const RECT& rc, int lead) {
  ScrollLayout l = layout_scroll(m, rc);
  int t0 = m.vertical ? l.track.top : l.track.left;
  int t1 = m.vertical ? l.track.bottom : l.track.right;
  int thumb = m.vertical ? (l.thumb.bottom - l.thumb.top) : (l.thumb.right - l.thumb.left);
  int room = t1 - t0 - thumb;
  // A thumb that exactly fills the track has one place to be, and a zero room must not reach the
  // division below.
  if (room <= 0) return m.min;
  long long off = lead - t0;
  if (off < 0) off = 0;
  if (off > room) off = room;
  long long span = static_cast<long long>(m.max) - m.min;
  // The reverse of the offset in layout_scroll, with half the room added to round to the nearest
  // position. With range 0 to 100 and a room of 152, one pixel gives (100 + 76) / 152 = 1, where
  // plain division would give 0.
  return clamp_scroll_pos(m, m.min + static_cast<int>((off * span + room / 2) / room));
}

}  // namespace

// The ends are put in order first, so a reversed range works too: with min 10 and max 0, position
// 12 becomes 10.
int clamp_scroll_pos(const ScrollModel& m, int pos) {
  int lo = m.min < m.max ? m.min : m.max;
  int hi = m.min < m.max ? m.max : m.min;
  if (pos < lo) return lo;
  if (pos > hi) return hi;
  return pos;
}

ScrollLayout layout_scroll(const ScrollModel& m, const RECT& rc) {
  ScrollLayout l;
  int len = m.vertical ? rc.bottom - rc.top : rc.right - rc.left;
  int thick = m.vertical ? rc.right - rc.left : rc.bottom - rc.top;
  int arrow = thick;
  if (2 * arrow > len) arrow = len / 2;  // a short bar squeezes its arrows
  l.arrow_low = l.arrow_high = l.track = rc;
  if (m.vertical) {
    l.arrow_low.bottom = rc.top + arrow;
    l.arrow_high.top = rc.bottom - arrow;
    l.track.top = l.arrow_low.bottom;
    l.track.bottom = l.arrow_high.top;
  } else {
    l.arrow_low.right = rc.left + arrow;
    l.arrow_high.left = rc.right - arrow;
    l.track.left = l.arrow_low.right;
    l.track.right = l.arrow_high.left;
  }
  SetRectEmpty(&l.thumb);
  int track_len = len - 2 * arrow;
  int thumb = thick;
  // The thumb is as long as the bar is thick and is left out rather than shrunk. A bar 16 thick
  // needs a length of 48 to show one. The test for equal ends also keeps the span below from being
  // zero.
  if (m.max != m.min && !m.disabled && track_len >= thumb) {
    long long span = static_cast<long long>(m.max) - m.min;
    int room = track_len - thumb;
    // Multiplied in 64 bits, as position times pixels can exceed an int. Position 25 of 0 to 100
    // with a room of 152 puts the thumb 38 pixels into the track.
    int off = static_cast<int>((static_cast<long long>(m.pos - m.min) * room) / span);
    l.thumb = l.track;
    if (m.vertical) {
      l.thumb.top = l.track.top + off;
      l.thumb.bottom = l.thumb.top + thumb;
    } else {
      l.thumb.left = l.track.left + off;
      l.thumb.right = l.thumb.left + thumb;
    }
    l.has_thumb = true;
  }
  return l;
}

void paint_scroll(HDC dc, const ScrollModel& m, const RECT& rc, ScrollPart pressed) {
  ScrollLayout l = layout_scroll(m, rc);
  using plat::gdi::Arrow;
  bool off = m.disabled || m.min == m.max;
  unsigned dis = off ? unsigned{plat::gdi::kLookDisabled} : 0u;
  plat::gdi::DrawArrowButton(dc, l.arrow_low, m.vertical ? Arrow::Up : Arrow::Left,
                             dis | (pressed == ScrollPart::ArrowLow ? unsigned{plat::gdi::kLookPressed} : 0u));
  plat::gdi::DrawArrowButton(dc, l.arrow_high, m.vertical ? Arrow::Down : Arrow::Right,
                             dis | (pressed == ScrollPart::ArrowHigh ? unsigned{plat::gdi::kLookPressed} : 0u));
  if (!IsRectEmpty(&l.track)) plat::gdi::DrawScrollTrack(dc, l.track);
  if (l.has_thumb) {
    // A held page press shows the part of the track it scrolls through.
    if (pressed == ScrollPart::PageLow || pressed == ScrollPart::PageHigh) {
      RECT part = l.track;
      if (pressed == ScrollPart::PageLow) {
        if (m.vertical) part.bottom = l.thumb.top; else part.right = l.thumb.left;
      } else {
        if (m.vertical) part.top = l.thumb.bottom; else part.left = l.thumb.right;
      }
      FillRect(dc, &part, GetSysColorBrush(COLOR_WINDOWFRAME));
    }
    // Drawn last, so that it lies on top of the track and the page highlight.
    plat::gdi::DrawButtonFace(dc, l.thumb, 0);
  }
}

ScrollPart hit_scroll(const ScrollModel& m, const RECT& rc, POINT pt) {
  if (!PtInRect(&rc, pt)) return ScrollPart::None;
  ScrollLayout l = layout_scroll(m, rc);
  if (PtInRect(&l.arrow_low, pt)) return ScrollPart::ArrowLow;
  if (PtInRect(&l.arrow_high, pt)) return ScrollPart::ArrowHigh;
  // Without a thumb there is nothing to page towards, so a press on the track counts as a miss.
  if (!l.has_thumb) return ScrollPart::None;
  if (PtInRect(&l.thumb, pt)) return ScrollPart::Thumb;
  int p = along(m, pt);
  int t = m.vertical ? l.thumb.top : l.thumb.left;
  // The point is on the track but off the thumb, so comparing it with the leading edge is enough
  // to tell the two sides apart.
  return p < t ? ScrollPart::PageLow : ScrollPart::PageHigh;
}

bool ScrollTracker::begin(const ScrollModel& m, const RECT& rc, POINT pt, const Sender& send) {
  if (m.disabled) return false;
  ScrollPart part = hit_scroll(m, rc, pt);
  if (part == ScrollPart::None) return false;
  if (m.min == m.max && part != ScrollPart::ArrowLow && part != ScrollPart::ArrowHigh) return false;
  // Set before the first send, so that a repaint made while the receiver handles the code already
  // shows the part as pressed.
  m_part = part;
  m_inside = true;
  m_last = pt;
  if (part == ScrollPart::Thumb) {
    ScrollLayout l = layout_scroll(m, rc);
    // Remembers where the thumb was gripped, so it doesn't jump to the mouse. A press at 60 on a
    // thumb starting at 54 keeps 6, and a move to 70 then asks for a leading edge at 64.
    m_grab = along(m, pt) - (m.vertical ? l.thumb.top : l.thumb.left);
    m_track_pos = m.pos;
    return true;
  }
  send(code_for(part), 0);
  return true;
}

void ScrollTracker::move(const ScrollModel& m, const RECT& rc, POINT pt, const Sender& send) {
  if (m_part == ScrollPart::None) return;
  m_last = pt;
  if (m_part == ScrollPart::Thumb) {
    int pos = pos_for_lead(m, rc, along(m, pt) - m_grab);
    // Several pixels can map to one position, so the receiver hears only of real changes.
    if (pos != m_track_pos) {
      m_track_pos = pos;
      send(SB_THUMBTRACK, pos);
    }
    return;
  }
  // Sliding off an arrow only lifts it. The press stays active and resumes when the mouse returns;
  // sending is left to repeat.
  m_inside = hit_scroll(m, rc, pt) == m_part;
}

void ScrollTracker::repeat(const ScrollModel& m, const RECT& rc, const Sender& send) {
  if (m_part == ScrollPart::None || m_part == ScrollPart::Thumb) return;
  // A page press stops once the thumb has reached the mouse.
  m_inside = hit_scroll(m, rc, m_last) == m_part;
  if (m_inside) send(code_for(m_part), 0);
}

void ScrollTracker::end(const Sender& send) {
  if (m_part == ScrollPart::None) return;
  // Sent while the drag still counts as active, so a repaint during this call shows the dropped
  // position and not the model's old one. By the time SB_ENDSCROLL goes out, the tracker is idle.
  if (m_part == ScrollPart::Thumb) send(SB_THUMBPOSITION, m_track_pos);
  m_part = ScrollPart::None;
  m_inside = false;
  send(SB_ENDSCROLL, 0);
}

}  // namespace plat::user::ctl
