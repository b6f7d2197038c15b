// A GoogleTest fixture on a fresh headless desktop with the virtual clock
// (see TestDesktop in test_support.h): derive from it, or use
// TEST_F(HeadlessFixture, ...) directly.
#pragma once

#include <gtest/gtest.h>

#include "test_support.h"

namespace pb::test {

class HeadlessFixture : public ::testing::Test {
 protected:
  TestDesktop desktop{Clock::Virtual};
};

}  // namespace pb::test
