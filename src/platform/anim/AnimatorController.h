// The state machine an Animator runs: parameters, states (one clip or a 2D
// blend of clips on two float parameters) and transitions on conditions with
// a blend time. Shared, immutable data; each Animator keeps its own runtime.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Math.h"

namespace eng {

enum class AnimatorParameterType { Float, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0;
  bool defaultBool = false;
};

// If / IfNot test a bool or trigger; Greater / Less compare a float.
enum class AnimatorConditionMode { If, IfNot, Greater, Less };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0;
};

struct AnimatorTransition {
  std::string destination;
  std::vector<AnimatorCondition> conditions;
  float duration = 0.25f;  // blend time, seconds
  bool hasExitTime = false;
  float exitTime = 1;      // normalized time of the source state
};

struct BlendChild {
  AnimationClipPtr clip;
  Vector2 position;  // (blendX, blendY) value where this clip plays alone
};

struct AnimatorState {
  std::string name;
  AnimationClipPtr clip;             // single-clip state
  std::string blendX, blendY;        // 2D blend parameters (blend state)
  std::vector<BlendChild> blend;     // non-empty: a blend state
  float speed = 1;
  std::vector<AnimatorTransition> transitions;
};

class AnimatorController {
 public:
  static constexpr const char* kAssetKind = "AnimatorController";

  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyStateTransitions;
  std::string defaultState;  // empty: the first state

  const AnimatorState* FindState(const std::string& stateName) const;
  int StateIndex(const std::string& stateName) const;  // -1 when absent
  const AnimatorParameter* FindParameter(const std::string& paramName) const;

  // JSON: {"name","parameters":[{"name","type":"float|bool|trigger","default"}],
  //  "defaultState","states":[{"name","clip": <clip>, "speed",
  //    "blend":{"x":"Turn","y":"Forward","clips":[{"clip":<clip>,"pos":[x,y]}]},
  //    "transitions":[{"to","duration","exitTime","conditions":[
  //       {"param","mode":"if|ifnot|greater|less","threshold"}]}]}],
  //  "anyState":[transition...]}; <clip> is a clip name/file or inline clip.
  static std::shared_ptr<AnimatorController> FromJson(const std::string& json, std::string& error);
  // A file name under assets/anim/ or inline JSON; files loaded once and shared.
  static std::shared_ptr<AnimatorController> Load(const std::string& nameOrJson, std::string& error);
};

using AnimatorControllerPtr = std::shared_ptr<AnimatorController>;

}  // namespace eng
