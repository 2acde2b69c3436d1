// The frame loop and object lifecycle. Everything game code sees as "the
// engine calls me" happens here, in the fixed order of one frame: input,
// physics steps, per-frame calls, delayed calls and routines, animation,
// after-all-per-frame calls, particles and audio, drawing, end of frame.
#include "platform/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/StructureStamp.h"

namespace eng {

namespace {
// Advances the game by one frame per Step call and keeps each object's state in line with its
// place in the tree. Changes of activity, enabling and attachment end in RefreshLive, which
// decides whether a component is live. A live component passes through startQueue_ and
// pendingLive_ into sorted lists, which RebuildLists refreshes between passes. Removal has two
// stages: hooks run and objects move to a graveyard, then the memory goes once no list pass or
// routine is running. The lists and queues hold raw pointers, so they must be purged before that
// memory is freed.
Engine* g_current = nullptr;

// Marks a structural change on entry and again on exit, so a look-up made by
// a hook halfway through never outlives the change.
struct StructureChange {
  StructureChange() { NoteStructureChange(); }
  ~StructureChange() { NoteStructureChange(); }
  StructureChange(const StructureChange&) = delete;
  StructureChange& operator=(const StructureChange&) = delete;
};

// Declared early because RunStarts sorts with it well before the definition further down.
bool ByOrder(const Component* a, const Component* b);
}  // namespace

// ---------------------------------------------------------------- set-up

Engine::Engine() : previous_(g_current) { g_current = this; }

namespace {
// Removes one entry, searching from the back: removals mostly go last to
// first (scene unload, shutdown), which makes each one constant time.
template <class T>
void EraseLast(std::vector<T*>& list, T* item) {
  // A reverse iterator's base() lies one past its element, hence the step forward before taking
  // it. In a list of three with the item last, rbegin() matches and next(it).base() points at
  // index 2.
  auto it = std::find(list.rbegin(), list.rend(), item);
  if (it != list.rend()) list.erase(std::next(it).base());
}
}  // namespace

// Everything is taken down while the engine is still usable: objects first, then routine frames,
// then the lists, and the modules after the objects.
Engine::~Engine() {
  // Destroy hooks that ask for the current engine must reach this one, even if another was made
  // current since.
  g_current = this;
  // Components may still call into the engine from their destroy hooks.
  std::vector<GameObject*> roots(roots_.rbegin(), roots_.rend());
  // The loop walks a copy because RemoveNow takes each root out of roots_.
  for (auto* root : roots) RemoveNow(*root);
  std::vector<GameObject*> temps(templates_.rbegin(), templates_.rend());
  for (auto* t : temps) RemoveNow(*t);
  // Frames are destroyed while the graveyard still holds the removed components, so locals in a
  // frame that refer to them have not lost their memory yet.
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  updateList_.clear();
  fixedList_.clear();
  lateList_.clear();
  updateSpans_.clear();
  fixedSpans_.clear();
  lateSpans_.clear();
  pendingLive_.clear();
  startQueue_.clear();
  graveyard_.clear();
  objects_.clear();
  orderedModules_.clear();
  modules_.clear();
  moduleSlots_.clear();
  // Engines nest like a stack: the one that was current at construction comes back, unless a
  // different engine has become current meanwhile.
  if (g_current == this) g_current = previous_;
}

// The counter is shared by the whole process, so a slot number means the same module kind in each
// engine that uses it. Numbers start at 0.
std::size_t Engine::NewModuleSlot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

Engine* Engine::Current() { return g_current; }

// The first number handed out is 1, and the count is shared by all engines in the process.
std::uint64_t NextTraceSequence() {
  static std::uint64_t next = 0;
  return ++next;
}

// Throws std::logic_error when there is no engine, where Current returns null instead.
Engine& Engine::Get() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}

// ---------------------------------------------------------------- objects

GameObject& Engine::NewObject(const std::string& name, bool isTemplate, Transform* parent) {
  StructureChange change;
  auto owned = std::unique_ptr<GameObject>(new GameObject(*this, name, isTemplate));
  GameObject& go = *owned;
  // The object's index in objects_ is stored so that Retire can take it out without a search.
  // Whoever moves an entry must update this field.
  go.ownedAt_ = static_cast<std::uint32_t>(objects_.size());
  objects_.push_back(std::move(owned));
  // Looked up once and dereferenced without a check, so Transform has to be registered before the
  // first object is made.
  static const ClassInfo* transformInfo = ClassRegistry::Find(std::type_index(typeid(Transform)));
  std::unique_ptr<Transform> t(new (*transformInfo) Transform());
  Transform* tp = t.get();
  tp->object_ = &go;
  tp->classIndex_ = transformInfo->index;
  go.transform_ = tp;
  // The transform becomes the first component and is owned by this list; go.transform_ is a plain
  // pointer to it.
  go.components_.push_back(std::move(t));
  if (parent) {
    // A child made under a template becomes part of that template, whatever the caller passed. It
    // is reached through its parent, so templates_ lists just the tops of template trees.
    go.template_ = go.template_ || parent->gameObject().template_;
    tp->parent_ = parent;
    parent->children_.push_back(tp);
  } else if (isTemplate) {
    templates_.push_back(&go);
  } else {
    roots_.push_back(&go);
  }
  return go;
}

GameObject& Engine::CreateObject(const std::string& name, Transform* parent) {
  GameObject& go = NewObject(name, false, parent);
  // Templates stay out of activation altogether, so none of their components is woken here.
  if (go.template_) return go;
  if (batchDepth_ > 0) {
    // Inside a batch the object sleeps, which holds back Awake and OnEnable until EndBatch.
    go.asleep_ = true;
    // EndBatch wakes whole subtrees, so a child of a sleeping parent is not listed. Creating A and
    // then B under A in one batch records A alone.
    if (!parent || !parent->gameObject().asleep_) batchRoots_.push_back(&go);
    return go;
  }
  UpdateHierarchyActive(go, parent ? parent->gameObject().activeInHierarchy_ : true);
  return go;
}

GameObject& Engine::CreateTemplate(const std::string& name) { return NewObject(name, true, nullptr); }

