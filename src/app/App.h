// One run of the game: engine, store, host stand-in, window or headless
// runner, input script and trace, from the first scene to the last frame.
#pragma once

#include "app/AppOptions.h"

namespace game {

// Exit status of a run that played but could not put its progress on disk
// (a read-only or full store folder): scripts must not take it for success.
inline constexpr int kExitNotSaved = 3;
// Exit status of a career (--career) that stopped before winning level 9.
inline constexpr int kExitCareerStopped = 4;

// Returns the process exit code: 0 after a normal end, 1 when the run could
// not start (the first scene, the host or the input script failed),
// kExitNotSaved when the last save before quitting failed, kExitCareerStopped
// when a career ended on a lost level.
int RunGame(const AppOptions& options);

// Set by the executable's main: a headless run then ends the process right
// after its last save and output instead of freeing the world piece by piece
// (the system takes it back at once). Builds with AddressSanitizer still free
// everything, so leak checks see it; a Java host's run always returns.
void ExitWithoutFreeing(bool enabled);

// The whole program: the command line, then the run. The executable's main
// and a Java host's NativeGame.run both come here.
int Main(int argc, char** argv);

}  // namespace game
