// Host messages in: advert rewards by registered key and numbered coin
// rewards. The text comes from outside the game, so amounts are parsed
// strictly and echoed into the log only with control characters escaped.
// A numbered reward is granted whichever screen is showing.
#include "host/ReciveAndroidMsgUtil.h"

#include <cstdint>

#include "host/SendMsgAndroidUtil.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/host/Host.h"
#include "platform/scene/SceneManager.h"
#include "ui/CoinStore.h"

using namespace eng;

namespace game {

Ref<ReciveAndroidMsgUtil> ReciveAndroidMsgUtil::instance;
std::string ReciveAndroidMsgUtil::mark;
Ref<ReciveAndroidMsgUtil> ReciveAndroidMsgUtil::keptOne;

namespace {

// Only these two are reachable by the host's messages.
const bool kExposed [[maybe_unused]] = [] {
  Host::ExposeOperation("ReciveAndroidMsgUtil", "GetAndroidMsg");
  Host::ExposeOperation("ReciveAndroidMsgUtil", "CustomReward");
  return true;
}();

// Optional sign, then decimal digits only, within 32 bits.
bool ParseInt32(const std::string& s, int& out) {
  size_t p = 0;
  bool negative = false;
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
  if (p == s.size()) return false;
  std::int64_t v = 0;
  for (; p < s.size(); ++p) {
    if (s[p] < '0' || s[p] > '9') return false;
    v = v * 10 + (s[p] - '0');
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

ReciveAndroidMsgUtil* ReciveAndroidMsgUtil::Instance() {
  if (instance && !instance->doomed_) return instance.get();
  instance.Reset();
  for (const Ref<ReciveAndroidMsgUtil>& r : Engine::Get().FindObjectsOfType<ReciveAndroidMsgUtil>()) {
    if (r && !r->doomed_) {
      instance = r;
      break;
    }
  }
  return instance.get();
}

void ReciveAndroidMsgUtil::ResetStatics() {
  instance.Reset();
  mark.clear();
}

void ReciveAndroidMsgUtil::Awake() {
  const std::string s = SceneManager::activeSceneName();
  // One receiver in all: a second one, wherever it was made, goes at once.
  // (Comparing only scene names would drop the last one if the survivor had
  // been removed, and keep two when two scenes carry a receiver.)
  ReciveAndroidMsgUtil* other = keptOne.get();
  if (other && (other == this || other->doomed_ || &other->gameObject().engine() != &gameObject().engine()))
    other = nullptr;
  if (other) {
    doomed_ = true;
    Destroy(gameObject());
  } else {
    kept_ = true;
    keptOne = Ref<ReciveAndroidMsgUtil>(this);
    DontDestroyOnLoad(gameObject());
  }
  mark = s;
}

void ReciveAndroidMsgUtil::GetAndroidMsg(const std::string& rewardType) {
  SendMsgAndroidUtil* sender = SendMsgAndroidUtil::Instance();
  if (sender && sender->actDict) {
    auto it = sender->actDict->find(rewardType);
    if (it != sender->actDict->end()) {
      // A copy: the callback may change the table or remove the sender.
      std::function<void()> act = it->second;
      if (act) act();
      Log::Info("有参奖励发放!");
      return;
    }
  }
  Log::Error("参数异常或未注册Action:" + Printable(rewardType));
}

void ReciveAndroidMsgUtil::CustomReward(const std::string& rewardType) {
  const size_t i = rewardType.rfind('m');
  const std::string amount = i == std::string::npos ? rewardType : rewardType.substr(i + 1);
  if (amount.empty()) {
    Log::Error("未添加数量");
    return;
  }
  int n = 0;
  if (!ParseInt32(amount, n)) {
    // Not a 32-bit amount: nothing can be granted, and the log says so.
    Log::Error("未添加数量");
    return;
  }
  if (n == 0) return;
  // Before any level selection registered its reward, the coins still
  // reach the store: the log line below must never claim a lost grant.
  if (rewardAct) rewardAct(n);
  else CoinStore::AddCoins(n);
  Log::Info("自定义:" + std::to_string(n));
}

void ReciveAndroidMsgUtil::Reflect(ClassBuilder<ReciveAndroidMsgUtil>& b) {
  b.Op("GetAndroidMsg", &ReciveAndroidMsgUtil::GetAndroidMsg).Op("CustomReward", &ReciveAndroidMsgUtil::CustomReward);
}

// Early, so a duplicate is marked before anything else in its scene asks
// for the receiver.
ENG_COMPONENT(ReciveAndroidMsgUtil, -200);

}  // namespace game
