// The app sent away and brought back by the phone (SDL's app events): going
// to the background saves progress and stops game time and sound, since the
// system may end the process at any moment there; coming back starts sound
// again, and game time only where this, not the player, had stopped it.
#pragma once

namespace eng {

class Lifecycle {
 public:
  // Saves the current store, sets time scale 0 and pauses the audio. Only the
  // first of several background events in a row acts.
  static void EnterBackground();
  // Undoes what EnterBackground did, and only that: a time scale of 0 set by
  // the game (a dialog, the pause button) stays; a scale the game changed
  // while away is left as the game set it.
  static void EnterForeground();
  // The system is ending the app: saves the store and asks the run to stop.
  static void Terminate();
  // Nothing is drawn while away: the phone has taken the surface.
  static bool inBackground();
  // Back to start-up state, sound unpaused if this had paused it (a new run).
  static void Reset();
};

}  // namespace eng
