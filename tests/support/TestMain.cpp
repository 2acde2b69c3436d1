// Test entry point: keeps the log quiet on standard error (the capture still
// records every line) unless GAME_TEST_LOG is set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Log.h"

// The leak checker reads this when the tests are built with the sanitizers:
// the display, GL and audio libraries keep allocations for the life of the
// process, and a test that opens a window must not fail for them. Our own
// code gets no exemption. scripts/lsan.supp holds the same list for runs of
// the game itself.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libxcb\n"
         "leak:libGLX_mesa.so\n"
         "leak:libEGL_mesa.so\n"
         "leak:libgallium\n"
         "leak:swrast_dri.so\n"
         "leak:_dri.so\n"
         "leak:libglapi\n"
         "leak:libdrm\n"
         "leak:libLLVM\n"
         "leak:libSDL2\n"
         "leak:libopenal.so\n"
         "leak:libfontconfig.so\n"
         "leak:libpulse\n";
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  eng::Log::SetEcho(std::getenv("GAME_TEST_LOG") != nullptr);
  return RUN_ALL_TESTS();
}
