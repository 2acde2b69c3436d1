// Pointer routing and canvas drawing for the current engine. One ordered
// element list (canvases by sortingOrder, then hierarchy pre-order) serves
// both: drawn first to last, hit tested last to first, so what is drawn on
// top is what the pointer hits.
#include "platform/ui/UIModule.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <typeinfo>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/StructureStamp.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/RectTransform.h"

namespace eng {

namespace {
const PointerEventData* g_currentEvent = nullptr;

struct EventScope {
  const PointerEventData* saved;
  explicit EventScope(const PointerEventData& e) : saved(g_currentEvent) { g_currentEvent = &e; }
  ~EventScope() { g_currentEvent = saved; }
};

template <class H>
bool HasHandler(const GameObject& go) {
  for (const auto& c : go.components())
    if (c->isLive() && dynamic_cast<H*>(c.get())) return true;
  return false;
}

// First object from `go` up to (and including) `top` with a live H.
template <class H>
GameObject* FindHandlerObject(GameObject* go, GameObject* top) {
  for (GameObject* g = go; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr) {
    if (HasHandler<H>(*g)) return g;
    if (g == top) break;
  }
  return nullptr;
}

bool HasPressHandler(const GameObject& go) {
  return HasHandler<IPointerDownHandler>(go) || HasHandler<IPointerUpHandler>(go) ||
         HasHandler<IPointerClickHandler>(go);
}

GameObject* FindPressObject(GameObject* go, GameObject* top) {
  for (GameObject* g = go; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr) {
    if (HasPressHandler(*g)) return g;
    if (g == top) break;
  }
  return nullptr;
}

// Calls fn on every live H of the object, each guarded like an engine hook.
template <class H, class F>
void Deliver(GameObject* go, const char* call, F&& fn) {
  if (!go || !go->alive()) return;
  std::vector<Ref<Component>> targets;
  for (const auto& c : go->components())
    if (c->isLive() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
  for (auto& r : targets) {
    Component* c = r.get();
    if (!c || !c->isLive()) continue;
    go->engine().SafeCall(*c, call, [&] { fn(*dynamic_cast<H*>(c)); });
  }
}
}  // namespace

struct UIModule::Impl {
  struct Element {
    GameObject* object;
    GameObject* canvasRoot;
    UIRect rect;  // LayoutRectOf(*object) when the list was collected
  };
  // What the hit test needs of an element's components, found by casting
  // once and reused while the object holds the same components (the same
  // pointer with the same instance id is the same component, as ids are
  // never reused). Liveness is read at each use, as it changes without the
  // list changing.
  struct CompInfo {
    const Component* c;
    std::uint64_t id;
    IRaycastTarget* target;
    Canvas* canvas;
    RectTransform* rect;
  };
  struct ElemInfo {
    const GameObject* object = nullptr;
    std::vector<CompInfo> comps;
  };
  struct Pointer {
    bool down = false;
    Vector2 pos;  // window pixels, bottom-left
    Vector2 pressPos;
    Ref<GameObject> press, drag, canvasOfPress;
  };
  struct Pending {
    std::uint64_t frame;
    std::function<void()> action;
  };

  Engine* engine = nullptr;
  std::map<int, Pointer> pointers;
  std::deque<Pending> pending;
  bool mouseWasDown = false;
  std::map<int, bool> touchDown;

  mutable std::vector<Ref<Canvas>> canvasList;  // every canvas that has woken

