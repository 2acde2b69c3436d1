// The engine: owns the scene objects, runs the frame in its fixed order
// (input, physics steps, per-frame calls, delayed calls and routines,
// animation, after-all-per-frame calls, particles and audio, drawing, end of
// frame), keeps game time, and hosts the subsystems as modules. One engine is
// current at a time; the static facades (Time, Input, Physics...) use it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/AsyncOperation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"

namespace eng {

class Engine;

// A subsystem plugged into the frame. Each hook runs once per frame (physics
// once per fixed step) in ascending `order` among modules.
class EngineModule {
 public:
  explicit EngineModule(Engine& engine) : engine_(engine) {}
  virtual ~EngineModule() = default;
  virtual int order() const { return 0; }
  virtual void BeginFrame() {}                    // 1: input
  virtual void PhysicsStep(float /*dt*/) {}       // 2: world step and contacts
  virtual void AnimationUpdate(float /*dt*/) {}   // 5
  virtual void LateSystems(float /*dt*/) {}       // 7: particles, audio
  virtual void Render() {}                        // 8: world, then interface
  virtual void EndFrame() {}                      // 9: before removals
  virtual void OnSceneUnloaded() {}
  Engine& engine() const { return engine_; }

 private:
  Engine& engine_;
};

// Numbers that order everything the trace reports within a frame (object
// changes here, store writes, log lines, host calls in the trace writer).
std::uint64_t NextTraceSequence();

// Names of objects that changed state in the current frame, for the trace.
struct FrameEvents {
  struct Entry {
    std::uint64_t seq;
    const char* kind;  // "activated", "deactivated", "spawned", "removed"
    std::string name;
  };
  std::vector<std::string> activated, deactivated, spawned, removed;
  std::vector<Entry> ordered;  // the same changes, in the order they happened
  void Add(const char* kind, const std::string& name) {
    std::string k = kind;
    (k == "activated" ? activated : k == "deactivated" ? deactivated : k == "spawned" ? spawned : removed).push_back(name);
    ordered.push_back({NextTraceSequence(), kind, name});
  }
  void Clear() { activated.clear(); deactivated.clear(); spawned.clear(); removed.clear(); ordered.clear(); }
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The running engine; null when there is none.
  static Engine* Current();
  static Engine& Get();

  // --- objects ---
  GameObject& CreateObject(const std::string& name, Transform* parent = nullptr);
  // A prototype kept out of the world (scene-file templates).
  GameObject& CreateTemplate(const std::string& name);
  GameObject* FindTemplate(const std::string& name) const;
  // Deep copy of an object or template with its children and components;
  // references inside the original are remapped into the copy. The copy is
  // a root unless a parent is given, and wakes at once.
  Ref<GameObject> Instantiate(const GameObject& original, Transform* parent = nullptr);
  Ref<GameObject> Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                              Transform* parent = nullptr);
  // Removes at the end of the frame in which `delay` seconds of game time
  // have run out.
  void Destroy(Object& target, float delay = 0.0f);
  void DontDestroyOnLoad(GameObject& object);
  // Removes an object and its children at once (scene loading backs out a
  // refused scene with it); destroy hooks run only for components that woke.
  void DestroyImmediate(GameObject& object);
  const std::vector<GameObject*>& roots() const { return roots_; }
  // Calls fn for every world object in hierarchy order (templates excluded).
  void ForEachObject(const std::function<void(GameObject&)>& fn) const;
  // The same walk for the engine's own searches: a plain function and its
  // context, no std::function per object, and the walk ends as soon as
  // `visit` returns true.
  using ObjectVisit = bool (*)(GameObject& object, void* context);
  void VisitObjects(ObjectVisit visit, void* context) const;
  template <class T> Ref<T> FindObjectOfType(bool includeInactive = false) const;
  template <class T> std::vector<Ref<T>> FindObjectsOfType(bool includeInactive = false) const;
  // Object by absolute path of names ("Levels/Level1/Positions").
  GameObject* FindByPath(const std::string& path) const;
  size_t objectCount() const { return objects_.size(); }

