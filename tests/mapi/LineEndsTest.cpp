// Line ends both ways: CR LF is never doubled, a CR on its own is kept,
// and a text that goes out and back is what it was.
#include <gtest/gtest.h>

#include "LineEnds.h"

namespace {

TEST(LineEnds, BothWays) {
  const struct {
    const char* lf;
    const char* crlf;
  } rows[] = {
      {"", ""},
      {"a\nb\n", "a\r\nb\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"no end", "no end"},
      {"lone\rcr\n", "lone\rcr\r\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.lf);
    EXPECT_EQ(pbmapi::to_crlf(r.lf), r.crlf);
    EXPECT_EQ(pbmapi::to_lf(r.crlf), r.lf);
  }
  // Text that already has CR LF keeps it as it is.
  EXPECT_EQ(pbmapi::to_crlf("mixed\r\nends\n"), "mixed\r\nends\r\n");
  EXPECT_EQ(pbmapi::to_lf("mixed\r\nends\n"), "mixed\nends\n");
}

}  // namespace
