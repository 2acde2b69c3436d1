// The bot's route for one level: a plain list of steps stored beside the
// level file (assets/levels/LevelN.route), one step per line, so a designer
// can replay a mission by hand from the same text the bot follows.
#pragma once

#include <string>
#include <vector>

namespace game {

// Lines ('#' comments and blank lines allowed):
//   click PATH [ifshown]   press the on-screen button at that object path;
//                          "ifshown" skips it when it is not on screen
//   goto X Z [RADIUS]      walk to a world point on the ground
//   goto PATH [RADIUS]     walk to an object (skipped once it is gone)
//                          either form may end "until PATH": done as soon as
//                          that object shows (a dialog that opens on the way)
//   aim on|off             switch aim mode with the on-screen toggle
//   kill GROUP [RANGE] [missile]
//                          shoot every target of a group, closing in to RANGE;
//                          with "missile", by the missile button (bazooka)
//   touch GROUP [RADIUS]   walk into every target of a group (rescues)
//   look YAW               turn the aim camera to a world heading (degrees)
//   wait SECONDS           stand still for that much game time
//   board PATH [RADIUS]    walk to a boarding point until its get-in button
//                          shows, press it; done once the stage is a vehicle
//   leave                  press the get-out button; done once back on foot
//   drive X Z [RADIUS]     drive the car or tank stage to a world point
//   drive PATH [RADIUS]    drive to an object (done once it is gone)
//   fire [gun|rocket]      fire the vehicle's weapon once: the tank's missile,
//                          the helicopter's gun (default) or a rocket; done
//                          once the shot has left
//   throttle VALUE         set the plane's on-screen throttle lever (0..1)
//   fly X Y Z [RADIUS]     steer the plane stage through a point in the air,
//                          or take the helicopter there and hover
//   fly PATH [HEIGHT]      fly into an object, HEIGHT above its origin
//                          (done once it is gone: a ring taken, a strip landed on)
//   land                   set the helicopter down where it is; done on the ground
//   shoot GROUP [RANGE]    from the tank or the helicopter, wreck every target
//                          of a group: close in to RANGE, turn onto the target
//                          and fire (the tank's missile; the helicopter's gun,
//                          with rockets as well) until it is gone
//   end                    wait for the mission's outcome
// Every step works the on-screen controls of the current stage (stick,
// buttons, lever) as a player's thumbs would; a hidden control does nothing.
struct BotStep {
  enum class Kind { Click, GotoPoint, GotoObject, Aim, Kill, Touch, Look, Wait, Board, Leave, DrivePoint, DriveObject,
                    Fire, Throttle, FlyPoint, FlyObject, Land, Shoot, End };
  Kind kind = Kind::End;
  std::string path;          // object path (Click, GotoObject, Kill, Touch, Board, DriveObject, FlyObject, Shoot)
  float x = 0, y = 0, z = 0;  // GotoPoint, DrivePoint, FlyPoint
  float value = 0;           // radius, range, seconds, heading, throttle, height; 1/0 for Aim; 1 rocket for Fire
  bool optional = false;
  std::string until;         // Goto: done once this object shows
  bool missile = false;      // Kill: by missiles rather than the gun
  int line = 0;
};

struct BotRoute {
  std::vector<BotStep> steps;
  // False with "NAME:LINE: why" in `error`.
  bool Parse(const std::string& text, const std::string& nameForMessages, std::string& error);
  bool Load(const std::string& path, std::string& error);
};

}  // namespace game