// Compares names against top-level templates and returns the first match in list order, or null
// when there is none.
GameObject* Engine::FindTemplate(const std::string& name) const {
  for (GameObject* t : templates_)
    if (t->name() == name && !t->destroyed_) return t;
  return nullptr;
}

Component& Engine::AttachComponent(GameObject& go, std::unique_ptr<Component> c, const ClassInfo& info) {
  StructureChange change;
  Component& ref = *c;
  ref.object_ = &go;
  ref.classIndex_ = info.index;
  go.components_.push_back(std::move(c));
  // On an active, awake object, Awake and OnEnable can run before this method returns. On a
  // sleeping one they wait, which lets CopyTree fill in the fields first.
  if (!go.asleep_ && go.activeInHierarchy_) RefreshLive(ref);
  return ref;
}

// A transform sits in exactly one list: its parent's children, roots_ or templates_. The old entry
// is taken out before the new one is added at the end, so a moved object becomes the last sibling.
void Engine::Reparent(Transform& t, Transform* parent) {
  StructureChange change;
  GameObject& go = t.gameObject();
  if (t.parent_) {
    auto& list = t.parent_->children_;
    list.erase(std::find(list.begin(), list.end(), &t));
  } else if (!go.template_) {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), &go), roots_.end());
  } else {
    templates_.erase(std::remove(templates_.begin(), templates_.end(), &go), templates_.end());
  }
  t.parent_ = parent;
  if (parent) parent->children_.push_back(&t);
  else if (go.template_) templates_.push_back(&go);
  else roots_.push_back(&go);
  // The new parent may be active where the old one was not, or the reverse, so the subtree is
  // recomputed and its hooks may run here.
  if (!go.asleep_ && !go.template_) UpdateHierarchyActive(go, parent ? parent->gameObject().activeInHierarchy_ : true);
}

// The mark goes on the topmost object because UnloadScene looks at it on roots alone; marking a
// child therefore preserves its entire tree.
void Engine::DontDestroyOnLoad(GameObject& object) { object.transform().root().gameObject().surviveLoad_ = true; }

namespace {

// Hierarchy order: an object, then its children's trees in sibling order.
// Children are counted afresh at each step, as a visit may add some.
bool VisitTree(Transform& t, Engine::ObjectVisit visit, void* context) {
  // A true result from the visit ends the entire walk, passing up through each level of the
  // recursion.
  if (visit(t.gameObject(), context)) return true;
  const auto& children = t.children();
  for (size_t i = 0; i < children.size(); ++i)
    if (VisitTree(*children[i], visit, context)) return true;
  return false;
}

}  // namespace

void Engine::VisitObjects(ObjectVisit visit, void* context) const {
  // The roots as they were when the walk began: a visit may make or move one.
  const std::vector<GameObject*> roots = roots_;
  for (GameObject* r : roots)
    if (!r->destroyed_ && VisitTree(r->transform(), visit, context)) return;
}

// Wraps the callable as a plain function pointer plus a context pointer. The const_cast is there
// because the context is a void*; the lambda restores the const before calling. Returning false
// keeps the walk going.
void Engine::ForEachObject(const std::function<void(GameObject&)>& fn) const {
  VisitObjects(
      [](GameObject& go, void* context) {
        (*static_cast<const std::function<void(GameObject&)>*>(context))(go);
        return false;
      },
      const_cast<std::function<void(GameObject&)>*>(&fn));
}

