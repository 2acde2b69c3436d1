// Rewrites the label only when the amount changes.
#include "ui/CoinsLabel.h"

#include "platform/core/Engine.h"
#include "ui/CoinStore.h"

namespace game {

void CoinsLabel::Update() {
  if (!label) return;
  const std::string text = prefix + std::to_string(CoinStore::Get(keys::Coins));
  if (label->text != text) label->SetText(text);
}

void CoinsLabel::Reflect(eng::ClassBuilder<CoinsLabel>& b) {
  b.Field("label", &CoinsLabel::label).Field("prefix", &CoinsLabel::prefix);
}

ENG_COMPONENT(CoinsLabel, 0);

}  // namespace game
