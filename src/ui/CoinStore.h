// The stored progress keys and the coin arithmetic every screen shares. Coins
// are 32-bit in the store, so a balance saturates at 0 and at the 32-bit
// maximum rather than wrapping a rich player into debt or going negative.
#pragma once

#include <string>

namespace game {

// Keys of the persistent store, as the store files spell them.
namespace keys {
inline constexpr const char* CurrentLevel = "CurrentLevel";
inline constexpr const char* UnlockLevels = "UnlockLevels";
inline constexpr const char* Coins = "Coins";
inline constexpr const char* BazookaUpgraded = "BazookaUpgraded";
inline constexpr const char* ActivateWeaponControl = "ActivateWeaponControl";
inline constexpr const char* gunLevel = "gunLevel";
inline constexpr const char* showHelp = "showHelp";
inline constexpr const char* GameStarted = "GameStarted";
inline constexpr const char* IsFirstTime = "IsFirstTime";
// 1 from the press that pays for the bazooka until the purchase takes effect
// 4 s later; a run that ends in between (a kill, a restart) leaves it for the
// next mission start or level selection to grant.
inline constexpr const char* BazookaPurchasePending = "BazookaPurchasePending";
// The settings switches, 1 when switched off: a fresh store reads 0, all on.
inline constexpr const char* MusicOff = "MusicOff";
inline constexpr const char* SoundOff = "SoundOff";
inline constexpr const char* VibrateOff = "VibrateOff";
}  // namespace keys

class CoinStore {
 public:
  // The running game's store; an absent key, or no store at all, reads 0 and
  // writes go nowhere, so a screen without a store still plays.
  static int Get(const std::string& key);
  static void Set(const std::string& key, int value);
  // Progress changed: on disk at the end of this frame, before the next one
  // is drawn (a phone may kill the game at any moment after).
  static void Save();

  // balance + amount clamped to 0 .. 2^31 - 1 (a balance below 0, from an
  // older store, is lifted to 0 by any change).
  static int CoinSum(int balance, int amount);

  // A host reward: "Coins" := num + "Coins" (clamped as CoinSum), saved.
  // Holds no scene object, so the host's reward registration may outlive
  // the screen that made it, and it is also what a reward arriving with no
  // level selection registered grants.
  static void AddCoins(int num);

  // A bazooka paid for but not yet granted becomes "BazookaUpgraded" 1, saved.
  static void SettlePendingPurchase();
};

}  // namespace game