// The first name selects a root and the rest is looked up below it: "/A/B/C" loses its slash,
// matches root "A" and asks it for "B/C". If several roots share the name, the next is tried when
// the rest is not found under the first.
GameObject* Engine::FindByPath(const std::string& path) const {
  std::string p = (!path.empty() && path[0] == '/') ? path.substr(1) : path;
  size_t slash = p.find('/');
  std::string first = p.substr(0, slash);
  for (GameObject* r : roots_) {
    if (r->name() != first || r->destroyed_) continue;
    if (slash == std::string::npos) return r;
    if (Transform* t = r->transform().Find(p.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

// ---------------------------------------------------------------- activity

void Engine::BeginBatch() { ++batchDepth_; }

void Engine::EndBatch() {
  // Batches nest, and the outermost end does the work. An end with no open batch does nothing.
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  // The roots are all alive here (removing an object takes it off the batch
  // list), but waking one may remove another: each is held by its handle.
  const std::vector<Ref<GameObject>> roots(batchRoots_.begin(), batchRoots_.end());
  // Emptied before any hook runs, so a batch opened by a hook starts with a list of its own.
  batchRoots_.clear();
  std::vector<Transform*> waking;
  for (const Ref<GameObject>& g : roots) {
    if (!g || g->destroyed_) continue;
    waking.push_back(g->transform_);
    // The sleep flag is cleared through all the new trees before the second loop runs any hook. An
    // Awake that touches another object from the batch then finds it no longer asleep.
    while (!waking.empty()) {
      Transform* t = waking.back();
      waking.pop_back();
      t->gameObject().asleep_ = false;
      waking.insert(waking.end(), t->children_.begin(), t->children_.end());
    }
  }
  for (const Ref<GameObject>& g : roots) {
    if (!g || g->destroyed_) continue;
    Transform* p = g->transform().parent_;
    UpdateHierarchyActive(*g, p ? p->gameObject().activeInHierarchy_ : true);
  }
}

void Engine::SetActive(GameObject& go, bool active) {
  // Setting the present value changes nothing and logs no event.
  if (go.activeSelf_ == active || go.destroyed_) return;
  StructureChange change;
  go.activeSelf_ = active;
  events_.Add(active ? "activated" : "deactivated", go.name());
  // For a sleeping object the stored flag is enough, since EndBatch reads it through
  // UpdateHierarchyActive.
  if (go.asleep_ || go.template_) return;
  Transform* p = go.transform().parent_;
  UpdateHierarchyActive(go, p ? p->gameObject().activeInHierarchy_ : true);
}

// An object is active when it is switched on itself and its parent is active. With the parent
// active and the object's own flag off, the result is inactive, and that result is passed down to
// the children.
void Engine::UpdateHierarchyActive(GameObject& go, bool parentActive) {
  StructureChange change;
  bool now = parentActive && go.activeSelf_ && !go.template_ && !go.destroyed_;
  // An unchanged active object is still processed if it holds a component that has not been
  // awoken; otherwise the walk stops here and leaves the subtree alone.
  if (now == go.activeInHierarchy_) {
    // Parent unchanged for this subtree, yet a fresh child may need waking.
    if (!now) return;
    bool anyUnlit = false;
    for (const auto& c : go.components_)
      if (!c->awoken_) anyUnlit = true;
    if (!anyUnlit) return;
  }
  // Set before the hooks so that they, and any nested change they cause, see the new state.
  go.activeInHierarchy_ = now;
  if (now) {
    // Awake every component first so enable hooks can rely on siblings.
    for (size_t i = 0; i < go.components_.size() && go.activeInHierarchy_; ++i) {
      Component& c = *go.components_[i];
      if (c.awoken_ || c.destroyed_) continue;
      c.awoken_ = true;
      if (&c != go.transform_) SafeCall(c, "Awake", [&] { c.Awake(); });
    }
    // This second pass brings components live after their siblings are awake, and wakes any that
    // were added in between.
    for (size_t i = 0; i < go.components_.size() && go.activeInHierarchy_; ++i) RefreshLive(*go.components_[i]);
  } else {
    for (size_t i = 0; i < go.components_.size(); ++i) {
      Component& c = *go.components_[i];
      RefreshLive(c);
      // Switching an object off ends its routines. Disabling a single component through SetEnabled
      // does not.
      EndRoutinesOf(c);
    }
  }
  // Children follow unless a hook above flipped this object again.
  if (go.activeInHierarchy_ != now) return;
  // Copied because hooks further down may add, move or remove children while the loop runs.
  auto children = go.transform().children_;
  for (Transform* c : children) UpdateHierarchyActive(c->gameObject(), now);
}

void Engine::SetEnabled(Component& c, bool enabled) {
  if (c.enabled_ == enabled) return;
  StructureChange change;
  c.enabled_ = enabled;
  // The flag is kept and takes effect when the batch ends.
  if (c.object_->asleep_) return;
  RefreshLive(c);
}

// Settles whether a component is live and calls GoLive or GoDead on a change. Repeated calls
// without a change do nothing, so callers may call it freely after altering any input to the
// decision.
void Engine::RefreshLive(Component& c) {
  StructureChange change;
  GameObject& go = *c.object_;
  // Awake depends on the object being active, not on the component being enabled, so a disabled
  // component still gets it.
  if (go.activeInHierarchy_ && !c.awoken_ && !c.destroyed_) {
    c.awoken_ = true;
    if (&c != go.transform_) SafeCall(c, "Awake", [&] { c.Awake(); });
  }
  // Worked out after Awake, which may itself have disabled the component or switched the object
  // off. Transforms do not go live, so they receive no enable or per-frame calls.
  bool should = c.enabled_ && go.activeInHierarchy_ && !c.destroyed_ && &c != go.transform_;
  if (should == c.live_) return;
  if (should) GoLive(c);
  else GoDead(c);
}

void Engine::GoLive(Component& c) {
  c.live_ = true;
  SafeCall(c, "OnEnable", [&] { c.OnEnable(); });
  // OnEnable may have disabled the component again, in which case it must not be queued.
  if (!c.live_) return;
  // A first-time component has to pass through RunStarts before it joins the frame lists; the flag
  // prevents a second queue entry.
  if (!c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    startQueue_.push_back(&c);
  }
  // One that has already started skips the queue. If it went off and on between two rebuilds it is
  // still marked as listed, and its old entry simply stays.
  if (c.started_ && !c.inUpdateList_) {
    pendingLive_.push_back(&c);
    listsDirty_ = true;
  }
}

void Engine::GoDead(Component& c) {
  c.live_ = false;
  // The entry is left in the lists and marked stale, because a pass may be walking them right now.
  // RebuildLists prunes it later.
  listsDirty_ = true;
  SafeCall(c, "OnDisable", [&] { c.OnDisable(); });
}

void Engine::RunStarts() {
  // Repeats until the queue stays empty, as a Start may create components that need theirs in the
  // same round.
  while (!startQueue_.empty()) {
    auto batch = std::move(startQueue_);
    startQueue_.clear();
    std::stable_sort(batch.begin(), batch.end(), ByOrder);
    for (Component* c : batch) {
      // Cleared even when the component is then skipped, so one that was disabled before its Start
      // can queue again when re-enabled.
      c->startQueued_ = false;
      if (c->destroyed_ || !c->live_ || c->started_) continue;
      // Set before the call, so Start runs once even if the hook toggles the component.
      c->started_ = true;
      SafeCall(*c, "Start", [&] { c->Start(); });
      if (!c->inUpdateList_) {
        pendingLive_.push_back(c);
        listsDirty_ = true;
      }
    }
  }
}

namespace {
// Lower execution order comes first, and the instance id breaks ties: order -10 with id 9 precedes
// order 0 with id 3.
bool ByOrder(const Component* a, const Component* b) {
  int oa = a->classInfo().executionOrder, ob = b->classInfo().executionOrder;
  if (oa != ob) return oa < ob;
  return a->instanceId() < b->instanceId();
}
}  // namespace

void Engine::RebuildLists() {
  // While a pass runs, its spans refer to positions in these lists, so the work is put off and the
  // dirty flag stays set.
  if (!listsDirty_ || iterating_ > 0) return;
  listsDirty_ = false;
  auto keep = [](Component* c) { return !c->destroyed_ && c->live_ && c->started_; };
  auto prune = [&](std::vector<Component*>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](Component* c) { return !keep(c); }), list.end());
  };
  for (auto* list : {&updateList_, &fixedList_, &lateList_}) {
    // The marks must be cleared before pruning, while the dropped entries can still be reached. A
    // component left marked would be refused at its next return.
    for (Component* c : *list)
      if (!keep(c)) c->inUpdateList_ = false;
  }
  prune(updateList_);
  prune(fixedList_);
  prune(lateList_);
  bool added = false;
  for (Component* c : pendingLive_) {
    // pendingLive_ may hold the same component twice, or one that has left again since; both are
    // skipped here.
    if (c->inUpdateList_ || !keep(c)) continue;
    c->inUpdateList_ = true;
    const ClassInfo& info = c->classInfo();
    if (info.hasUpdate) updateList_.push_back(c);
    if (info.hasFixedUpdate) fixedList_.push_back(c);
    if (info.hasLateUpdate) lateList_.push_back(c);
    added = true;
  }
  pendingLive_.clear();
  // Pruning keeps the order, so sorting is needed just when something was appended.
  if (added) {
    std::stable_sort(updateList_.begin(), updateList_.end(), ByOrder);
    std::stable_sort(fixedList_.begin(), fixedList_.end(), ByOrder);
    std::stable_sort(lateList_.begin(), lateList_.end(), ByOrder);
  }
  // Spans hold indexes and addresses taken from the lists, so they are remade after any change to
  // them.
  SpansOf(updateList_, &ClassInfo::runUpdate, updateSpans_);
  SpansOf(fixedList_, &ClassInfo::runFixedUpdate, fixedSpans_);
  SpansOf(lateList_, &ClassInfo::runLateUpdate, lateSpans_);
}

// Cuts an ordered list into stretches of one class, each carrying the class's own loop for the
// chosen hook. A nonzero stride means the span is walked by address; a zero stride means it is
// walked through the list. Taken together the spans cover the list once, in order.
void Engine::SpansOf(const std::vector<Component*>& list, ClassInfo::HookRun ClassInfo::*which,
                     std::vector<HookSpan>& out) {
  // Components of a class made one after another sit one slot apart in its
  // pool, so most of a class's stretch is walked by address; shorter runs
  // than this are not worth a call of their own and go through the list.
  constexpr std::uint32_t kMinRun = 8;
  auto at = [&](std::uint32_t i) { return reinterpret_cast<std::uintptr_t>(list[i]); };
  out.clear();
  const auto n = static_cast<std::uint32_t>(list.size());
  for (std::uint32_t b = 0, e = 0; b < n; b = e) {
    const std::uint16_t cls = list[b]->classIndex_;
    // Classes that share an execution order are interleaved by instance id, so one class can give
    // several stretches.
    for (e = b + 1; e < n && list[e]->classIndex_ == cls;) ++e;
    const ClassInfo::HookRun run = list[b]->classInfo().*which;
    // [b, e) is one class; split it into equal-stride runs and list pieces.
    std::uint32_t piece = b;  // start of the list piece not yet emitted
    for (std::uint32_t i = b; i < e;) {
      std::uint32_t j = i + 1;
      // Addresses are unsigned, so a following element at a lower address yields a huge
      // difference. The comparison below rejects that case, and such an element is left to a list
      // piece.
      const std::uintptr_t stride = j < e ? at(j) - at(i) : 0;
      if (stride > 0 && at(j) > at(i))
        while (j < e && at(j) - at(j - 1) == stride) ++j;
      if (j - i < kMinRun) {
        // The last element of a short run may begin the next run, so the search resumes on it
        // rather than after it. The i + 1 guarantees progress.
        i = std::max(j - 1, i + 1);
        continue;
      }
      // The waiting list piece is emitted before the run, to keep execution order. With three
      // scattered components followed by ten evenly spaced ones, the spans are [0, 3) through the
      // list and [3, 13) by address.
      if (piece < i) out.push_back({run, piece, i, 0, 0});
      out.push_back({run, i, j, at(i), stride});
      piece = i = j;
    }
    // Whatever follows the last long run, or the complete stretch if there was none.
    if (piece < e) out.push_back({run, piece, e, 0, 0});
  }
}

void Engine::ForEachList(const std::vector<Component*>& list, const std::vector<HookSpan>& spans, const char* call) {
  // Has to come before the counter is raised, since RebuildLists declines to work during a pass.
  RebuildLists();
  // A count rather than a flag, so passes may nest. While it is above zero, lists are not rebuilt
  // and the graveyard is not freed, which keeps the pointers and spans in use valid.
  ++iterating_;
  // The list keeps execution order; each stretch of one class goes to that
  // class's own loop. Components that join during the pass wait in
  // pendingLive_ for the next one; ones that leave mark the lists dirty.
  for (const HookSpan& s : spans) {
    const std::size_t count = s.end - s.begin;
    if (s.stride) s.run(nullptr, s.first, s.stride, count, listsDirty_, call);
    else s.run(list.data() + s.begin, 0, 0, count, listsDirty_, call);
  }
  --iterating_;
}

// ---------------------------------------------------------------- spawning

GameObject& Engine::CopyTree(const GameObject& src, Transform* parent,
                             std::unordered_map<const Object*, Object*>& map) {
  // Instantiate has a batch open at this point, so the copy sleeps and no hook sees it half
  // filled.
  GameObject& go = CreateObject(src.name(), parent);
  go.tag_ = src.tag_;
  go.layer_ = src.layer_;
  go.activeSelf_ = src.activeSelf_;
  go.transform_->localPosition_ = src.transform_->localPosition_;
  go.transform_->localRotation_ = src.transform_->localRotation_;
  go.transform_->localScale_ = src.transform_->localScale_;
  go.transform_->MarkDirty();
  // Pairs each original with its copy, for Instantiate to redirect references afterwards.
  map[&src] = &go;
  map[src.transform_] = go.transform_;
  for (const auto& c : src.components_) {
    // CreateObject has already made the copy's transform, and its values were copied above.
    if (c.get() == src.transform_ || c->destroyed_) continue;
    const ClassInfo& info = c->classInfo();
    Component& copy = AttachComponent(go, info.create(info), info);
    copy.enabled_ = c->enabled_;
    // Reference fields copied here still point at the original's targets until Instantiate goes
    // over them.
    for (const auto& f : info.fields)
      if (f.copy) f.copy(copy, *c);
    map[c.get()] = &copy;
  }
  for (Transform* child : src.transform_->children_) CopyTree(child->gameObject(), go.transform_, map);
  return go;
}

Ref<GameObject> Engine::Instantiate(const GameObject& original, Transform* parent) {
  return Instantiate(original, original.transform().position(), original.transform().rotation(), parent);
}

Ref<GameObject> Engine::Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                                    Transform* parent) {
  // The batch stays open while the tree is copied, placed and rewired, so Awake finds the final
  // position and references.
  BeginBatch();
  std::unordered_map<const Object*, Object*> map;
  GameObject& root = CopyTree(original, parent, map);
  root.SetName(original.name() + "(Clone)");
  root.transform_->SetPosition(position);
  root.transform_->SetRotation(rotation);
  // References that pointed inside the original now point inside the copy.
  // The copy's own tree lists exactly the copied components, in order and
  // without asking each mapped object what it is.
  std::vector<Transform*> walk{root.transform_};
  while (!walk.empty()) {
    Transform* t = walk.back();
    walk.pop_back();
    for (Transform* c : t->children_) walk.push_back(c);
    for (const auto& owned : t->gameObject().components_) {
      Component* copy = owned.get();
      if (copy == t) continue;
      for (const auto& f : copy->classInfo().fields) {
        // Fields of other types, and those without an address function, need no redirecting.
        if (f.type != FieldType::Ref || !f.address) continue;
        void* field = f.address(*copy);
        size_t n = f.refCount(field);
        for (size_t i = 0; i < n; ++i) {
          Object* target = f.refGet(field, i);
          auto it = target ? map.find(target) : map.end();
          // Null references and those to things outside the original stay as copied. If A has a
          // child B, a reference to B becomes the copied B, while one to an unrelated object C
          // still means C.
          if (it == map.end()) continue;
          // refSet takes an object or a component in separate arguments, so the mapped target's
          // kind decides which one is filled.
          if (auto* g = dynamic_cast<GameObject*>(it->second)) f.refSet(field, i, g, nullptr);
          else f.refSet(field, i, nullptr, static_cast<Component*>(it->second));
        }
      }
    }
  }
  events_.Add("spawned", root.name());
  // Hooks of the new tree run here, unless an outer batch is open; then the copy sleeps until that
  // one ends.
  EndBatch();
  return Ref<GameObject>(&root);
}

