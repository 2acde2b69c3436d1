// One run of the game: engine, store, host stand-in, window or headless
// runner, input script and trace, from the first scene to the last frame.
#pragma once

#include "app/AppOptions.h"

namespace game {

// Returns the process exit code: 0 after a normal end, 1 when the run could
// not start (the first scene, the store or the input script failed).
int RunGame(const AppOptions& options);

// The whole program: the command line, then the run. The executable's main
// and a Java host's NativeGame.run both come here.
int Main(int argc, char** argv);

}  // namespace game
