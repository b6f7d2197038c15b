// The headless driver inside one process: the clock and the wait, scripted
// input, message boxes, presented pixels and PNG files.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "headless_control.h"
#include "headless_fixture.h"
#include "test_support.h"

namespace {

using plat::drv::Driver;
using plat::drv::Event;
using plat::drv::EventType;
using pb::test::Clock;
using pb::test::TestDesktop;

// Collects the events the driver hands to record. Nothing empties it between tests, so a test that
// counts events must clear it first, directly or through poll_all.
std::vector<Event> g_seen;
void record(const Event& e) { g_seen.push_back(e); }

// Makes exactly one PollEvents call and returns a copy, so the result stays intact when a later
// poll clears g_seen.
std::vector<Event> poll_all() {
  g_seen.clear();
  Driver().PollEvents(record);
  return g_seen;
}

TEST(HeadlessClock, VirtualWaitJumpsToTheDeadlineOnlyWhenNothingIsPending) {
  TestDesktop desk(Clock::Virtual);
  ASSERT_STREQ(Driver().name, "headless");
  EXPECT_EQ(Driver().TickMs(), TestDesktop::kStartTick);
  EXPECT_EQ(Driver().WallMs(), TestDesktop::kStartWall);

  // A pending event is delivered and time stands still.
  pb::headless::KeyPress(1, 'Q', plat::drv::kModControl);
  g_seen.clear();
  // The press gives two events, KeyDown and KeyUp. Control is held, so no Text event comes between
  // them.
  EXPECT_TRUE(Driver().WaitEvents(TestDesktop::kStartTick + 5000, record));
  EXPECT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(Driver().TickMs(), TestDesktop::kStartTick);

  // Nothing pending: the clock jumps to the deadline, and the wall clock with it.
  g_seen.clear();
  EXPECT_TRUE(Driver().WaitEvents(TestDesktop::kStartTick + 5000, record));
  EXPECT_TRUE(g_seen.empty());
  EXPECT_EQ(Driver().TickMs(), TestDesktop::kStartTick + 5000);
  EXPECT_EQ(Driver().WallMs(), TestDesktop::kStartWall + 5000);

  // A deadline in the past never moves time backwards.
  EXPECT_TRUE(Driver().WaitEvents(TestDesktop::kStartTick, record));
  EXPECT_EQ(Driver().TickMs(), TestDesktop::kStartTick + 5000);

  // AdvanceClock is relative, so 5000 + 250 gives 5250. SetWallClock is absolute and moves the
  // wall clock alone: the tick count stays at 5250, and the two clocks no longer run at a fixed
  // distance.
  pb::headless::AdvanceClock(250);
  EXPECT_EQ(Driver().TickMs(), TestDesktop::kStartTick + 5250);
  pb::headless::SetWallClock(42);
  EXPECT_EQ(Driver().WallMs(), 42);
  EXPECT_EQ(Driver().TickMs(), TestDesktop::kStartTick + 5250);
}

TEST(HeadlessClock, EnvironmentChoosesTheVirtualClockForWholeProcesses) {
  TestDesktop desk;
  // The variable has to be in place before ResetDriver, so that the driver opened afterwards finds
  // it. The desktop itself was made without asking for the virtual clock.
  setenv("POSTBELL_CLOCK", "virtual", 1);
  plat::drv::ResetDriver();
  pb::headless::Reset();
  uint64_t t0 = Driver().TickMs();
  EXPECT_TRUE(Driver().WaitEvents(t0 + 3600 * 1000, record));  // an hour, at once
  EXPECT_EQ(Driver().TickMs(), t0 + 3600 * 1000);
}

TEST(HeadlessClock, RealClockWaitReturnsByTheDeadline) {
  TestDesktop desk;
  uint64_t t0 = Driver().TickMs();
  // Only the lower bound is checked: the wait must not end before 20 ms have passed, while a busy
  // machine may well take longer.
  EXPECT_TRUE(Driver().WaitEvents(t0 + 20, record));
  EXPECT_GE(Driver().TickMs(), t0 + 20);
}

// A size counts only as two positive numbers joined by "x" with nothing after them. "800" lacks a
// height, "0x5" has a zero width and "640x480junk" has a tail, so each falls back as a whole to
// 1024 by 768; no half of the value is kept.
TEST(HeadlessScreen, SizeFromEnvironmentOrControl) {
  struct Case {
    const char* env;
    int w, h;
  } cases[] = {{nullptr, 1024, 768}, {"800x600", 800, 600}, {"800", 1024, 768}, {"0x5", 1024, 768},
               {"640x480junk", 1024, 768}};
  for (const auto& c : cases) {
    TestDesktop desk;
    if (c.env) setenv("POSTBELL_SCREEN", c.env, 1);
    else unsetenv("POSTBELL_SCREEN");
    plat::drv::ResetDriver();
    int w = 0, h = 0;
    Driver().ScreenSize(&w, &h);
    EXPECT_EQ(w, c.w) << (c.env ? c.env : "(unset)");
    EXPECT_EQ(h, c.h) << (c.env ? c.env : "(unset)");
    // Removed so that the desktop after the loop starts from the default size. SetScreenSize then
    // takes effect on the running driver, with no ResetDriver in between.
    unsetenv("POSTBELL_SCREEN");
  }
  TestDesktop desk;
  pb::headless::SetScreenSize(320, 200);
  int w = 0, h = 0;
  Driver().ScreenSize(&w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
}

using HeadlessInput = pb::test::HeadlessFixture;

// A key gives KeyDown, then Text if it types a character, then KeyUp. Shift changes the character
// ('1' becomes "!"), Control and Alt suppress it, and Enter and Tab give no Text at all.
TEST_F(HeadlessInput, KeyPressTypesTheCharacterOfPrintableKeysLikeAKeyboard) {
  struct Case {
    unsigned vk, mods;
    const char* text;  // null: no Text event
  } cases[] = {
      {'A', 0, "a"},  {'A', plat::drv::kModShift, "A"}, {'A', plat::drv::kModControl, nullptr},
      {'N', plat::drv::kModAlt, nullptr}, {'7', 0, "7"}, {'1', plat::drv::kModShift, "!"},
      {0x20, 0, " "}, {0x0D, 0, nullptr}, {0x09, plat::drv::kModShift, nullptr},
  };
  for (const auto& c : cases) {
    pb::headless::KeyPress(5, c.vk, c.mods);
    auto ev = poll_all();
    size_t want = c.text ? 3 : 2;
    ASSERT_EQ(ev.size(), want) << "vk " << c.vk;
    EXPECT_EQ(ev.front().type, EventType::KeyDown);
    EXPECT_EQ(ev.back().type, EventType::KeyUp);
    // The modifiers passed to KeyPress must be on every event of the press, the Text and the KeyUp
    // included.
    for (const auto& e : ev) {
      EXPECT_EQ(e.window, 5u);
      EXPECT_EQ(e.mods, c.mods);
    }
    if (c.text) {
      EXPECT_EQ(ev[1].type, EventType::Text);
      EXPECT_EQ(ev[1].text, c.text);
    }
  }
}

TEST_F(HeadlessInput, HeldModifierShowsInLaterEventsUntilReleased) {
  pb::headless::KeyHold(3, 0x10, true);  // VK_SHIFT
  pb::headless::Click(3, 4, 5);
  pb::headless::KeyPress(3, 0x09);
  pb::headless::KeyHold(3, 0x10, false);
  pb::headless::Click(3, 4, 5);
  auto ev = poll_all();
  // Eight events: the hold is 0, the first click 1 and 2, Tab 3 and 4, the release 5, the second
  // click 6 and 7.
  ASSERT_EQ(ev.size(), 8u);
  EXPECT_EQ(ev[0].type, EventType::KeyDown);
  EXPECT_EQ(ev[0].vk, 0x10u);
  EXPECT_EQ(ev[1].type, EventType::MouseDown);
  EXPECT_EQ(ev[1].mods, unsigned(plat::drv::kModShift));
  EXPECT_EQ(ev[1].button, 1);
  EXPECT_EQ(ev[1].x, 4);
  EXPECT_EQ(ev[3].vk, 0x09u);
  EXPECT_EQ(ev[3].mods, unsigned(plat::drv::kModShift));
  EXPECT_EQ(ev[5].type, EventType::KeyUp);
  // The release of Shift already reports the state after it, so its own mods are 0.
  EXPECT_EQ(ev[5].mods, 0u);
  EXPECT_EQ(ev[6].mods, 0u);
}

TEST_F(HeadlessInput, EventsQueuedByTheSinkWaitForTheNextCall) {
  // Static, so that the lambda below can count without a capture. It is set to 0 separately
  // because a static keeps its value if the test runs again in the same process.
  static int calls;
  calls = 0;
  pb::headless::TypeText(1, "x");
  Driver().PollEvents([](const Event&) {
    ++calls;
    pb::headless::TypeText(1, "again");
  });
  // A poll that ran until the queue was empty would never end here, since each delivery queues
  // another event.
  EXPECT_EQ(calls, 1);
  auto ev = poll_all();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].text, "again");
}