// ---------------------------------------------------------------- removal

void Engine::Destroy(Object& target, float delay) {
  // Just queues the request, with negative delays counted as zero, against the scaled game clock.
  // The life record is stored alongside so that ProcessDestroys can tell a target is gone without
  // touching the pointer.
  destroys_.push_back({time_ + std::max(0.0f, delay), &target, target.life()});
}

// Runs the closing hooks and marks the component destroyed, but leaves its memory in place;
// ProcessDestroys or FreeGraveyard frees it later.
void Engine::RemoveComponentNow(Component& c) {
  if (c.destroyed_) return;
  StructureChange change;
  // Comes before the destroyed mark, so OnDisable runs first and sees a component that still
  // counts as present.
  if (c.live_) GoDead(c);
  c.destroyed_ = true;
  listsDirty_ = true;
  // Noted when the object itself stays, so that ProcessDestroys knows whose component list to
  // clean. In RemoveNow the object is already marked and nothing is noted.
  if (!c.object_->destroyed_) componentRemovals_.emplace_back(c.object_, c.object_->life());
  // A component that never had Awake gets no OnDestroy either.
  if (c.awoken_) SafeCall(c, "OnDestroy", [&] { c.OnDestroy(); });
  CancelInvoke(c, "");
  EndRoutinesOf(c);
  c.life()->alive = false;
}