  // Removes every object not marked to survive, at once (scene replacement).
  // `keep` lists roots and templates of a scene built in the current batch,
  // which replaces this one without being built twice.
  void UnloadScene(const std::vector<GameObject*>& keep = {});
  // Objects created between BeginBatch and EndBatch stay asleep (no awake,
  // enable or start) until EndBatch, so a scene is either built whole or
  // backed out with DestroyImmediate before any of its code ran.
  void BeginBatch();
  void EndBatch();

  // --- frame ---
  void Step(double realDeltaSeconds);
  std::uint64_t frameCount() const { return frame_; }
  // Runs at the end of the current frame, after removals (scene switches).
  void AtEndOfFrame(std::function<void()> action);

  // --- time ---
  double time() const { return inFixedStep_ ? fixedTime_ : time_; }
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  double unscaledTime() const { return unscaledTime_; }
  float smoothDeltaTime() const { return smoothDeltaTime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale);
  bool inFixedStep() const { return inFixedStep_; }
  static constexpr float fixedDeltaTime = 0.02f;
  static constexpr float maximumDeltaTime = 1.0f / 3.0f;

  // --- modules ---
  template <class M> M& Module();
  template <class M> M* FindModule() const;

  // --- delayed calls (see Component::Invoke) ---
  void ScheduleInvoke(Component& c, const std::string& name, float delay);
  void CancelInvoke(Component& c, const std::string& name);  // empty name: all
  bool IsInvoking(const Component& c, const std::string& name) const;
  size_t pendingInvokes() const { return pendingInvokeCount_; }

  // --- routines ---
  RoutineHandle StartRoutine(Component& c, Routine routine);
  void StopRoutine(Component& c, RoutineHandle h);
  void StopRoutines(Component& c);

  // Runs a component hook, logging (never propagating) a missing reference
  // or any other error, with the component and the call named.
  template <class F>
  void SafeCall(Component& c, const char* call, F&& fn);
  static void ReportError(const Component* c, const char* call, const char* what, bool missingRef);

  // Calls an operation registered by name on a component. False (and a log
  // line) when the class has no such operation or the argument type differs.
  bool CallOperation(Component& c, const std::string& name, const OpArg& arg = {});
  // Calls the operation on every live component of the object that has it.
  int SendMessage(GameObject& object, const std::string& name, const OpArg& arg = {});

  FrameEvents& events() { return events_; }
  std::mt19937& random() { return rng_; }
  void Seed(std::uint32_t seed) { rng_.seed(seed); }
  // The seed of a new engine's generator.
  static constexpr std::uint32_t kDefaultSeed = 12345;

  // Internal, used by GameObject/Component.
  void SetActive(GameObject& go, bool active);
  void SetEnabled(Component& c, bool enabled);
  Component& AttachComponent(GameObject& go, std::unique_ptr<Component> c, const ClassInfo& info);
  void Reparent(Transform& t, Transform* parent);

 private:
  // Pending delayed calls live in reusable slots; each component threads its
  // own through prev/next, so cancel and look-up walk only that component's
  // calls and firing needs no hashing. A slot's generation tells a queue
  // entry of a cancelled call from the slot's next use.
  struct InvokeSlot {
    Component* component = nullptr;
    detail::LifeRef life;
    const OpInfo* op = nullptr;
    std::uint32_t generation = 0;
    std::int32_t prev = -1, next = -1;
    bool used = false;
  };
  struct InvokeKey {
    double time;
    std::uint64_t seq;  // scheduling order: breaks ties, bounds one firing pass
    std::uint32_t slot, generation;
    bool operator>(const InvokeKey& o) const { return time != o.time ? time > o.time : seq > o.seq; }
  };
  struct RunningRoutine {
    RoutineHandle id;
    Component* owner;
    Routine::Handle handle;
    bool killed = false;
  };
  struct PendingDestroy {
    double time;
    Object* target;
    detail::LifeRef life;
  };