TEST(HeadlessMessageBox, ScriptMatchesByTextInOrderThenTheDefault) {
  TestDesktop desk(Clock::Virtual);
  // An entry matches when its words occur anywhere in the box's text, and is used up by one match.
  // The two equal entries therefore answer 6, then 7, while the login entry can be used before
  // either of them.
  pb::headless::ScriptMessageBox("Stop Post Bell", 6);  // IDYES
  pb::headless::ScriptMessageBox("Stop Post Bell", 7);  // IDNO
  pb::headless::ScriptMessageBox("could not log in", 1);
  const auto& d = Driver();
  EXPECT_EQ(d.MessageBoxScript("Unrelated", "Postbell", 0x40), 0);  // shown for real
  EXPECT_EQ(d.MessageBoxScript("Post Bell could not log in to Mail.\nExiting.", nullptr, 0x10), 1);
  EXPECT_EQ(d.MessageBoxScript("Stop Post Bell notification?", "Postbell", 0x24), 6);
  EXPECT_EQ(d.MessageBoxScript("Stop Post Bell notification?", "Postbell", 0x24), 7);
  // The default is reached only now that both "Stop Post Bell" entries are spent.
  pb::headless::SetDefaultMessageBoxAnswer(2);
  EXPECT_EQ(d.MessageBoxScript("Stop Post Bell notification?", "Postbell", 0x24), 2);

  auto boxes = pb::headless::MessageBoxes();
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0].text, "Unrelated");
  EXPECT_EQ(boxes[0].answer, 0);
  // The null caption of the second call is recorded as an empty string.
  EXPECT_EQ(boxes[1].caption, "");
  EXPECT_EQ(boxes[1].flags, 0x10u);
  EXPECT_EQ(boxes[2].flags, 0x24u);
  EXPECT_EQ(boxes[4].answer, 2);
  // Only the boxes answered here are told; the others are told by whoever shows them.
  auto lines = pb::headless::EchoedLines();
  // Five boxes were recorded, but "Unrelated" got 0 and so has no line, which leaves four. A line
  // break in the text is written as " / ", so each box keeps to one line.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "message box \"\": Post Bell could not log in to Mail. / Exiting. -> OK");
  EXPECT_EQ(lines[3], "message box \"Postbell\": Stop Post Bell notification? -> Cancel");
  pb::headless::ClearMessageBoxes();
  EXPECT_TRUE(pb::headless::MessageBoxes().empty());
}

