// The notice is an ordinary little interface tree (canvas, panel, label) so it
// draws and scales like any dialog; it does not catch the pointer, so the
// screen under it stays usable.
#include "platform/ui/Notice.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace eng {

namespace {

constexpr const char* kObjectName = "Notice";

// A child whose anchors and pivot sit at one point of its parent.
GameObject& Child(GameObject& parent, const char* name, Vector2 at, Vector2 position, Vector2 size) {
  GameObject& go = Engine::Get().CreateObject(name, &parent.transform());
  RectTransform& r = go.AddComponent<RectTransform>();
  r.anchorMin = r.anchorMax = r.pivot = at;
  r.anchoredPosition = position;
  r.sizeDelta = size;
  return go;
}

}  // namespace

void Notice::Show(const std::string& text, float seconds) {
  Engine& engine = Engine::Get();
  for (const Ref<Notice>& old : engine.FindObjectsOfType<Notice>()) Destroy(old->gameObject());

  GameObject& root = engine.CreateObject(kObjectName);
  root.AddComponent<Canvas>().sortingOrder = 10000;
  root.AddComponent<Notice>().secondsLeft = seconds;

  // Low on the screen, clear of the buttons in the middle of the menus.
  GameObject& panel = Child(root, "Panel", {0.5f, 0.0f}, {0, 36}, {820, 96});
  Image& back = panel.AddComponent<Image>();
  back.color = {0.08f, 0.08f, 0.1f, 0.92f};
  back.raycastTarget = false;

  GameObject& label = Child(panel, "Text", {0.5f, 0.5f}, {0, 0}, {780, 80});
  Text& t = label.AddComponent<Text>();
  t.text = text;
  t.fontSize = 26;
  t.color = {1, 1, 1, 1};
  t.alignment = 1;
}

std::string Notice::current() {
  Engine* engine = Engine::Current();
  if (!engine) return "";
  std::string text;
  // The newest (last) one: a replaced notice lingers until the frame ends.
  for (const Ref<Notice>& n : engine->FindObjectsOfType<Notice>())
    for (Transform* panel : n->transform().children())
      for (Transform* label : panel->children())
        if (Ref<Text> t = label->gameObject().GetComponent<Text>()) text = t->text;
  return text;
}

void Notice::Update() {
  secondsLeft -= Time::unscaledDeltaTime();
  if (secondsLeft <= 0) Destroy(gameObject());
}

void Notice::Reflect(ClassBuilder<Notice>& b) { b.Field("secondsLeft", &Notice::secondsLeft); }

ENG_INTERNAL_COMPONENT(Notice, 0);

}  // namespace eng