  GameObject& NewObject(const std::string& name, bool isTemplate, Transform* parent);
  void UpdateHierarchyActive(GameObject& go, bool parentActive);
  void RefreshLive(Component& c);
  void GoLive(Component& c);
  void GoDead(Component& c);
  void RunStarts();
  void RebuildLists();
  void FireInvokes();
  void ReleaseInvokeSlot(std::uint32_t slot);
  void ResumeRoutines();
  bool ResumeOne(RunningRoutine& r);
  void EndRoutinesOf(Component& c);
  void ProcessDestroys();
  void RemoveNow(GameObject& go);
  void RemoveComponentNow(Component& c);
  void Retire(GameObject& go);
  void FreeGraveyard();
  void RunModules(void (EngineModule::*hook)());
  template <class F> void ForEachModule(F&& fn);
  template <class M> M& AddModule();
  template <class M> static std::size_t ModuleSlot();
  static std::size_t NewModuleSlot();
  // A stretch of a call list whose components are all of one class; where
  // they lie at equal distances in memory (`stride`, 0 where not), the walk
  // goes from `first` on and does not read the list.
  struct HookSpan {
    ClassInfo::HookRun run;
    std::uint32_t begin, end;
    std::uintptr_t first;
    std::size_t stride;
  };
  void ForEachList(const std::vector<Component*>& list, const std::vector<HookSpan>& spans, const char* call);
  static void SpansOf(const std::vector<Component*>& list, ClassInfo::HookRun ClassInfo::*which,
                      std::vector<HookSpan>& out);
  GameObject& CopyTree(const GameObject& src, Transform* parent, std::unordered_map<const Object*, Object*>& map);

  // Every live object, each knowing its place (GameObject::ownedAt_): adding
  // and retiring one touches no table of pointers.
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<GameObject*> templates_;
  // Removed objects wait here until no engine loop can still be visiting them.
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  int iterating_ = 0;
  RoutineHandle runningRoutine_ = 0;

  std::vector<Component*> startQueue_;
  // Per-frame call lists in execution order, and their one-class stretches.
  std::vector<Component*> updateList_, fixedList_, lateList_;
  std::vector<HookSpan> updateSpans_, fixedSpans_, lateSpans_;
  std::vector<Component*> pendingLive_;
  bool listsDirty_ = false;

  std::priority_queue<InvokeKey, std::vector<InvokeKey>, std::greater<InvokeKey>> invokeQueue_;
  std::vector<InvokeSlot> invokeSlots_;
  std::vector<std::uint32_t> freeInvokeSlots_;
  size_t pendingInvokeCount_ = 0;
  std::uint64_t nextInvokeSeq_ = 1;

  std::vector<RunningRoutine> routines_;
  RoutineHandle nextRoutineId_ = 1;

  std::vector<PendingDestroy> destroys_;
  std::vector<std::pair<GameObject*, detail::LifeRef>> componentRemovals_;
  std::vector<std::function<void()>> endOfFrame_;

  std::vector<std::unique_ptr<EngineModule>> modules_;  // in the order they were made
  std::vector<EngineModule*> moduleSlots_;                // by ModuleSlot<M>(), null where none
  std::vector<EngineModule*> orderedModules_;

  std::uint64_t frame_ = 0;
  double time_ = 0, fixedTime_ = 0, unscaledTime_ = 0, accumulator_ = 0;
  float deltaTime_ = 0, unscaledDeltaTime_ = 0, smoothDeltaTime_ = 0;
  float timeScale_ = 1.0f;
  bool inFixedStep_ = false;
  int batchDepth_ = 0;
  std::vector<GameObject*> batchRoots_;

  FrameEvents events_;
  std::mt19937 rng_{kDefaultSeed};
  Engine* previous_ = nullptr;
};

// Shorthands for game code.
inline Ref<GameObject> Instantiate(const GameObject& original, Transform* parent = nullptr) {
  return Engine::Get().Instantiate(original, parent);
}
inline Ref<GameObject> Instantiate(const GameObject& original, const Vector3& p, const Quaternion& r,
                                   Transform* parent = nullptr) {
  return Engine::Get().Instantiate(original, p, r, parent);
}
inline void Destroy(Object& target, float delay = 0.0f) { Engine::Get().Destroy(target, delay); }
template <class T>
inline void Destroy(const Ref<T>& target, float delay = 0.0f) { Engine::Get().Destroy(target.Checked(), delay); }
inline void DontDestroyOnLoad(GameObject& object) { Engine::Get().DontDestroyOnLoad(object); }
template <class T> Ref<T> FindObjectOfType() { return Engine::Get().FindObjectOfType<T>(); }

}  // namespace eng

#include "platform/core/EngineImpl.h"