TEST(HeadlessMessageBox, DefaultAnswerFromTheEnvironment) {
  struct Case {
    const char* value;
    int answer;
  } cases[] = {{"ok", 1}, {"cancel", 2}, {"YES", 6}, {"no", 7}, {"maybe", 0}, {"", 0}};
  // Each case needs a fresh driver, because the default is taken from the environment. Case does
  // not matter ("YES" gives 6), and an unknown word such as "maybe" gives 0, the same as no
  // scripted answer.
  for (const auto& c : cases) {
    TestDesktop desk;
    setenv("POSTBELL_MSGBOX_DEFAULT", c.value, 1);
    plat::drv::ResetDriver();
    EXPECT_EQ(Driver().MessageBoxScript("text", "caption", 0), c.answer) << c.value;
    unsetenv("POSTBELL_MSGBOX_DEFAULT");
  }
}

// A driver that does not open says why, and the headless driver takes over:
// one built for another version of the program is reported as that, not as
// a display that cannot be opened.
const plat::drv::DriverTable* old_version_driver() {
  // The table is static because the caller gets a pointer to it, which must outlive this call.
  static plat::drv::DriverTable t = [] {
    plat::drv::DriverTable d;
    d.version = plat::drv::kDriverVersion - 1;
    return d;
  }();
  return &t;
}

