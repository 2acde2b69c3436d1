// The one way the game reaches its data files. The assets folder is found at
// run time, never compiled in, and every read goes through SDL's file layer,
// which on a phone reads the same relative paths from inside the APK.
#pragma once

#include <cstddef>
#include <string>

#include "platform/core/DataFile.h"

namespace eng {

// The assets folder, in this order: SetAssetsDir's value; $GAME_ASSETS; on
// Android "" (paths are read from the APK); else, from the folder of the
// binary that holds the game (the executable, or libgame.so inside a Java
// VM) up to the root, the first "assets" or "share/game/assets" holding
// scenes/build.json: the copy a build puts beside its binaries, an installed
// copy, or the source tree above a build folder. "assets" in the working
// folder when none is found, so the error names a path the user can see.
std::string AssetsDir();
// Empty restores the search above.
void SetAssetsDir(const std::string& dir);

// The search of AssetsDir() started from `binaryFolder`; "" when nothing fits.
std::string FindAssetsDirFrom(const std::string& binaryFolder);

// Folder of the file (executable or shared library) this code was loaded from.
std::string BinaryFolder();

// Whole contents of `path`: below AssetsDir() when relative, as given when
// absolute (test fixtures). False with a reason naming the path otherwise.
bool ReadAssetFile(const std::string& path, std::string& out, std::string& error);

// The same read with its outcome apart, for callers that word their own
// message: Missing, or Refused with `why` not naming the path ("is a folder,
// not a file"). On a file system the path is looked at before it is opened
// (see DataFile), so a pipe or a folder is refused, never waited on or read
// as empty; inside the APK SDL reads it.
inline constexpr std::size_t kMaxAssetFileBytes = 64u << 20;
DataFileState ReadAsset(const std::string& path, std::string& out, std::string& why,
                        std::size_t maxBytes = kMaxAssetFileBytes);

// AssetsDir() joined with a relative path, as ReadAssetFile resolves it.
std::string AssetPath(const std::string& relative);

}  // namespace eng
