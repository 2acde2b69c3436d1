// The host's way back into the game: the host delivers one-string messages by
// operation name to the scene object carrying this component, which survives
// scene loads so rewards arrive whatever screen is showing.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace game {

class ReciveAndroidMsgUtil : public eng::Component {
 public:
  // The receiver of the loaded scenes; looked up again when empty or gone.
  static eng::Ref<ReciveAndroidMsgUtil> instance;
  // Active scene's name when the last receiver was created.
  static std::string mark;

  // What a numbered reward grants. It outlives the scene that set it, so it
  // must not hold a component of that scene (bind the store side, not `this`).
  std::function<void(int)> rewardAct;

  // The current receiver, never created; null when there is none.
  static ReciveAndroidMsgUtil* Instance();
  // Forgets the receiver and the scene mark (a fresh run, tests).
  static void ResetStatics();

  void Awake() override;
  // Runs the callback the sender registered under `rewardType`.
  void GetAndroidMsg(const std::string& rewardType);
  // Grants the amount written after the last "m" of `rewardType`.
  void CustomReward(const std::string& rewardType);

  static void Reflect(eng::ClassBuilder<ReciveAndroidMsgUtil>& b);

 private:
  bool doomed_ = false;  // a duplicate waiting for its removal
  bool kept_ = false;    // the one receiver, kept across loads
  // That one receiver while it lives: a scene's new receiver asks it, not a
  // search of every object, whether it is a duplicate.
  static eng::Ref<ReciveAndroidMsgUtil> keptOne;
};

}  // namespace game
