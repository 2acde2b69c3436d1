// Named virtual buttons and axes ("Horizontal", "FireBullets"...), fed alike
// by on-screen controls, input scripts and the desktop mapping table in the
// .cpp (keys, mouse, game controller). Buttons are snapshotted at the start of
// each frame, so a press reads "down" in exactly one frame, even one that was
// released again before the frame began.
#pragma once

#include <string>
#include <vector>

namespace eng {

class VirtualInput {
 public:
  // Axis value in -1..1: the on-screen / script value plus the desktop
  // mapping, clamped. No smoothing: a released key reads exactly 0.
  static float GetAxis(const std::string& name);
  static float GetAxisRaw(const std::string& name);
  // Held this frame (on-screen, script or desktop mapping).
  static bool GetButton(const std::string& name);
  static bool GetButtonDown(const std::string& name);
  static bool GetButtonUp(const std::string& name);

  // On-screen / script side. SetAxis clamps to -1..1 and holds the value
  // until changed; a NaN is stored as 0.
  static void SetAxis(const std::string& name, float value);
  static void SetButtonDown(const std::string& name);
  static void SetButtonUp(const std::string& name);
  // Puts an on-screen button back to released (a hidden button must not stay
  // held). A held button gives its "released" edge next frame; a button that
  // was already up gives none.
  static void ResetButton(const std::string& name);

  // Names with a desktop mapping or ever fed, sorted (inspectors, --help).
  static std::vector<std::string> KnownButtons();
  static std::vector<std::string> KnownAxes();
  // Drops every on-screen / script value (tests).
  static void ResetAll();
};

}  // namespace eng