void Engine::RemoveNow(GameObject& go) {
  if (go.destroyed_) return;
  StructureChange change;
  // Children go first, so a parent's destroy hook still finds nothing half-gone
  // above it.
  auto children = go.transform().children_;
  for (Transform* c : children) RemoveNow(c->gameObject());
  // All components go dead before the first OnDestroy runs, and both loops go from last to first.
  for (size_t i = go.components_.size(); i-- > 0;) {
    Component& c = *go.components_[i];
    if (c.live_) GoDead(c);
  }
  go.destroyed_ = true;
  go.activeInHierarchy_ = false;
  for (size_t i = go.components_.size(); i-- > 0;) RemoveComponentNow(*go.components_[i]);
  go.life()->alive = false;
  if (!go.template_) events_.Add("removed", go.name());
  Transform& t = go.transform();
  if (t.parent_) {
    auto& list = t.parent_->children_;
    list.erase(std::remove(list.begin(), list.end(), &t), list.end());
    t.parent_ = nullptr;
  } else {
    EraseLast(go.template_ ? templates_ : roots_, &go);
  }
  // Takes an object removed during its own batch off the list, so EndBatch does not meet a stale
  // pointer.
  if (!batchRoots_.empty()) EraseLast(batchRoots_, &go);
  Retire(go);
}

// Moves ownership to the graveyard and fills the gap with the last object, in constant time. With
// five objects and index 1 retired, the one at 4 moves to 1, its ownedAt_ becomes 1 and four
// remain. The order of objects_ is therefore not creation order.
void Engine::Retire(GameObject& go) {
  const std::uint32_t at = go.ownedAt_;
  // Guards against an index that no longer belongs to this object, such as after an earlier
  // retirement.
  if (at >= objects_.size() || objects_[at].get() != &go) return;
  graveyard_.push_back(std::move(objects_[at]));
  if (at + 1 != objects_.size()) {
    objects_[at] = std::move(objects_.back());
    objects_[at]->ownedAt_ = at;
  }
  objects_.pop_back();
}

void Engine::DestroyImmediate(GameObject& object) {
  RemoveNow(object);
  // Frees the memory at once when nothing is running. When called from a list pass or a routine,
  // the object waits in the graveyard for a later call.
  FreeGraveyard();
}

