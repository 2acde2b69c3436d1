// Test entry point: keeps the log quiet on standard error (the capture still
// records every line) unless GAME_TEST_LOG is set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  eng::Log::SetEcho(std::getenv("GAME_TEST_LOG") != nullptr);
  return RUN_ALL_TESTS();
}