  // Ordered list of live elements on screen-space canvases: canvases by
  // sorting order, ties in hierarchy order, each canvas's elements depth
  // first. Rebuilt in place, so a frame's look-ups allocate nothing once
  // the lists have their working size.
  struct CanvasEntry {
    int order;
    std::vector<int> place;  // sibling indices from the root down: hierarchy order
    GameObject* root;
  };
  // The element list is kept while nothing it rests on moved: the engine's
  // structure stamp (hierarchy, activity, component lists), and each
  // canvas's sorting order and mode, which are plain fields. Rects are
  // placed again on every call, as layout fields change freely.
  const std::vector<Element>& Collect() const {
    if (!StillBuilt()) return Rebuild();
    const Vector2 size = Canvas::canvasSize();
    const UIRect whole{0, 0, size.x, size.y};
    for (size_t i = 0; i < elems_.size(); ++i) {
      Element& el = elems_[i];
      const Placing& how = placing_[i];
      if (how.parent < 0) {
        el.rect = LayoutRectOf(*el.object);
      } else {
        const UIRect& p = elems_[static_cast<size_t>(how.parent)].rect;
        el.rect = how.canvas && how.canvas->enabled() ? whole : how.rect ? PlaceInParent(*how.rect, p) : p;
      }
    }
    return elems_;
  }

  bool StillBuilt() const {
    if (builtStamp_ != StructureStamp() || builtCanvases_.size() != canvasList.size()) return false;
    for (size_t i = 0; i < canvasList.size(); ++i) {
      const Canvas* c = canvasList[i].get();
      const BuiltCanvas& b = builtCanvases_[i];
      if (c != b.canvas || c->sortingOrder != b.order || c->worldSpace != b.worldSpace) return false;
    }
    return true;
  }

  const std::vector<Element>& Rebuild() const {
    std::erase_if(canvasList, [](const Ref<Canvas>& c) { return !c; });
    // Objects whose first canvas is live: a canvas below one of them is
    // nested, not a root. Every canvas that can be live has woken and so is
    // in the list, which spares casting the components of every ancestor.
    liveCanvasObjects_.clear();
    for (const Ref<Canvas>& c : canvasList) {
      GameObject& go = c->gameObject();
      Canvas* first = detail::FirstOf<Canvas>(go);  // an object counts once, by its first canvas
      if (first == c.get() && first->isLive()) liveCanvasObjects_.push_back({&go, first});
    }
    auto isLiveCanvas = [this](const GameObject* g) {
      return std::any_of(liveCanvasObjects_.begin(), liveCanvasObjects_.end(), [g](const auto& e) { return e.first == g; });
    };
    size_t n = 0;
    for (const Ref<Canvas>& c : canvasList) {
      GameObject& go = c->gameObject();
      if (!go.activeInHierarchy() || c->worldSpace) continue;
      if (std::none_of(liveCanvasObjects_.begin(), liveCanvasObjects_.end(),
                       [&c](const auto& e) { return e.second == c.get(); }))
        continue;
      bool nested = false;
      for (Transform* p = go.transform().parent(); p && !nested; p = p->parent()) nested = isLiveCanvas(&p->gameObject());
      if (nested) continue;
      const Canvas* first = c.get();
      if (canvases_.size() <= n) canvases_.emplace_back();
      CanvasEntry& e = canvases_[n++];
      e.order = first->sortingOrder;
      e.root = &go;
      e.place.clear();
      for (const Transform* t = &go.transform(); t; t = t->parent()) e.place.push_back(t->GetSiblingIndex());
      std::reverse(e.place.begin(), e.place.end());
    }
    order_.resize(n);
    for (size_t i = 0; i < n; ++i) order_[i] = &canvases_[i];
    std::sort(order_.begin(), order_.end(), [](const CanvasEntry* a, const CanvasEntry* b) {
      return a->order != b->order ? a->order < b->order : a->place < b->place;
    });
    elems_.clear();
    placing_.clear();
    const Vector2 size = Canvas::canvasSize();
    const UIRect whole{0, 0, size.x, size.y};
    for (const CanvasEntry* e : order_) {
      stack_.assign(1, {e->root, -1});
      while (!stack_.empty()) {
        auto [g, parent] = stack_.back();
        stack_.pop_back();
        if (!g->activeInHierarchy()) continue;
        // Each rect is placed inside its parent's, already in the list (pre-order).
        UIRect rect;
        Placing how{parent, nullptr, nullptr};
        if (parent < 0) {
          rect = LayoutRectOf(*g);
        } else {
          const ElemInfo& info = InfoAt(elems_.size(), g);
          Canvas* canvas = nullptr;
          RectTransform* rt = nullptr;
          for (const CompInfo& ci : info.comps) {
            if (!ci.c->alive()) continue;
            if (!canvas) canvas = ci.canvas;
            if (!rt) rt = ci.rect;
          }
          const UIRect& p = elems_[static_cast<size_t>(parent)].rect;
          rect = canvas && canvas->enabled() ? whole : rt ? PlaceInParent(*rt, p) : p;
          how.canvas = canvas;
          how.rect = rt;
        }
        const int self = static_cast<int>(elems_.size());
        elems_.push_back({g, e->root, rect});
        placing_.push_back(how);
        const auto& kids = g->transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack_.push_back({&(*it)->gameObject(), self});
      }
    }
    builtCanvases_.clear();
    for (const Ref<Canvas>& c : canvasList) builtCanvases_.push_back({c.get(), c->sortingOrder, c->worldSpace});
    builtStamp_ = StructureStamp();
    return elems_;
  }