void Engine::FreeGraveyard() {
  // A running hook or routine may belong to an object in the graveyard, so nothing is freed
  // underneath it.
  if (iterating_ > 0 || runningRoutine_ != 0) return;
  RebuildLists();
  if (listsDirty_) return;
  // The start queue, pending list and routines all hold raw component pointers, so dead entries
  // leave them before the graveyard is emptied.
  startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), [](Component* c) { return c->destroyed_; }),
                    startQueue_.end());
  pendingLive_.erase(
      std::remove_if(pendingLive_.begin(), pendingLive_.end(), [](Component* c) { return c->destroyed_; }),
      pendingLive_.end());
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](RunningRoutine& r) {
                                   if (!r.killed) return false;
                                   if (r.handle) r.handle.destroy();
                                   return true;
                                 }),
                  routines_.end());
  graveyard_.clear();
}

void Engine::ProcessDestroys() {
  // A removal may schedule others; those due now go in the same pass.
  for (size_t i = 0; i < destroys_.size();) {
    // Taken by value, since hooks run during a removal may append to destroys_ and move its
    // storage.
    PendingDestroy d = destroys_[i];
    // The target was removed some other way in the meantime. After an erase the next entry slides
    // into place i, so the index is not advanced.
    if (!d.life->alive) {
      destroys_.erase(destroys_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (d.time > time_) {
      ++i;
      continue;
    }
    // Erased before the removal runs, while index i is still known to be this entry.
    destroys_.erase(destroys_.begin() + static_cast<std::ptrdiff_t>(i));
    if (auto* go = dynamic_cast<GameObject*>(d.target)) {
      RemoveNow(*go);
    } else if (auto* c = dynamic_cast<Component*>(d.target)) {
      // An object cannot go on without its transform, so destroying the transform destroys the
      // object.
      if (c == &c->gameObject().transform()) {
        RemoveNow(c->gameObject());
      } else {
        RemoveComponentNow(*c);
      }
    }
  }
  // Components of surviving objects are freed below, so the frame lists and start queue must drop
  // them first.
  RebuildLists();
  startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), [](Component* c) { return c->destroyed_; }),
                    startQueue_.end());
  // Removed components of objects that stay are freed here; only objects
  // that lost one are visited, so a quiet frame costs nothing here.
  auto touched = std::move(componentRemovals_);
  componentRemovals_.clear();
  for (auto& [go, life] : touched) {
    // The life record is checked before the object pointer is used, as the object may have been
    // removed after losing the component.
    if (!life->alive || go->destroyed_) continue;
    auto& comps = go->components_;
    comps.erase(std::remove_if(comps.begin(), comps.end(),
                               [&](const std::unique_ptr<Component>& c) {
                                 return c->destroyed_ && c.get() != go->transform_;
                               }),
                comps.end());
  }
  FreeGraveyard();
}

// Removes roots that are neither marked to survive nor in keep. For templates the survival mark is
// not consulted, so keep alone decides.
void Engine::UnloadScene(const std::vector<GameObject*>& keep) {
  auto kept = [&](GameObject* g) { return std::find(keep.begin(), keep.end(), g) != keep.end(); };
  // Last to first, so each removal finds its entry at the end of the list.
  auto roots = roots_;
  for (auto it = roots.rbegin(); it != roots.rend(); ++it)
    if (!(*it)->surviveLoad_ && !kept(*it)) RemoveNow(**it);
  auto temps = templates_;
  for (auto it = temps.rbegin(); it != temps.rend(); ++it)
    if (!kept(*it)) RemoveNow(**it);
  // Modules are told after the removals but before the memory goes.
  for (EngineModule* m : orderedModules_) m->OnSceneUnloaded();
  FreeGraveyard();
}

// ---------------------------------------------------------------- delayed calls

void Engine::ScheduleInvoke(Component& c, const std::string& name, float delay) {
  // The name is resolved now, so an unknown operation is reported where it was scheduled and
  // firing needs no look-up.
  const OpInfo* op = c.classInfo().FindOp(name);
  if (!op) {
    Log::Error(c.className() + " on '" + c.gameObject().name() + "': Invoke of unknown operation \"" + name + "\"");
    return;
  }
  std::uint32_t i;
  // Released slots are reused first, which keeps the array no larger than the highest number of
  // calls pending at once.
  if (!freeInvokeSlots_.empty()) {
    i = freeInvokeSlots_.back();
    freeInvokeSlots_.pop_back();
  } else {
    i = static_cast<std::uint32_t>(invokeSlots_.size());
    invokeSlots_.emplace_back();
  }
  InvokeSlot& s = invokeSlots_[i];
  s.component = &c;
  s.life = c.life();
  s.op = op;
  s.used = true;
  s.prev = -1;
  // The calls of one component form a doubly linked list through slot indexes, with the head in
  // its life record and -1 as the end. Cancelling then visits that component's calls alone.
  std::int32_t& head = c.life()->invokeHead;
  s.next = head;
  if (head >= 0) invokeSlots_[static_cast<size_t>(head)].prev = static_cast<std::int32_t>(i);
  head = static_cast<std::int32_t>(i);
  ++pendingInvokeCount_;
  // The sequence number separates calls scheduled before a firing round from those made during it.
  // The generation ties this queue entry to the slot's present use.
  invokeQueue_.push({time_ + std::max(0.0f, delay), nextInvokeSeq_++, i, s.generation});
}

void Engine::ReleaseInvokeSlot(std::uint32_t i) {
  InvokeSlot& s = invokeSlots_[i];
  // No predecessor means this slot is the head, so the life record must be corrected; that has to
  // happen before the record is let go below.
  if (s.prev >= 0) {
    invokeSlots_[static_cast<size_t>(s.prev)].next = s.next;
  } else {
    s.life->invokeHead = s.next;
  }
  if (s.next >= 0) invokeSlots_[static_cast<size_t>(s.next)].prev = s.prev;
  s.used = false;
  // Queue entries are not searched for and removed. An entry stamped 4 no longer matches a slot
  // now at 5, and FireInvokes skips it.
  ++s.generation;
  s.component = nullptr;
  s.life.reset();
  s.op = nullptr;
  s.prev = s.next = -1;
  freeInvokeSlots_.push_back(i);
  --pendingInvokeCount_;
}

