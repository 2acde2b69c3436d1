// Named virtual buttons and axes, fed by the on-screen controls (which in turn
// stand for desktop keys, pads and scripted hands through InputBindings), and
// read by the game. The engine gives no name a meaning. Buttons are
// snapshotted at the start of each frame, so a press reads "down" in exactly
// one frame, even one that was released again before the frame began.
#pragma once

#include <string>
#include <vector>

namespace eng {

class VirtualInput {
 public:
  // Axis value in -1..1 as the on-screen control left it. No smoothing.
  static float GetAxis(const std::string& name);
  static float GetAxisRaw(const std::string& name);
  // Held this frame.
  static bool GetButton(const std::string& name);
  static bool GetButtonDown(const std::string& name);
  static bool GetButtonUp(const std::string& name);

  // On-screen side. SetAxis clamps to -1..1 and holds the value
  // until changed; a NaN is stored as 0.
  static void SetAxis(const std::string& name, float value);
  static void SetButtonDown(const std::string& name);
  static void SetButtonUp(const std::string& name);
  // Puts an on-screen button back to released (a hidden button must not stay
  // held). A held button gives its "released" edge next frame; a button that
  // was already up gives none.
  static void ResetButton(const std::string& name);

  // Names ever fed, sorted (inspectors).
  static std::vector<std::string> KnownButtons();
  static std::vector<std::string> KnownAxes();
  // Drops every on-screen value and every scripted hand (tests).
  static void ResetAll();
};

}  // namespace eng
