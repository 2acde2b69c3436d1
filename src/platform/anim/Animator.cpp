// Animator runtime. The animation module advances every live Animator once
// per frame in the animation step: transitions, then bone poses, then root
// motion (handed to a taker or applied), then events. Events go last so a
// handler that removes or disables the character sees a finished pose.
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

namespace eng {

namespace {

// Steps the registered animators once per animation update. It holds them through Ref handles that
// test false once the object is gone, so an Animator registers in Awake and has no matching
// removal call.
class AnimationModule : public EngineModule {
 public:
  using EngineModule::EngineModule;
  void Add(Animator& a) { animators_.emplace_back(&a); }
  void AnimationUpdate(float dt) override {
    std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
    // A reused copy: an update may add or remove animators.
    walk_.assign(animators_.begin(), animators_.end());
    for (const Ref<Animator>& a : walk_) {
      Animator* anim = a.get();
      // An animator earlier in the walk may have destroyed or disabled this one through an event,
      // so both tests are made here rather than when the copy is taken.
      if (!anim || !anim->isLive()) continue;
      engine().SafeCall(*anim, "animation update", [&] { anim->Advance(dt); });
    }
  }

 private:
  std::vector<Ref<Animator>> animators_;
  std::vector<Ref<Animator>> walk_;
};

// Threshold under which weights, distances and durations count as zero. It also keeps them from
// being used as divisors.
constexpr float kTiny = 1e-6f;

// Transform of the first descendant (depth first, in child order) with this name.
Transform* FindBone(Transform& root, const std::string& name) {
  // A child is tested before its own descendants, and its whole subtree before its next sibling.
  // With duplicate names, a match deep under the first child therefore wins over a direct second
  // child. The root itself is not tested.
  for (Transform* child : root.children()) {
    if (child->gameObject().name() == name) return child;
    if (Transform* t = FindBone(*child, name)) return t;
  }
  return nullptr;
}

}  // namespace

ENG_COMPONENT(Animator, 0);

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::Reflect(ClassBuilder<Animator>& b) {
  b.Field("controller", &Animator::controller);
  b.Field("speed", &Animator::speed);
  b.Field("applyRootMotion", &Animator::applyRootMotion);
  b.Op("SetTrigger", &Animator::SetTrigger);
  b.Op("ResetTrigger", &Animator::ResetTrigger);
  b.Op("Rebind", &Animator::Rebind);
}

void Animator::Awake() { gameObject().engine().Module<AnimationModule>().Add(*this); }

// Nothing to unregister: AnimationModule erases references that have gone null before it walks its
// list.
void Animator::OnDestroy() {}

// ---------------------------------------------------------------- parameters

Animator::Param& Animator::ParamFor(const std::string& name, AnimatorParameterType type) {
  // The type matters only when the entry is created; an existing parameter keeps its own. SetBool
  // on a declared trigger thus leaves it a trigger, which a transition can still consume. Entries
  // are added but not erased, and std::map nodes do not move, so the Param pointers kept by
  // BindNames stay valid.
  auto it = params_.find(name);
  if (it == params_.end()) {
    Param p;
    p.type = type;
    it = params_.emplace(name, p).first;
  }
  return it->second;
}

const Animator::Param* Animator::FindParam(const std::string& name) const {
  auto it = params_.find(name);
  if (it != params_.end()) return &it->second;
  return nullptr;
}

void Animator::SetFloat(const std::string& name, float value) {
  Param& p = ParamFor(name, AnimatorParameterType::Float);
  p.value = value;
  // Clearing the velocity makes a later damped call start from rest instead of resuming an old
  // movement.
  p.velocity = 0;
}

void Animator::SetFloat(const std::string& name, float value, float dampTime, float deltaTime) {
  Param& p = ParamFor(name, AnimatorParameterType::Float);
  // Written as a negated comparison so that zero, negative and NaN damp times all set the value at
  // once.
  if (!(dampTime > 0)) {
    p.value = value;
    p.velocity = 0;
    return;
  }
  const float before = p.value;
  // SmoothDamp updates p.velocity in place, so the movement carries on smoothly from one frame's
  // call to the next.
  float next = Mathf::SmoothDamp(before, value, p.velocity, dampTime, deltaTime);
  // The spring may carry momentum from an earlier target; never let it pass
  // the one asked for now.
  if ((before <= value && next > value) || (before >= value && next < value)) {
    next = value;
    p.velocity = 0;
  }
  p.value = next;
}

float Animator::GetFloat(const std::string& name) const {
  // A stored value wins, then the controller's declared default, then zero. The middle step gives
  // sensible answers before ResetRuntime has copied the defaults into params_.
  if (const Param* p = FindParam(name)) return p->value;
  if (controller)
    if (const AnimatorParameter* d = controller->FindParameter(name)) return d->defaultFloat;
  return 0;
}

void Animator::SetBool(const std::string& name, bool value) { ParamFor(name, AnimatorParameterType::Bool).flag = value; }

bool Animator::GetBool(const std::string& name) const {
  if (const Param* p = FindParam(name)) return p->flag;
  if (controller)
    if (const AnimatorParameter* d = controller->FindParameter(name)) return d->defaultBool;
  return false;
}

void Animator::SetTrigger(const std::string& name) { ParamFor(name, AnimatorParameterType::Trigger).flag = true; }
void Animator::ResetTrigger(const std::string& name) { ParamFor(name, AnimatorParameterType::Trigger).flag = false; }
// Triggers and bools share the flag field, so reading a trigger is the same look-up and does not
// consume it.
bool Animator::GetTrigger(const std::string& name) const { return GetBool(name); }

// ---------------------------------------------------------------- states

bool Animator::IsInState(const std::string& stateName) const { return currentState() == stateName; }

std::string Animator::currentState() const {
  // Until the first Advance or Play binds the controller, this reports the state in which playback
  // would begin.
  if (!bound_ || current_ < 0) {
    if (!controller) return "";
    const std::string& d = controller->defaultState;
    return d.empty() ? controller->states.front().name : d;
  }
  return bound_->states[static_cast<size_t>(current_)].name;
}

std::string Animator::nextState() const {
  if (!bound_ || next_ < 0) return "";
  return bound_->states[static_cast<size_t>(next_)].name;
}

float Animator::normalizedTime() const { return currentTime_; }

void Animator::Play(const std::string& stateName, float normalizedTime) {
  // Binding has to happen before the jump. Otherwise the next Advance would see a new controller,
  // call ResetRuntime and put the default state back over the requested one.
  if (bound_ != controller) ResetRuntime();
  if (!bound_) return;
  const int i = bound_->StateIndex(stateName);
  if (i < 0) {
    Log::Error("Animator on '" + gameObject().name() + "': no state \"" + stateName + "\"");
    return;
  }
  // Dropping next_ cancels a running blend. Parameters and pending triggers are left as they are,
  // and events earlier than the given start time are not raised.
  current_ = i;
  currentTime_ = normalizedTime;
  next_ = -1;
}

// Only marks the bones as stale; the search runs in the next Advance. The bind pose is then taken
// anew from the local transforms the bones hold at that moment.
void Animator::Rebind() { bonesBound_ = false; }

// Rebuilds the playback state for the present controller, which may be null. params_ is not
// cleared, so values survive a change of controller, and declared defaults fill in only the names
// still absent.
void Animator::ResetRuntime() {
  bound_ = controller;
  current_ = next_ = -1;
  currentTime_ = nextTime_ = 0;
  bonesBound_ = false;
  if (!bound_) return;
  for (const AnimatorParameter& d : bound_->parameters) {
    if (params_.count(d.name)) continue;  // set by code before the controller came
    Param p;
    p.type = d.type;
    p.value = d.defaultFloat;
    // A trigger starts unset whatever its defaultBool says; only a Bool takes that default.
    p.flag = d.type == AnimatorParameterType::Bool && d.defaultBool;
    params_.emplace(d.name, p);
  }
  // A default state name that is not found gives a negative index, and Advance then does nothing
  // until Play picks a state.
  current_ = bound_->defaultState.empty() ? 0 : bound_->StateIndex(bound_->defaultState);
  // Must follow the parameter loop: a parameter declared by the controller then exists and binds
  // to a pointer instead of falling back to look-up by name.
  BindNames();
}

Animator::BoundTransition Animator::BindTransition(const AnimatorTransition& t) const {
  BoundTransition b;
  b.destination = bound_->StateIndex(t.destination);
  // One entry is pushed per condition, null included, because ConditionsHold pairs conditions with
  // pointers by index.
  for (const AnimatorCondition& c : t.conditions) b.conditions.push_back(FindParam(c.parameter));
  return b;
}

void Animator::BindNames() {
  boundAny_.clear();
  boundStates_.clear();
  for (const AnimatorTransition& t : bound_->anyStateTransitions) boundAny_.push_back(BindTransition(t));
  for (const AnimatorState& s : bound_->states) {
    // boundStates_ runs parallel to bound_->states, and each inner list to that state's
    // transitions. Changing those lists on a bound controller would break the pairing until
    // BindNames runs again.
    BoundState& b = boundStates_.emplace_back();
    for (const AnimatorTransition& t : s.transitions) b.transitions.push_back(BindTransition(t));
    if (!s.blendX.empty()) b.blendX = FindParam(s.blendX);
    if (!s.blendY.empty()) b.blendY = FindParam(s.blendY);
  }
}

bool Animator::TakesMotion(const ClassInfo& info) {
  // A linear scan over the classes met so far, compared by address; the operation look-up by name
  // is paid once per class.
  for (const auto& [c, takes] : takesMotion_)
    if (c == &info) return takes;
  const bool takes = info.FindOp("OnAnimatorMove") != nullptr;
  takesMotion_.emplace_back(&info, takes);
  return takes;
}

const std::vector<int>* Animator::TrackBonesOf(const AnimationClip& clip) const {
  for (const auto& [c, bones] : trackBones_)
    if (c == &clip) return bones.size() == clip.tracks.size() ? &bones : nullptr;
  return nullptr;
}

int Animator::BoneIndex(const std::string& name) const {
  auto it = boneIndex_.find(name);
  return it == boneIndex_.end() ? -1 : it->second;
}

// All conditions must hold, so an empty list passes and a transition may depend on its exit time
// alone. Greater and Less are strict: a value equal to the threshold satisfies neither.
bool Animator::ConditionsHold(const AnimatorTransition& t, const BoundTransition& b) const {
  for (size_t i = 0; i < t.conditions.size(); ++i) {
    const AnimatorCondition& c = t.conditions[i];
    const Param* p = b.conditions[i];
    switch (c.mode) {
      case AnimatorConditionMode::If:
        if (!BoolOf(p, c.parameter)) return false;
        break;
      case AnimatorConditionMode::IfNot:
        if (BoolOf(p, c.parameter)) return false;
        break;
      case AnimatorConditionMode::Greater:
        if (!(FloatOf(p, c.parameter) > c.threshold)) return false;
        break;
      case AnimatorConditionMode::Less:
        if (!(FloatOf(p, c.parameter) < c.threshold)) return false;
        break;
    }
  }
  return true;
}

void Animator::ConsumeTriggers(const AnimatorTransition& t) {
  for (const AnimatorCondition& c : t.conditions) {
    auto it = params_.find(c.parameter);
    // Only triggers named by the transition taken are cleared. Bools keep their value, and
    // triggers tested by other transitions stay pending.
    if (it != params_.end() && it->second.type == AnimatorParameterType::Trigger) it->second.flag = false;
  }
}

void Animator::StartTransition(const AnimatorTransition& t, int destination) {
  ConsumeTriggers(t);
  if (next_ >= 0) {
    // Interrupted: the blend target so far becomes the source of the new blend.
    current_ = next_;
    currentTime_ = nextTime_;
  }
  // An instant transition skips the blend entirely; next_ stays -1 and the pose later in the same
  // Advance already shows the destination at time zero.
  if (t.duration <= kTiny) {
    current_ = destination;
    currentTime_ = 0;
    next_ = -1;
    return;
  }
  next_ = destination;
  nextTime_ = 0;
  transitionElapsed_ = 0;
  transitionDuration_ = t.duration;
}

// Takes at most one transition per call, the first that qualifies in list order, with any-state
// transitions ahead of the state's own. prevNorm and norm are the current state's unwrapped times
// before and after this step.
void Animator::CheckTransitions(float prevNorm, float norm) {
  const AnimatorState& cur = bound_->states[static_cast<size_t>(current_)];
  const BoundState& curBound = boundStates_[static_cast<size_t>(current_)];
  for (size_t i = 0; i < bound_->anyStateTransitions.size(); ++i) {
    const AnimatorTransition& t = bound_->anyStateTransitions[i];
    const int dest = boundAny_[i].destination;
    // Without this test a condition that stays true would restart its own destination every frame.
    if (dest == current_ || dest == next_) continue;
    if (ConditionsHold(t, boundAny_[i])) {
      StartTransition(t, dest);
      return;
    }
  }
  if (next_ >= 0) return;  // a running blend finishes before the state's own transitions
  bool looping = true;
  if (cur.clip) looping = cur.clip->loop;
  else if (!cur.blend.empty()) looping = cur.blend.front().clip->loop;
  for (size_t i = 0; i < cur.transitions.size(); ++i) {
    const AnimatorTransition& t = cur.transitions[i];
    if (t.hasExitTime) {
      bool reached = norm >= t.exitTime;
      // In a looping state the exit point counts only in the step that crosses it, once per pass.
      // With exitTime 0.75, a step from 1.7 to 1.8 qualifies because floor(1.05) exceeds
      // floor(0.95), while 1.0 to 1.1 gives 0 both times. If the conditions fail at that moment,
      // the transition waits for the next pass. A clip that does not loop stays eligible once past
      // the point.
      if (looping && reached)
        reached = prevNorm < t.exitTime || std::floor(norm - t.exitTime) > std::floor(prevNorm - t.exitTime);
      if (!reached) continue;
    }
    if (!ConditionsHold(t, curBound.transitions[i])) continue;
    StartTransition(t, curBound.transitions[i].destination);
    return;
  }
}

void Animator::StateWeights(const AnimatorState& s, const BoundState& b, std::vector<float>& w) const {
  w.assign(s.blend.empty() ? 1 : s.blend.size(), 0.0f);
  if (s.blend.empty()) {
    w[0] = 1;
    return;
  }
  if (s.blend.size() == 1) {
    w[0] = 1;
    return;
  }
  // Example on one axis: clips at 0, 2 and 6 with the parameter at 3. Their reaches are 2, 2 and 4
  // and their distances 3, 1 and 3, so the raw weights are 0, 0.5 and 0.25, normalised to 0, 2/3
  // and 1/3.
  const Vector2 p(s.blendX.empty() ? 0.0f : FloatOf(b.blendX, s.blendX),
                  s.blendY.empty() ? 0.0f : FloatOf(b.blendY, s.blendY));
  // Each clip's influence falls off linearly to zero at the distance of its
  // nearest neighbour, so a clip standing on its own point plays alone.
  float total = 0;
  size_t nearest = 0;
  float nearestDist = INFINITY;
  for (size_t i = 0; i < s.blend.size(); ++i) {
    float reach = INFINITY;
    for (size_t k = 0; k < s.blend.size(); ++k)
      if (k != i) reach = std::min(reach, (s.blend[k].position - s.blend[i].position).magnitude());
    const float d = (p - s.blend[i].position).magnitude();
    if (d < nearestDist) {
      nearestDist = d;
      nearest = i;
    }
    // Clips sharing one position have no reach to divide by, so they count only when the parameter
    // sits right on them.
    w[i] = reach > kTiny ? std::max(0.0f, 1.0f - d / reach) : (d <= kTiny ? 1.0f : 0.0f);
    total += w[i];
  }
  // Outside every clip's reach all weights are zero. The nearest clip then plays alone, which also
  // avoids dividing by a zero total.
  if (total <= kTiny) {
    std::fill(w.begin(), w.end(), 0.0f);
    w[nearest] = 1;
    return;
  }
  for (float& x : w) x /= total;
}

float Animator::StateLength(const AnimatorState& s, const std::vector<float>& w) const {
  if (s.blend.empty()) return s.clip->length;
  // A blend lasts the weighted mean of its clips. Lengths of 1.0 and 0.6 s at equal weight give
  // 0.8 s, and since all clips share one normalized time they speed up or slow down to stay in
  // phase.
  float len = 0;
  for (size_t i = 0; i < s.blend.size(); ++i) len += w[i] * s.blend[i].clip->length;
  return std::max(len, kTiny);
}

void Animator::BindPose(Pose& out) const {
  out.positions.resize(bones_.size());
  out.rotations.resize(bones_.size());
  for (size_t i = 0; i < bones_.size(); ++i) {
    out.positions[i] = bones_[i].bindPosition;
    out.rotations[i] = bones_[i].bindRotation;
  }
}

void Animator::SamplePose(const AnimatorState& s, const std::vector<float>& w, float normTime, Pose& out) const {
  // Starting from the bind pose stops bones this state does not animate from keeping what another
  // state left in the buffer.
  BindPose(out);
  // Writes the clip's tracks over `into`; bones it has no track for keep what they hold.
  auto sampleClip = [&](const AnimationClip& clip, Pose& into) {
    // Normalized time is unwrapped, so ClipTime has to bring it back into the clip: 1.25 passes of
    // a looping 2 s clip is 2.5 s, sampled at 0.5 s.
    const float t = clip.ClipTime(normTime * clip.length);
    const std::vector<int>* trackBones = TrackBonesOf(clip);
    for (size_t k = 0; k < clip.tracks.size(); ++k) {
      const BoneTrack& track = clip.tracks[k];
      const int b = trackBones ? (*trackBones)[k] : BoneIndex(track.bone);
      if (b < 0) continue;
      const size_t bi = static_cast<size_t>(b);
      into.positions[bi] = AnimationClip::Sample(track.positions, t, bones_[bi].bindPosition);
      into.rotations[bi] = AnimationClip::Sample(track.rotations, t, bones_[bi].bindRotation);
    }
  };
  if (s.blend.empty()) {
    sampleClip(*s.clip, out);
    return;
  }
  // Running blend: each clip mixes in with its share of the weight so far,
  // which gives the normalised weighted mean for positions and a close one for rotations.
  // Each clip is sampled over the bind pose into a kept buffer; the first
  // one is swapped in rather than copied.
  float acc = 0;
  bool first = true;
  Pose& single = blendSingle_;
  for (size_t i = 0; i < s.blend.size(); ++i) {
    // Skipping silent clips saves the sampling and keeps acc above zero for the division below.
    if (w[i] <= kTiny) continue;
    acc += w[i];
    BindPose(single);
    sampleClip(*s.blend[i].clip, single);
    if (first) {
      // After the swap, single holds the old contents of out; the BindPose call at the top of the
      // next round overwrites them before use.
      std::swap(out, single);
      first = false;
    } else {
      // With weights 0.5, 0.25 and 0.25 the second clip enters at 0.25/0.75 = 1/3 and the third at
      // 0.25. The result is 0.5, 0.25 and 0.25 of the three, as asked.
      const float share = w[i] / acc;
      for (size_t b = 0; b < bones_.size(); ++b) {
        out.positions[b] = Vector3::LerpUnclamped(out.positions[b], single.positions[b], share);
        out.rotations[b] = Quaternion::Slerp(out.rotations[b], single.rotations[b], share);
      }
    }
  }
}

// Moves one state's clock, passed by reference, and adds its share of root motion and events to
// the caller's totals. Advance calls it for the current state and again for the blend target, with
// weights that sum to one.
void Animator::AdvanceState(const AnimatorState& s, const BoundState& b, float& normTime, float dt, float weight,
                            Vector3& rootPos, float& rootYaw, std::vector<std::string>& events) {
  std::vector<float>& w = stateWeights_;
  StateWeights(s, b, w);
  const float len = StateLength(s, w);
  const float from = normTime;
  // Time is counted in passes: 0.04 s at state speed 1 in a 0.8 s state adds 0.05. It is left
  // unwrapped so that RootDelta and CollectEvents can tell a new pass from a jump back.
  normTime += dt * s.speed / len;
  const float to = normTime;
  std::vector<const AnimationEvent*>& fired = fired_;
  fired.clear();
  auto clipOf = [&](size_t i) -> const AnimationClip& { return s.blend.empty() ? *s.clip : *s.blend[i].clip; };
  size_t loudest = 0;
  for (size_t i = 0; i < w.size(); ++i) {
    if (w[i] <= kTiny) continue;
    const AnimationClip& clip = clipOf(i);
    // The interval is scaled by each clip's own length, as blended clips cover the same part of a
    // pass in different seconds.
    rootPos += clip.RootDelta(from * clip.length, to * clip.length) * (w[i] * weight);
    rootYaw += clip.YawDelta(from * clip.length, to * clip.length) * (w[i] * weight);
    if (w[i] > w[loudest]) loudest = i;
  }
  // A blend raises the events of its leading clip only, so a walk blended
  // with a run gives one footstep per step, not two.
  if (weight > kTiny) {
    const AnimationClip& clip = clipOf(loudest);
    clip.CollectEvents(from * clip.length, to * clip.length, fired);
    // Copies the name, so the list stays valid even if a handler changes the clips while events
    // are being sent.
    for (const AnimationEvent* e : fired) events.push_back(e->function);
  }
}

// ---------------------------------------------------------------- frame

void Animator::Advance(float dt) {
  // Cleared before the early return, so an animator with nothing to play reports no motion instead
  // of the last frame's.
  deltaPosition_ = Vector3::zero();
  deltaRotation_ = Quaternion::identity();
  if (bound_ != controller) ResetRuntime();
  if (!bound_ || current_ < 0) return;

  if (!bonesBound_) {
    bones_.clear();
    boneIndex_.clear();
    auto bindClip = [&](const AnimationClipPtr& clip) {
      if (!clip) return;
      for (const BoneTrack& t : clip->tracks) {
        // A bone used by several clips is bound once, at its first mention. Names not found get no
        // entry, and their tracks are skipped until the next rebind.
        if (boneIndex_.count(t.bone)) continue;
        Transform* tr = FindBone(transform(), t.bone);
        if (!tr) continue;
        boneIndex_[t.bone] = static_cast<int>(bones_.size());
        bones_.push_back({Ref<Transform>(tr), tr->localPosition(), tr->localRotation()});
      }
    };
    for (const AnimatorState& s : bound_->states) {
      bindClip(s.clip);
      for (const BlendChild& c : s.blend) bindClip(c.clip);
    }
    // Indexing runs after the clips are bound, since it reads boneIndex_. A clip used by several
    // states is indexed once.
    trackBones_.clear();
    auto indexClip = [&](const AnimationClipPtr& clip) {
      if (!clip || TrackBonesOf(*clip)) return;
      std::vector<int> bones;
      for (const BoneTrack& t : clip->tracks) bones.push_back(BoneIndex(t.bone));
      trackBones_.emplace_back(clip.get(), std::move(bones));
    };
    for (const AnimatorState& s : bound_->states) {
      indexClip(s.clip);
      for (const BlendChild& c : s.blend) indexClip(c.clip);
    }
    bonesBound_ = true;
  }

  const float step = dt * speed;
  Vector3 rootLocal;
  float yaw = 0;
  // Kept between frames so that frames raising events allocate nothing.
  std::vector<std::string>& events = events_;
  events.clear();

  float blend = 0;
  if (next_ >= 0) {
    // The blend runs on the animator's scaled time, not on either state's speed: at speed 2, a 0.2
    // s transition takes 0.1 s of game time.
    transitionElapsed_ += step;
    blend = transitionDuration_ > kTiny ? Mathf::Clamp01(transitionElapsed_ / transitionDuration_) : 1.0f;
  }
  float prevNorm = currentTime_;
  AdvanceState(bound_->states[static_cast<size_t>(current_)], boundStates_[static_cast<size_t>(current_)],
               currentTime_, step, 1.0f - blend, rootLocal, yaw,
               events);
  if (next_ >= 0) {
    const float nextBefore = nextTime_;
    AdvanceState(bound_->states[static_cast<size_t>(next_)], boundStates_[static_cast<size_t>(next_)], nextTime_, step,
                 blend, rootLocal, yaw, events);
    if (blend >= 1.0f) {
      current_ = next_;
      currentTime_ = nextTime_;
      // The target is now the current state, so the exit-time test needs that state's time before
      // this step, not the finished source's.
      prevNorm = nextBefore;
      next_ = -1;
      blend = 0;
    }
  }
  CheckTransitions(prevNorm, currentTime_);
  // CheckTransitions may have just started a new transition, even in place of a running one. The
  // blend computed above belongs to the old one, so the new one must start from its source alone.
  if (next_ >= 0 && transitionElapsed_ <= 0) blend = 0;

  // Pose.
  if (!bones_.empty()) {
    // Weights are worked out again because the transition check may have changed the current
    // state. The same buffer then serves the target state once the source pose is done.
    std::vector<float>& w = poseWeights_;
    Pose& pose = pose_;
    const AnimatorState& cur = bound_->states[static_cast<size_t>(current_)];
    StateWeights(cur, boundStates_[static_cast<size_t>(current_)], w);
    SamplePose(cur, w, currentTime_, pose);
    if (next_ >= 0 && blend > 0) {
      Pose& other = otherPose_;
      const AnimatorState& nxt = bound_->states[static_cast<size_t>(next_)];
      StateWeights(nxt, boundStates_[static_cast<size_t>(next_)], w);
      SamplePose(nxt, w, nextTime_, other);
      for (size_t b = 0; b < bones_.size(); ++b) {
        pose.positions[b] = Vector3::LerpUnclamped(pose.positions[b], other.positions[b], blend);
        pose.rotations[b] = Quaternion::Slerp(pose.rotations[b], other.rotations[b], blend);
      }
    }
    for (size_t b = 0; b < bones_.size(); ++b) {
      Transform* t = bones_[b].transform.get();
      // A bone destroyed since binding is skipped; its slot stays, so the indices in trackBones_
      // remain right.
      if (!t) continue;
      t->SetLocalPosition(pose.positions[b]);
      t->SetLocalRotation(pose.rotations[b]);
    }
  }

  // Root motion: the character's own axes, scaled with it.
  Transform& self = transform();
  deltaPosition_ = self.rotation() * Vector3::Scale(rootLocal, self.lossyScale());
  deltaRotation_ = Quaternion::AngleAxis(yaw, Vector3::up());
  GameObject& go = gameObject();
  Engine& engine = go.engine();
  bool taken = false;
  // Index and size are read afresh each round, because the called operation may add or remove
  // components.
  for (size_t i = 0; i < go.components().size(); ++i) {
    Component& c = *go.components()[i];
    if (&c == this || !c.isLive() || !TakesMotion(c.classInfo())) continue;
    // A taker that woke this frame has not started yet: it still owns the
    // motion (the object is not moved for it), but hears of it only once it
    // has had its start call, like any per-frame call.
    taken = true;
    if (c.hasStarted()) engine.CallOperation(c, "OnAnimatorMove");
  }
  if (!taken && applyRootMotion && (rootLocal.sqrMagnitude() > 0 || yaw != 0)) {
    // The turn is multiplied on the right, so it is about the character's own up axis. The
    // displacement was already rotated with the orientation held before this turn.
    self.SetPositionAndRotation(self.position() + deltaPosition_, self.rotation() * deltaRotation_);
  }

  // A handler may remove the character: its life is checked before this
  // animator's own buffer is touched again.
  const auto life = go.life();
  for (size_t i = 0;; ++i) {
    // The life record is tested first because isLive() and events_ belong to this animator, which
    // may be gone after a handler. Disabling the animator also drops the events still waiting.
    if (!life->alive || !isLive() || i >= events_.size()) break;
    engine.SendMessage(go, events_[i]);
  }
}

}  // namespace eng