// An empty name matches each pending call of the component.
void Engine::CancelInvoke(Component& c, const std::string& name) {
  for (std::int32_t i = c.life()->invokeHead; i >= 0;) {
    const InvokeSlot& s = invokeSlots_[static_cast<size_t>(i)];
    // Read before the release, which resets the slot's links to -1.
    std::int32_t next = s.next;
    if (name.empty() || s.op->name == name) ReleaseInvokeSlot(static_cast<std::uint32_t>(i));
    i = next;
  }
}

bool Engine::IsInvoking(const Component& c, const std::string& name) const {
  for (std::int32_t i = c.life()->invokeHead; i >= 0;) {
    const InvokeSlot& s = invokeSlots_[static_cast<size_t>(i)];
    if (name.empty() || s.op->name == name) return true;
    i = s.next;
  }
  return false;
}

void Engine::FireInvokes() {
  // Calls scheduled while firing wait for the next frame, so an operation
  // that re-schedules itself with no delay cannot stall the frame.
  const std::uint64_t limit = nextInvokeSeq_;
  while (!invokeQueue_.empty()) {
    InvokeKey key = invokeQueue_.top();
    // The small tolerance lets a call fire when rounding leaves the clock a hair short of its
    // time.
    if (key.time > time_ + 1e-9 || key.seq >= limit) break;
    invokeQueue_.pop();
    const InvokeSlot& s = invokeSlots_[key.slot];
    if (!s.used || s.generation != key.generation) continue;  // cancelled
    Component* c = s.component;
    const OpInfo* op = s.op;
    const bool alive = s.life->alive;
    // The slot is released before the call, with its contents already copied out. The operation
    // may then reschedule itself, which can reuse this slot or grow the array, and IsInvoking no
    // longer counts the call being made.
    ReleaseInvokeSlot(key.slot);
    if (!alive) continue;
    SafeCall(*c, op->name.c_str(), [&] { op->call(*c, OpArg{}); });
  }
}

// ---------------------------------------------------------------- routines

RoutineHandle Engine::StartRoutine(Component& c, Routine routine) {
  // The engine takes over the coroutine frame here and must destroy it from now on, as the
  // inactive case below does. An empty routine, or one that is refused, yields 0.
  Routine::Handle h = routine.release();
  if (!h) return 0;
  if (!c.object_->activeInHierarchy_ || c.destroyed_) {
    Log::Error(c.className() + " on '" + c.gameObject().name() +
               "': a routine cannot start while its object is inactive");
    h.destroy();
    return 0;
  }
  RoutineHandle id = nextRoutineId_++;
  routines_.push_back({id, &c, h, false});
  // The routine runs up to its first wait before the caller gets the id.
  ResumeOne(routines_.back());
  return id;
}

bool Engine::ResumeOne(RunningRoutine& r) {
  // `r` may move when the routine starts another; work on copies.
  RoutineHandle id = r.id;
  Routine::Handle h = r.handle;
  Component* owner = r.owner;
  // Remembered because a routine may start another, which is resumed inside this call; the outer
  // id is put back afterwards.
  RoutineHandle outer = runningRoutine_;
  runningRoutine_ = id;
  // Reset so that an old wait cannot linger; with no new wait set, the routine is ready in the
  // next pass.
  h.promise().wait = Routine::promise_type::Wait::None;
  h.resume();
  runningRoutine_ = outer;
  if (!h.done()) return false;
  // The stored exception is rethrown to tell a missing reference from other errors in the log.
  if (h.promise().error) {
    try {
      std::rethrow_exception(h.promise().error);
    } catch (const MissingReference& e) {
      ReportError(owner, "routine", e.what(), true);
    } catch (const std::exception& e) {
      ReportError(owner, "routine", e.what(), false);
    }
  }
  // Found by id, as the array may have moved. The entry is just marked, and its frame is destroyed
  // by a later sweep.
  for (auto& rr : routines_)
    if (rr.id == id) rr.killed = true;
  return true;
}

void Engine::ResumeRoutines() {
  using Wait = Routine::promise_type::Wait;
  // Routines started during the pass are appended and also visited, but each runs again just if
  // its own wait is already over.
  for (size_t i = 0; i < routines_.size(); ++i) {
    if (routines_[i].killed) continue;
    auto& p = routines_[i].handle.promise();
    bool ready = false;
    switch (p.wait) {
      case Wait::None: ready = true; break;
      // A routine that waits with frame 10 recorded becomes ready in frame 11.
      case Wait::Frame: ready = frame_ > p.frame; break;
      case Wait::Seconds: ready = time_ + 1e-9 >= p.until; break;
      // A failed load or an absent one also counts as finished, so the routine is not left waiting
      // for good.
      case Wait::Load: ready = !p.load || p.load->isDone || p.load->failed; break;
    }
    if (!ready) continue;
    // ResumeOne gets a copy, since the array may grow and move while the routine runs.
    RunningRoutine copy = routines_[i];
    ResumeOne(copy);
  }
  // Frames are not destroyed while a routine is on the call stack, because it may be the one that
  // was stopped.
  if (iterating_ == 0 && runningRoutine_ == 0) {
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](RunningRoutine& r) {
                                     if (!r.killed) return false;
                                     r.handle.destroy();
                                     return true;
                                   }),
                    routines_.end());
  }
}

void Engine::StopRoutine(Component& c, RoutineHandle h) {
  // Both the id and the owner must match. Marking instead of destroying lets a routine stop itself
  // while it is running.
  for (auto& r : routines_)
    if (r.id == h && r.owner == &c) r.killed = true;
}

void Engine::StopRoutines(Component& c) { EndRoutinesOf(c); }

void Engine::EndRoutinesOf(Component& c) {
  for (auto& r : routines_)
    if (r.owner == &c) r.killed = true;
}

// ---------------------------------------------------------------- calls by name

void Engine::ReportError(const Component* c, const char* call, const char* what, bool missingRef) {
  // With no component the message is attributed to the engine. A result reads like "Door on 'Gate'
  // Update: error: ..." with the exception text at the end.
  std::string who = c ? c->className() + " on '" + c->gameObject().name() + "'" : std::string("engine");
  Log::Error(who + " " + call + ": " + (missingRef ? "missing reference: " : "error: ") + what);
}

