// The game inside a Java VM: the native side of the Java class
// game.host.NativeGame (run, sendMessage) and host objects that are instances
// of Java classes. The JNI header stays in the .cpp; game code only ever sees
// Host and HostObject.
#pragma once

#include <string>

#include "platform/host/Host.h"

namespace eng {

class JavaHost {
 public:
  using MainFunction = int (*)(int argc, char** argv);
  // What NativeGame.run (and SDL's activity on Android) runs: the game's own
  // main, registered by the executable's code when the library loads.
  static void SetMain(MainFunction main);

  // True once a Java VM has loaded the library that holds the game.
  static bool InsideJvm();

  // A new instance of the Java class `className` (dotted name) made with its
  // no-argument constructor, the class found through the class loader of
  // NativeGame, on the calling (game) thread. Null with a reason (the Java
  // exception's text) when there is no VM, no such class, no such
  // constructor, no `void invoke(String)`, or the constructor threw; the
  // exception is cleared either way.
  static HostObjectPtr CreateObject(const std::string& className, std::string& error);

  // Frees the global references of every object made so far; those objects
  // refuse calls from then on. The end of every run calls it.
  static void ReleaseAll();

  // One run of the registered main on the calling thread, with host messages
  // taken in while it runs. -1 when a run is already going on, else main's
  // exit code.
  static int RunHosted(int argc, char** argv);
};

}  // namespace eng
