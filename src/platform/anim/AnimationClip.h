// A keyframed clip: local rotations/positions of bones found by name, a root
// motion curve (cumulative, in the character's own space) and named events.
// Clips are plain shared data read from JSON so characters ship no model files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace eng {

struct FloatKey {
  float time = 0;
  float value = 0;
};
struct Vector3Key {
  float time = 0;
  Vector3 value;
};
struct QuaternionKey {
  float time = 0;
  Quaternion value;
};

// One bone's curves; an empty list leaves that channel at the bind pose.
struct BoneTrack {
  std::string bone;
  std::vector<QuaternionKey> rotations;
  std::vector<Vector3Key> positions;
};

// Calls the operation `function` on the components of the animated object
// when playback passes `time` (seconds into the clip).
struct AnimationEvent {
  float time = 0;
  std::string function;
};

class AnimationClip {
 public:
  static constexpr const char* kAssetKind = "AnimationClip";

  std::string name;
  float length = 1;
  bool loop = true;
  std::vector<BoneTrack> tracks;
  // Root displacement since the start of the clip, in the character's local
  // space, and its turn about up in degrees; both cumulative over one pass.
  std::vector<Vector3Key> rootPosition;
  std::vector<FloatKey> rootYaw;
  std::vector<AnimationEvent> events;

  // Samplers take clip time already wrapped/clamped into [0, length].
  static Vector3 Sample(const std::vector<Vector3Key>& keys, float t, const Vector3& fallback);
  static Quaternion Sample(const std::vector<QuaternionKey>& keys, float t, const Quaternion& fallback);
  static float Sample(const std::vector<FloatKey>& keys, float t, float fallback);

  // Clip time for an unwrapped playback time: wrapped when looping, else clamped.
  float ClipTime(float playbackTime) const;
  // Root displacement / yaw between two unwrapped playback times (from <= to),
  // counting whole passes of a looping clip.
  Vector3 RootDelta(float from, float to) const;
  float YawDelta(float from, float to) const;
  // Appends to `out` the events passed when playback moves from `from` to
  // `to` (unwrapped, from <= to): [from, to) in every pass, once per pass.
  void CollectEvents(float from, float to, std::vector<const AnimationEvent*>& out) const;

  // JSON: {"name","length","loop","bones":{"Bone":{"rotation":[[t,ex,ey,ez],...],
  // "position":[[t,x,y,z],...]}},"root":{"position":[[t,x,y,z]],"yaw":[[t,deg]]},
  // "events":[{"time":t,"function":"LeftFoot"}]}; rotations as Euler degrees.
  static std::shared_ptr<AnimationClip> FromJson(const std::string& json, std::string& error);
  // A file name under assets/anim/ ("walk" or "walk.json"), or inline JSON;
  // files are loaded once and shared.
  static std::shared_ptr<AnimationClip> Load(const std::string& nameOrJson, std::string& error);
};

using AnimationClipPtr = std::shared_ptr<AnimationClip>;

}  // namespace eng