const plat::drv::DriverTable* unopenable_driver() {
  static plat::drv::DriverTable t = [] {
    plat::drv::DriverTable d;
    // The version keeps its default, so this driver passes the version check and fails only at
    // Open.
    d.Open = [] { return false; };
    return d;
  }();
  return &t;
}

TEST(DriverChoice, ADriverThatDoesNotOpenIsReportedWithItsReason) {
  plat::drv::AddDriverFactory("pbtest-old", old_version_driver);
  plat::drv::AddDriverFactory("pbtest-unopenable", unopenable_driver);
  std::string versions = "is of version " + std::to_string(plat::drv::kDriverVersion - 1) +
                         ", this program needs version " + std::to_string(plat::drv::kDriverVersion);
  // not_said holds words from a different reason, so a message that mixes the reasons fails too.
  struct Case {
    const char* name;
    std::string said;
    const char* not_said;
  } cases[] = {
      {"pbtest-old", "the pbtest-old driver " + versions, "cannot run here"},
      {"pbtest-unopenable", "the pbtest-unopenable driver cannot run here", "version"},
      {"pbtest-absent", "there is no pbtest-absent driver", "cannot run here"},
  };
  for (const auto& c : cases) {
    TestDesktop desk;
    setenv("POSTBELL_DRIVER", c.name, 1);
    plat::drv::ResetDriver();
    testing::internal::CaptureStderr();
    // The driver is chosen in this first call after the reset, so stderr is captured around it.
    Driver();
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("POSTBELL_DRIVER");
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    EXPECT_EQ(err.find(c.not_said), std::string::npos) << err;
    EXPECT_NE(err.find("using the headless driver"), std::string::npos) << err;
    // Drops the driver chosen for this case, so the next call to Driver() chooses again without
    // the variable.
    plat::drv::ResetDriver();
  }
}

TEST(HeadlessEcho, LinesOfTheCoreAndScriptedMessageBoxesAreKeptInOrder) {
  TestDesktop desk;
  Driver().Echo("caption \"Postbell - 1 Unread\"");
  pb::headless::SetDefaultMessageBoxAnswer(6);
  Driver().MessageBoxScript("Stop Post Bell notification?", "Postbell", 0x24);
  auto lines = pb::headless::EchoedLines();
  std::vector<std::string> want = {"caption \"Postbell - 1 Unread\"",
                                   "message box \"Postbell\": Stop Post Bell notification? -> Yes"};
  EXPECT_EQ(lines, want);
}