  // The cached component casts of the element at this list position,
  // refreshed when a different object or a changed component list is there.
  const ElemInfo& InfoAt(size_t i, const GameObject* g) const {
    if (info_.size() <= i) info_.resize(i + 1);
    ElemInfo& e = info_[i];
    const auto& comps = g->components();
    bool same = e.object == g && e.comps.size() == comps.size();
    for (size_t k = 0; same && k < comps.size(); ++k) {
      const Component* c = comps[k].get();
      same = e.comps[k].c == c && e.comps[k].id == c->instanceId();
    }
    if (!same) {
      e.object = g;
      e.comps.clear();
      for (const auto& up : comps) {
        Component* c = up.get();
        e.comps.push_back({c, c->instanceId(), dynamic_cast<IRaycastTarget*>(c), dynamic_cast<Canvas*>(c),
                           dynamic_cast<RectTransform*>(c)});
      }
    }
    return e;
  }
  mutable std::vector<ElemInfo> info_;
  mutable std::vector<CanvasEntry> canvases_;
  mutable std::vector<std::pair<const GameObject*, const Canvas*>> liveCanvasObjects_;
  mutable std::vector<const CanvasEntry*> order_;
  mutable std::vector<std::pair<GameObject*, int>> stack_;  // object, parent's list index
  mutable std::vector<Element> elems_;
  // How each listed element is placed: its parent's list index (-1 for a
  // canvas root) and the canvas or rect that places it.
  struct Placing {
    int parent;
    const Canvas* canvas;
    const RectTransform* rect;
  };
  mutable std::vector<Placing> placing_;
  struct BuiltCanvas {
    const Canvas* canvas;
    int order;
    bool worldSpace;
  };
  mutable std::vector<BuiltCanvas> builtCanvases_;
  mutable std::uint64_t builtStamp_ = 0;
  mutable std::vector<Element> drawList_;  // Draw's own copy: a drawer may look things up

  // Front-most raycast target under the point (canvas units, top-left).
  Element Hit(Vector2 canvasPos) const {
    const auto& elems = Collect();
    for (size_t i = elems.size(); i-- > 0;) {
      const Element& el = elems[i];
      if (!el.rect.Contains(canvasPos)) continue;
      for (const CompInfo& ci : InfoAt(i, el.object).comps)
        if (ci.target && ci.c->isLive() && ci.target->IsRaycastTarget()) return el;
    }
    return {nullptr, nullptr, {}};
  }

  PointerEventData MakeEvent(int id, Vector2 pos, Vector2 delta, const Pointer& p) const {
    PointerEventData e;
    e.position = pos;
    e.delta = delta;
    e.pointerId = id;
    e.pressPosition = p.pressPos;
    e.canvasPosition = PointerRouter::ScreenToCanvas(pos);
    return e;
  }

