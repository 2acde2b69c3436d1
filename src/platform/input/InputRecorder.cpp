// The recorder is a module that runs right after the input snapshot. It
// writes only what changed since the frame before (a key going down or up,
// the pointer moving, a finger's phase, a controller field), every number
// with enough digits to read back as the same float, and each frame's length
// one frame ahead, in the frame before, so the runner knows it in time to
// step with it. The file is flushed every frame: a run that ends without
// warning still leaves a script that replays as far as it went.
#include "platform/input/InputRecorder.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/Engine.h"
#include "platform/input/InputModule.h"
#include "platform/input/InputState.h"
#include "platform/render/Screen.h"
#include "platform/store/Store.h"

namespace eng {

namespace {

const char* PhaseName(Touch::Phase p) {
  switch (p) {
    case Touch::Phase::Began: return "began";
    case Touch::Phase::Moved: return "moved";
    default: return "ended";
  }
}

bool Quotable(const std::string& s) { return s.find_first_of("\"\r\n") == std::string::npos; }

}  // namespace

struct InputRecorder::Impl {
  std::FILE* file = nullptr;
  Engine* engine = nullptr;
  double start = 0;
  double lastTime = 0;  // of the last frame recorded
  long frames = 0;
  float lastFrameTime = -1;
  std::array<bool, detail::kKeyCount> keys{};
  Vector2 pointer;
  detail::PadState pad;
  int screenW = 0, screenH = 0;

  void Line(double t, const std::string& what) {
    std::fprintf(file, "%.9f %s\n", t, what.c_str());
  }
  static std::string Num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
    return b;
  }

  void Record() {
    if (!file) return;
    const auto& s = detail::InputState();
    const double t = engine->unscaledTime() - start;
    // This frame's length, said in the frame before, where the runner reads it.
    const float dt = engine->unscaledDeltaTime();
    if (frames > 0 && dt != lastFrameTime) {
      Line(lastTime, "frametime " + Num(dt));
      lastFrameTime = dt;
    }
    if (Screen::width() != screenW || Screen::height() != screenH) {
      screenW = Screen::width();
      screenH = Screen::height();
      Line(t, "screen " + std::to_string(screenW) + " " + std::to_string(screenH));
    }
    for (int k = 1; k < detail::kKeyCount; ++k) {
      if (s.cur[static_cast<size_t>(k)] == keys[static_cast<size_t>(k)]) continue;
      keys[static_cast<size_t>(k)] = s.cur[static_cast<size_t>(k)];
      Line(t, std::string("key ") + KeyCodeName(static_cast<KeyCode>(k)) + (keys[static_cast<size_t>(k)] ? " down" : " up"));
    }
    if (s.pointer.x != pointer.x || s.pointer.y != pointer.y || s.frameDelta.x != 0 || s.frameDelta.y != 0) {
      pointer = s.pointer;
      Line(t, "pointer " + Num(s.pointer.x) + " " + Num(s.pointer.y) + " " + Num(s.frameDelta.x) + " " + Num(s.frameDelta.y));
    }
    if (s.frameScroll != 0) Line(t, "scroll " + Num(s.frameScroll));
    for (const Touch& touch : s.frameTouches) {
      if (touch.phase == Touch::Phase::Stationary) continue;
      Line(t, "touch " + std::to_string(touch.fingerId) + " " + PhaseName(touch.phase) + " " + Num(touch.position.x) +
                  " " + Num(touch.position.y) + " " + Num(touch.deltaPosition.x) + " " + Num(touch.deltaPosition.y));
    }
    for (const detail::PadField& f : detail::PadFields()) {
      if (f.axis && s.pad.*(f.axis) != pad.*(f.axis)) Line(t, std::string("pad ") + f.name + " " + Num(s.pad.*(f.axis)));
      if (f.button && s.pad.*(f.button) != pad.*(f.button))
        Line(t, std::string("pad ") + f.name + (s.pad.*(f.button) ? " 1" : " 0"));
    }
    pad = s.pad;
    lastTime = t;
    ++frames;
    std::fflush(file);
  }
};

namespace {

class RecorderModule : public EngineModule {
 public:
  using EngineModule::EngineModule;
  int order() const override { return InputModule::kOrder + 1; }
  void BeginFrame() override {
    if (recorder) recorder->Record();
  }
  InputRecorder::Impl* recorder = nullptr;
};

}  // namespace

InputRecorder::InputRecorder() : impl_(std::make_unique<Impl>()) {}

InputRecorder::~InputRecorder() { Finish(); }

bool InputRecorder::Open(const std::string& path, std::string& error) {
  Finish();
  impl_->file = std::fopen(path.c_str(), "w");
  if (!impl_->file) {
    error = path + ": cannot write the recording: " + std::strerror(errno);
    return false;
  }
  return true;
}

void InputRecorder::Attach(Engine& engine, const Start& startAt) {
  Impl& r = *impl_;
  if (!r.file) return;
  engine.Module<InputModule>();  // the input state starts fresh before it is read
  r.engine = &engine;
  r.start = engine.unscaledTime();
  const auto& s = detail::InputState();
  r.keys = s.cur;
  r.pointer = s.pointer;
  r.pad = s.pad;
  r.screenW = Screen::width();
  r.screenH = Screen::height();
  std::fprintf(r.file,
               "# A run recorded with --record. Replay: game --input-script THIS-FILE [--headless] [--trace FILE];\n"
               "# it starts where the run did (seed, store, screen, scene) and steps each frame as long as it was.\n");
  r.Line(0, "seed " + std::to_string(startAt.seed));
  if (!startAt.scene.empty() && Quotable(startAt.scene)) r.Line(0, "scene \"" + startAt.scene + "\"");
  r.Line(0, "screen " + std::to_string(r.screenW) + " " + std::to_string(r.screenH));
  if (Store* store = Store::Current()) {
    r.Line(0, "storeclear");
    for (const auto& [key, value] : store->Snapshot()) {
      if (Quotable(key)) r.Line(0, "store \"" + key + "\" " + std::to_string(value));
      else std::fprintf(r.file, "# a stored key that a script cannot name was left out\n");
    }
  }
  std::fflush(r.file);
  engine.Module<RecorderModule>().recorder = &r;
}

void InputRecorder::Finish() {
  Impl& r = *impl_;
  if (!r.file) return;
  if (r.frames > 0) r.Line(r.lastTime, "quit");
  std::fclose(r.file);
  r.file = nullptr;
  if (r.engine && Engine::Current() == r.engine)
    if (auto* m = r.engine->FindModule<RecorderModule>(); m && m->recorder == &r) m->recorder = nullptr;
  r.engine = nullptr;
}

}  // namespace eng