// Presents `w` x `h` pixels of `value` with a stride wider than the row, as
// the core's Cairo surfaces may have.
void present(plat::drv::WinId id, int w, int h, uint32_t value, int dx, int dy, int dw, int dh) {
  // For w = 10 a row takes 13 words, or 52 bytes, of which the picture uses 40. The buffer dies
  // when this function returns, so the driver has to copy what it keeps during Present.
  int stride_words = w + 3;
  std::vector<uint32_t> px(static_cast<size_t>(stride_words) * h, value);
  Driver().Present(id, reinterpret_cast<const uint8_t*>(px.data()), stride_words * 4, w, h, dx, dy, dw, dh);
}

TEST(HeadlessPresent, KeepsOnlyTheDamagedPartAndSavesIt) {
  TestDesktop desk;
  plat::drv::TopLevelInfo info;
  info.id = 11;
  info.class_name = "Pic";
  Driver().WindowCreated(info);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  EXPECT_FALSE(pb::headless::Pixels(11, &px, &w, &h));  // nothing presented yet
  EXPECT_FALSE(pb::headless::SavePng(11, desk.Root() + "/none.png"));

  present(11, 10, 8, 0x00112233, 0, 0, 10, 8);
  present(11, 10, 8, 0x00ff0000, 2, 3, 4, 2);      // only x 2..5, y 3..4 change
  // Of this damage only x 8..9, y 6..7 lies inside the 10 by 8 picture, so (9, 7) turns green and
  // (7, 7) does not.
  present(11, 10, 8, 0x0000ff00, 8, 6, 100, 100);  // damage beyond the edge is clipped
  ASSERT_TRUE(pb::headless::Pixels(11, &px, &w, &h));
  ASSERT_EQ(w, 10);
  ASSERT_EQ(h, 8);
  // Captures px and w by reference, so after the later resize it indexes the new pixels with the
  // new width. The mask leaves the top byte out of the comparison.
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * w + x] & 0xffffff; };
  EXPECT_EQ(at(1, 3), 0x112233u);
  EXPECT_EQ(at(2, 3), 0xff0000u);
  EXPECT_EQ(at(5, 4), 0xff0000u);
  EXPECT_EQ(at(6, 4), 0x112233u);
  EXPECT_EQ(at(2, 5), 0x112233u);
  EXPECT_EQ(at(9, 7), 0x00ff00u);
  EXPECT_EQ(at(7, 7), 0x112233u);

  std::string png = desk.Root() + "/pic.png";
  ASSERT_TRUE(pb::headless::SavePng(11, png));
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(s), 10);
  EXPECT_EQ(cairo_image_surface_get_height(s), 8);
  cairo_surface_flush(s);
  const uint8_t* data = cairo_image_surface_get_data(s);
  // Cairo picks its own stride, in bytes, so png_at steps rows by it and not by width * 4.
  int stride = cairo_image_surface_get_stride(s);
  auto png_at = [&](int x, int y) { return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xffffff; };
  EXPECT_EQ(png_at(3, 4), 0xff0000u);
  EXPECT_EQ(png_at(0, 0), 0x112233u);
  cairo_surface_destroy(s);
  EXPECT_FALSE(pb::headless::SavePng(11, desk.Root() + "/no/such/folder/pic.png"));

  // A resize keeps the old picture where it overlaps.
  present(11, 12, 4, 0x00000000, 10, 0, 2, 4);
  // The new picture is 12 by 4 with only x 10..11 damaged. (3, 3) is therefore still red from the
  // earlier picture, and (11, 0) comes from the new one.
  ASSERT_TRUE(pb::headless::Pixels(11, &px, &w, &h));
  EXPECT_EQ(w, 12);
  EXPECT_EQ(at(3, 3), 0xff0000u);
  EXPECT_EQ(at(11, 0), 0u);

  // Destroying the window drops its pixels together with its entry in the window list.
  Driver().WindowDestroyed(11);
  EXPECT_FALSE(pb::headless::Pixels(11, &px, &w, &h));
  EXPECT_TRUE(pb::headless::Windows().empty());
}

}  // namespace
