// Runs an AnimatorController on a character: parameters, the current state
// and its blend into the next, bone poses, root motion and animation events.
// Updated by the animation module in the frame's animation step (after the
// per-frame calls), so game code sets parameters in Update and sees the
// result the same frame.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace eng {

template <class C> class ClassBuilder;

class Animator : public Component {
 public:
  Animator();
  ~Animator() override;

  std::shared_ptr<AnimatorController> controller;  // scene field "controller"
  float speed = 1;
  bool applyRootMotion = false;

  void SetFloat(const std::string& name, float value);
  // Moves the parameter toward `value`, critically damped over `dampTime`
  // seconds, for a frame of `deltaTime`; never passes the target.
  void SetFloat(const std::string& name, float value, float dampTime, float deltaTime);
  float GetFloat(const std::string& name) const;
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  // A trigger stays set until a transition that tests it is taken.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool GetTrigger(const std::string& name) const;

  // Root motion of the latest update: displacement in world space, and the
  // turn to apply on the right (rotation * deltaRotation), about the character's up.
  Vector3 deltaPosition() const { return deltaPosition_; }
  Quaternion deltaRotation() const { return deltaRotation_; }

  bool IsInState(const std::string& stateName) const;
  std::string currentState() const;
  // Destination of the running transition, "" when none.
  std::string nextState() const;
  bool isInTransition() const { return next_ >= 0; }
  // Time in the current state in passes of its clip (1.5 = halfway through the second pass).
  float normalizedTime() const;
  // Jumps to a state without blending.
  void Play(const std::string& stateName, float normalizedTime = 0);
  // Finds the bones again (after the rig was rebuilt or re-parented).
  void Rebind();

  // One animation step of `dt` seconds of game time (the module calls this).
  void Advance(float dt);

  void Awake() override;
  void OnDestroy() override;
  static void Reflect(ClassBuilder<Animator>& b);

 private:
  struct Param {
    AnimatorParameterType type = AnimatorParameterType::Float;
    float value = 0;
    float velocity = 0;  // damping state
    bool flag = false;
  };
  struct Bone {
    Ref<Transform> transform;
    Vector3 bindPosition;
    Quaternion bindRotation;
  };
  struct Pose {
    std::vector<Vector3> positions;
    std::vector<Quaternion> rotations;
  };
  // Working buffers of a frame's update, kept so that settled frames
  // allocate nothing.
  std::vector<float> stateWeights_, poseWeights_;
  Pose pose_, otherPose_;
  mutable Pose blendSingle_;
  std::vector<const AnimationEvent*> fired_;
  std::vector<std::string> events_;

  Param& ParamFor(const std::string& name, AnimatorParameterType type);
  const Param* FindParam(const std::string& name) const;
  void ResetRuntime();
  // What the bound controller's names resolve to, found once when it is
  // bound: each transition's destination state and the parameters its
  // conditions and blends read. A parameter not there yet (null) is looked
  // up by name at each use, as code may still create it.
  struct BoundTransition {
    int destination = -1;
    std::vector<const Param*> conditions;
  };
  struct BoundState {
    std::vector<BoundTransition> transitions;
    const Param* blendX = nullptr;
    const Param* blendY = nullptr;
  };
  std::vector<BoundTransition> boundAny_;
  std::vector<BoundState> boundStates_;
  void BindNames();
  BoundTransition BindTransition(const AnimatorTransition& t) const;
  float FloatOf(const Param* p, const std::string& name) const { return p ? p->value : GetFloat(name); }
  bool BoolOf(const Param* p, const std::string& name) const { return p ? p->flag : GetBool(name); }
  // Per class seen on the character, whether it takes the root motion
  // ("OnAnimatorMove"): classes never change their operations.
  std::vector<std::pair<const ClassInfo*, bool>> takesMotion_;
  bool TakesMotion(const ClassInfo& info);

  bool ConditionsHold(const AnimatorTransition& t, const BoundTransition& b) const;
  void ConsumeTriggers(const AnimatorTransition& t);
  void StartTransition(const AnimatorTransition& t, int destination);
  void CheckTransitions(float prevNorm, float norm);
  // Weights of a state's clips at the current parameters.
  void StateWeights(const AnimatorState& s, const BoundState& b, std::vector<float>& weights) const;
  float StateLength(const AnimatorState& s, const std::vector<float>& weights) const;
  void BindPose(Pose& out) const;
  void SamplePose(const AnimatorState& s, const std::vector<float>& weights, float normTime, Pose& out) const;
  void AdvanceState(const AnimatorState& s, const BoundState& b, float& normTime, float dt, float weight, Vector3& rootPos, float& rootYaw,
                    std::vector<std::string>& events);
  int BoneIndex(const std::string& name) const;

  std::shared_ptr<AnimatorController> bound_;  // controller the runtime was built for
  std::map<std::string, Param> params_;
  std::vector<Bone> bones_;
  std::map<std::string, int> boneIndex_;
  // Per bound clip, the bone of each track (or -1), so sampling a frame
  // needs no name look-ups.
  std::vector<std::pair<const AnimationClip*, std::vector<int>>> trackBones_;
  const std::vector<int>* TrackBonesOf(const AnimationClip& clip) const;
  bool bonesBound_ = false;
  int current_ = -1, next_ = -1;
  float currentTime_ = 0, nextTime_ = 0;  // normalized, unwrapped
  float transitionElapsed_ = 0, transitionDuration_ = 0;
  Vector3 deltaPosition_;
  Quaternion deltaRotation_;
};

}  // namespace eng