bool Engine::CallOperation(Component& c, const std::string& name, const OpArg& arg) {
  const OpInfo* op = c.classInfo().FindOp(name);
  if (!op) {
    Log::Error(c.className() + " on '" + c.gameObject().name() + "' has no operation \"" + name + "\"");
    return false;
  }
  bool fits = true;
  switch (op->arg) {
    case ArgType::None: break;
    case ArgType::Int: fits = std::holds_alternative<int>(arg); break;
    // An int is accepted where a float is expected; the other kinds must match exactly.
    case ArgType::Float: fits = std::holds_alternative<float>(arg) || std::holds_alternative<int>(arg); break;
    case ArgType::Bool: fits = std::holds_alternative<bool>(arg); break;
    case ArgType::String: fits = std::holds_alternative<std::string>(arg); break;
    case ArgType::Object: fits = std::holds_alternative<Object*>(arg); break;
  }
  if (!fits) {
    Log::Error(c.className() + "." + name + ": argument of the wrong type");
    return false;
  }
  // True is returned for a known operation with a fitting argument; both other cases log an error
  // and return false.
  SafeCall(c, name.c_str(), [&] { op->call(c, arg); });
  return true;
}

int Engine::SendMessage(GameObject& object, const std::string& name, const OpArg& arg) {
  int n = 0;
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    // Components that are not live are passed over, and the operation is looked up first so that
    // those without it cause no error in the log.
    if (!c.live_ || !c.classInfo().FindOp(name)) continue;
    if (CallOperation(c, name, arg)) ++n;
  }
  return n;
}

// ---------------------------------------------------------------- frame

void Engine::SetTimeScale(float scale) { timeScale_ = std::max(0.0f, scale); }

// Actions wait until Step has done its removals. One added by a running action is kept for the
// next frame.
void Engine::AtEndOfFrame(std::function<void()> action) { endOfFrame_.push_back(std::move(action)); }

template <class F>
void Engine::ForEachModule(F&& fn) {
  // A module installed by a hook joins from the next hook on; the copy is on
  // the stack, so a frame allocates nothing here.
  constexpr size_t kMax = 32;
  EngineModule* mods[kMax];
  const size_t n = orderedModules_.size();
  // Beyond 32 modules the copy goes to the heap instead of the stack array.
  if (n > kMax) {
    auto copy = orderedModules_;
    for (EngineModule* m : copy) fn(*m);
    return;
  }
  std::copy(orderedModules_.begin(), orderedModules_.end(), mods);
  for (size_t i = 0; i < n; ++i) fn(*mods[i]);
}

void Engine::RunModules(void (EngineModule::*hook)()) {
  ForEachModule([&](EngineModule& m) { (m.*hook)(); });
}

// Advances the clocks and then runs the stages in order. RunStarts is repeated ahead of the
// physics and per-frame stages, so components made by an earlier stage get Start before their
// first per-frame call.
void Engine::Step(double realDeltaSeconds) {
  // With several engines alive, hooks must reach the one now stepping.
  g_current = this;
  events_.Clear();
  ++frame_;
  // A long stall is cut to the maximum: with a limit of 0.1, half a second counts as 0.1. Negative
  // times count as zero.
  float realDt = static_cast<float>(std::clamp(realDeltaSeconds, 0.0, static_cast<double>(maximumDeltaTime)));
  unscaledDeltaTime_ = realDt;
  unscaledTime_ += realDt;
  // A scale of 0 freezes time_ and adds no physics time, while Update still runs with a delta of
  // 0.
  deltaTime_ = realDt * timeScale_;
  time_ += deltaTime_;
  // Moves a fifth of the way to the new value each frame: from 0.010 towards 0.020 gives 0.012.
  // The first frame has no past value and takes its own.
  smoothDeltaTime_ = frame_ == 1 ? deltaTime_ : smoothDeltaTime_ + (deltaTime_ - smoothDeltaTime_) * 0.2f;

  // 1. input
  RunModules(&EngineModule::BeginFrame);
  RunStarts();

  // 2. physics steps
  accumulator_ += deltaTime_;
  // Runs as many fixed steps as the saved time covers. With a step of 0.02, a delta of 0.05 gives
  // two steps and carries 0.01 over. The tolerance allows a step when rounding leaves the sum just
  // short.
  while (accumulator_ + 1e-7 >= fixedDeltaTime) {
    accumulator_ -= fixedDeltaTime;
    fixedTime_ += fixedDeltaTime;
    inFixedStep_ = true;
    RunStarts();
    ForEachList(fixedList_, fixedSpans_, "FixedUpdate");
    ForEachModule([](EngineModule& m) { m.PhysicsStep(fixedDeltaTime); });
    inFixedStep_ = false;
  }
  // The tolerance can leave a tiny negative remainder, for example 0.01999995 less 0.02, which
  // would otherwise carry over.
  if (accumulator_ < 0) accumulator_ = 0;

  // 3. per-frame calls
  RunStarts();
  ForEachList(updateList_, updateSpans_, "Update");

  // 4. delayed calls, then routines
  FireInvokes();
  ResumeRoutines();

  // 5. animation
  ForEachModule([&](EngineModule& m) { m.AnimationUpdate(deltaTime_); });

  // 6. after-all-per-frame calls
  ForEachList(lateList_, lateSpans_, "LateUpdate");

  // 7. particles and audio
  ForEachModule([&](EngineModule& m) { m.LateSystems(deltaTime_); });

  // 8. drawing
  RunModules(&EngineModule::Render);

  // 9. end of frame: removals, then scene switches
  RunModules(&EngineModule::EndFrame);
  // Runs before the actions, so they find the frame's removed objects already gone.
  ProcessDestroys();
  auto actions = std::move(endOfFrame_);
  endOfFrame_.clear();
  // Each action has its own handler, so one that throws a standard exception does not stop the
  // rest.
  for (auto& a : actions) {
    try {
      a();
    } catch (const std::exception& e) {
      Log::Error(std::string("end of frame action failed: ") + e.what());
    }
  }
  // Handles removals that the actions asked for, without leaving them to the next frame.
  ProcessDestroys();
}

}  // namespace eng
