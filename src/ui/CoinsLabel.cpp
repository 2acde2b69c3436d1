// Rewrites the label only when the amount changes.
#include "ui/CoinsLabel.h"

#include "platform/core/Engine.h"
#include "ui/CoinStore.h"

namespace game {

void CoinsLabel::Update() {
  if (!label) return;
  const auto coins = CoinStore::Get(keys::Coins);
  // The label's id and its live text are compared too, so a swapped label or a text changed by
  // other code is written again even with the balance unchanged.
  if (label->instanceId() == shownLabel_ && coins == shownCoins_ && prefix == shownPrefix_ &&
      label->text == shownText_)
    return;
  const std::string text = prefix + std::to_string(coins);
  if (label->text != text) label->SetText(text);
  shownLabel_ = label->instanceId();
  shownCoins_ = coins;
  shownPrefix_ = prefix;
  // Read back from the label, so the next frame compares against what it holds.
  shownText_ = label->text;
}

void CoinsLabel::Reflect(eng::ClassBuilder<CoinsLabel>& b) {
  b.Field("label", &CoinsLabel::label).Field("prefix", &CoinsLabel::prefix);
}

ENG_COMPONENT(CoinsLabel, 0);

}  // namespace game
