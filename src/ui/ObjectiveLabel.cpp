// Rewrites the label only when the line changes.
#include "ui/ObjectiveLabel.h"

#include "mission/GameManager.h"
#include "mission/ObjectiveText.h"
#include "platform/core/Engine.h"

namespace game {

std::string ObjectiveLabel::Format(int index, int count, const std::string& text) {
  std::string out;
  FormatInto(out, index, count, text);
  return out;
}

void ObjectiveLabel::FormatInto(std::string& out, int index, int count, const std::string& text) {
  // Cleared before the early return, so an empty text leaves an empty line and not the previous
  // one. For the same reason `text` must not be the same string as `out`.
  out.clear();
  if (text.empty()) return;
  out += std::to_string(index + 1);
  out += '/';
  out += std::to_string(count);
  out += "  ";
  out += text;
}

void ObjectiveLabel::Update() {
  std::string& line = line_;
  // The line starts empty and is filled only if every check below passes, so a missing hub,
  // objective or text component hides the bar.
  line.clear();
  const GameManager* gm = GameManager::instance.get();
  const bool briefingOpen = briefing && briefing->activeInHierarchy();
  if (gm && gm->outcome < 0 && !briefingOpen) {
    const eng::GameObject* objective = gm->activeObjective.get();
    // After the last completion the hub keeps naming the finished, hidden objective.
    if (objective && objective->activeInHierarchy()) {
      if (auto words = objective->GetComponent<ObjectiveText>())
        FormatInto(line, gm->objCount, gm->objectiveLength(), words->text);
    }
  }
  if (label && label->text != line) label->SetText(line);
  // Compares the bar's own flag, the one SetActive changes, so a hidden parent does not cause a
  // call every frame.
  if (bar && bar->activeSelf() != !line.empty()) bar->SetActive(!line.empty());
}

void ObjectiveLabel::Reflect(eng::ClassBuilder<ObjectiveLabel>& b) {
  b.Field("bar", &ObjectiveLabel::bar).Field("label", &ObjectiveLabel::label).Field("briefing", &ObjectiveLabel::briefing);
}

ENG_COMPONENT(ObjectiveLabel, 0);

}  // namespace game