  void Down(int id, Vector2 pos) {
    if (pointers[id].down) Up(id, pos);
    Pointer& p = pointers[id];
    p.down = true;
    p.pos = pos;
    p.pressPos = pos;
    Element hit = Hit(PointerRouter::ScreenToCanvas(pos));
    p.press = Ref<GameObject>(hit.object ? FindPressObject(hit.object, hit.canvasRoot) : nullptr);
    p.drag = Ref<GameObject>(hit.object ? FindHandlerObject<IDragHandler>(hit.object, hit.canvasRoot) : nullptr);
    PointerEventData e = MakeEvent(id, pos, {0, 0}, p);
    EventScope scope(e);
    Deliver<IPointerDownHandler>(p.press.get(), "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
  }

  void Move(int id, Vector2 pos) {
    auto it = pointers.find(id);
    if (it == pointers.end() || !it->second.down) {
      pointers[id].pos = pos;
      return;
    }
    Pointer& p = it->second;
    Vector2 delta = pos - p.pos;
    p.pos = pos;
    if (delta.x == 0 && delta.y == 0) return;
    PointerEventData e = MakeEvent(id, pos, delta, p);
    EventScope scope(e);
    Deliver<IDragHandler>(p.drag.get(), "OnDrag", [&](IDragHandler& h) { h.OnDrag(e); });
  }

  void Up(int id, Vector2 pos) {
    auto it = pointers.find(id);
    if (it == pointers.end() || !it->second.down) return;
    if (pos.x != it->second.pos.x || pos.y != it->second.pos.y) Move(id, pos);
    Pointer p = it->second;
    it->second.down = false;
    it->second.press.Reset();
    it->second.drag.Reset();
    PointerEventData e = MakeEvent(id, pos, {0, 0}, p);
    EventScope scope(e);
    GameObject* press = p.press.get();
    Deliver<IPointerUpHandler>(press, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    if (!press) return;
    Element hit = Hit(PointerRouter::ScreenToCanvas(pos));
    GameObject* now = hit.object ? FindPressObject(hit.object, hit.canvasRoot) : nullptr;
    if (now == press)
      Deliver<IPointerClickHandler>(press, "OnPointerClick", [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
  }

  void RunDue() {
    while (!pending.empty() && pending.front().frame <= engine->frameCount()) {
      auto action = std::move(pending.front().action);
      pending.pop_front();
      action();
    }
  }

  void FlushPending() {
    while (!pending.empty()) {
      auto action = std::move(pending.front().action);
      pending.pop_front();
      action();
    }
  }

  void ReadDevice() {
    int touches = Input::touchCount();
    std::map<int, bool> seen;
    for (int i = 0; i < touches; ++i) {
      Touch t = Input::GetTouch(i);
      int id = t.fingerId + 1;
      seen[id] = true;
      if (t.phase == Touch::Phase::Ended) {
        if (touchDown[id]) Up(id, t.position);
        touchDown[id] = false;
      } else if (!touchDown[id]) {
        touchDown[id] = true;
        Down(id, t.position);
      } else {
        Move(id, t.position);
      }
    }
    for (auto& [id, down] : touchDown)
      if (down && !seen.count(id)) {
        down = false;
        Up(id, pointers[id].pos);
      }
    // A touch also reads as the primary button; route it only once.
    if (touches > 0 && !mouseWasDown) return;
    Vector3 m = Input::mousePosition();
    Vector2 pos{m.x, m.y};
    bool down = Input::GetMouseButton(0);
    if (down && !mouseWasDown) Down(0, pos);
    else if (!down && mouseWasDown) Up(0, pos);
    else Move(0, pos);
    mouseWasDown = down;
  }
};

UIModule::UIModule(Engine& engine) : EngineModule(engine), impl_(std::make_unique<Impl>()) {
  impl_->engine = &engine;
  InputModule::Ensure();
  overlayId_ = Renderer::AddOverlay(100, [this] { Draw(); });
}

UIModule::~UIModule() { Renderer::RemoveOverlay(overlayId_); }

void UIModule::BeginFrame() {
  impl_->RunDue();
  if (readDevice_) impl_->ReadDevice();
}

void UIModule::AddCanvas(Canvas& canvas) {
  impl_->canvasList.emplace_back(&canvas);
  impl_->builtStamp_ = 0;
}

void UIModule::OnSceneUnloaded() {
  impl_->pointers.clear();
  impl_->touchDown.clear();
}

void UIModule::Draw() {
  float scale = Canvas::scaleFactor();
  impl_->drawList_ = impl_->Collect();
  for (const auto& el : impl_->drawList_) {
    UIRect r = LayoutRectOf(*el.object);
    UIRect s{r.x * scale, r.y * scale, r.w * scale, r.h * scale};
    for (const auto& c : el.object->components()) {
      auto* d = dynamic_cast<IUIDrawable*>(c.get());
      if (d && c->isLive()) engine().SafeCall(*c, "DrawUI", [&] { d->DrawUI(s, scale); });
    }
  }
}

// ------------------------------------------------------------------ router

namespace {
UIModule::Impl* Current() {
  Engine* e = Engine::Current();
  return e ? &e->Module<UIModule>().impl() : nullptr;
}
}  // namespace

void PointerRouter::PointerDown(int id, Vector2 pos) {
  if (auto* m = Current()) m->Down(id, pos);
}
void PointerRouter::PointerMove(int id, Vector2 pos) {
  if (auto* m = Current()) m->Move(id, pos);
}
void PointerRouter::PointerUp(int id, Vector2 pos) {
  if (auto* m = Current()) m->Up(id, pos);
}
bool PointerRouter::IsPointerDown(int id) {
  auto* m = Current();
  if (!m) return false;
  auto it = m->pointers.find(id);
  return it != m->pointers.end() && it->second.down;
}

void PointerRouter::ScriptClick(Vector2 canvasPos) {
  auto* m = Current();
  if (!m) return;
  m->FlushPending();
  Vector2 s = CanvasToScreen(canvasPos);
  m->Down(kScriptPointer, s);
  m->pending.push_back({m->engine->frameCount() + 1, [m, s] { m->Up(kScriptPointer, s); }});
}

void PointerRouter::ScriptDrag(Vector2 canvasPos, Vector2 canvasDelta) {
  auto* m = Current();
  if (!m) return;
  m->FlushPending();
  Vector2 a = CanvasToScreen(canvasPos);
  Vector2 b = CanvasToScreen(canvasPos + canvasDelta);
  m->Down(kScriptPointer, a);
  std::uint64_t f = m->engine->frameCount();
  m->pending.push_back({f + 1, [m, b] { m->Move(kScriptPointer, b); }});
  m->pending.push_back({f + 2, [m, b] { m->Up(kScriptPointer, b); }});
}

bool PointerRouter::ScriptClickPath(const std::string& path) {
  Engine* e = Engine::Current();
  GameObject* go = e ? e->FindByPath(path) : nullptr;
  if (!go || !go->activeInHierarchy()) {
    Log::Error("click: no active interface element at \"" + path + "\"");
    return false;
  }
  ScriptClick(LayoutRectOf(*go).center());
  return true;
}

GameObject* PointerRouter::HitTest(Vector2 canvasPos) {
  auto* m = Current();
  return m ? m->Hit(canvasPos).object : nullptr;
}

bool PointerRouter::Reaches(const GameObject& element) {
  if (!element.activeInHierarchy()) return false;
  const GameObject* front = HitTest(LayoutRectOf(element).center());
  return front && (front == &element || front->transform().IsChildOf(element.transform()));
}

bool PointerRouter::IsOverInterface(Vector2 screenPos) { return HitTest(ScreenToCanvas(screenPos)) != nullptr; }

const PointerEventData* PointerRouter::currentEvent() { return g_currentEvent; }

Vector2 PointerRouter::ScreenToCanvas(Vector2 p) {
  float s = Canvas::scaleFactor();
  return {p.x / s, (static_cast<float>(Screen::height()) - p.y) / s};
}

Vector2 PointerRouter::CanvasToScreen(Vector2 p) {
  float s = Canvas::scaleFactor();
  return {p.x * s, static_cast<float>(Screen::height()) - p.y * s};
}

}  // namespace eng
