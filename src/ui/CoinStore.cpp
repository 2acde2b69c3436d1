// Store access for the progress keys and the saturating coin sum. Kept apart
// from any component so the host reward callback can bind it without holding
// a scene object that a scene load would remove.
#include "ui/CoinStore.h"

#include <cstdint>
#include <limits>

#include "platform/store/Store.h"

namespace game {

int CoinStore::Get(const std::string& key) {
  const eng::Store* s = eng::Store::Current();
  return s ? s->GetInt(key) : 0;
}

void CoinStore::Set(const std::string& key, int value) {
  if (eng::Store* s = eng::Store::Current()) s->SetInt(key, value);
}

void CoinStore::Save() {
  if (eng::Store* s = eng::Store::Current()) s->RequestSave();
}

int CoinStore::CoinSum(int balance, int amount) {
  const std::int64_t sum = static_cast<std::int64_t>(balance) + static_cast<std::int64_t>(amount);
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < 0) return 0;
  return static_cast<int>(sum);
}

void CoinStore::AddCoins(int num) {
  Set(keys::Coins, CoinSum(Get(keys::Coins), num));
  Save();
}

void CoinStore::SettlePendingPurchase() {
  eng::Store* s = eng::Store::Current();
  if (!s || !s->HasKey(keys::BazookaPurchasePending)) return;
  if (s->GetInt(keys::BazookaPurchasePending) == 1) s->SetInt(keys::BazookaUpgraded, 1);
  s->DeleteKey(keys::BazookaPurchasePending);
  s->RequestSave();
}

}  // namespace game
