// Input scripts: parsed and checked whole at load (every verb checks its own
// arguments, including verbs other layers register), then replayed by a
// module that runs just before the input snapshot, on unscaled time counted
// from the moment the script was attached.
#include "platform/input/InputScript.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>

#include "platform/core/Application.h"
#include "platform/core/DataFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/InputBindings.h"
#include "platform/input/InputModule.h"
#include "platform/input/InputState.h"
#include "platform/render/Screen.h"
#include "platform/store/Store.h"

namespace eng {
namespace {

// A verb's check runs at load, for each line that uses it; run happens later, when the step is
// due. A null run is allowed: Fire skips such a verb, apart from frametime, which it handles
// itself. A null check accepts whatever arguments are given.
struct Verb {
  InputScript::Check check;
  InputScript::Run run;
};

// The whole text must be consumed, so "1.5x" fails although strtod reads 1.5 from it. Empty text,
// "inf" and "nan" fail too. On failure, out may still have been written.
bool ParseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out);
}

// An empty string means the argument count fits, the convention all the check helpers here share.
// The usage text names the expected form in the error.
std::string Arity(const std::vector<std::string>& a, size_t n, const char* usage) {
  return a.size() == n ? "" : std::string("expected ") + usage;
}

std::string NumberArg(const std::string& s, const char* what) {
  double v;
  return ParseNumber(s, v) ? "" : std::string(what) + " must be a number, got \"" + s + "\"";
}

// For run functions, whose arguments the verb's check has already accepted, which is why the
// result of ParseNumber is ignored.
float Num(const std::string& s) {
  double v = 0;
  ParseNumber(s, v);
  return static_cast<float>(v);
}

std::string UpDown(const std::string& s) {
  return s == "down" || s == "up" ? "" : "expected down or up, got \"" + s + "\"";
}

// Base 10 only, bounds inclusive. "1.0" fails because strtoll stops at the dot.
bool ParseWhole(const std::string& s, long long lo, long long hi, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtoll reports overflow only through errno and never clears it, so an old error would
  // otherwise reject a good number.
  errno = 0;
  out = std::strtoll(s.c_str(), &end, 10);
  return errno == 0 && end == s.c_str() + s.size() && out >= lo && out <= hi;
}

std::string WholeArg(const std::string& s, long long lo, long long hi, const char* what) {
  long long v;
  return ParseWhole(s, lo, hi, v) ? ""
                                  : std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " +
                                        std::to_string(hi) + ", got \"" + s + "\"";
}

// Takes the full range because the check has already enforced the verb's own limits.
long long Whole(const std::string& s) {
  long long v = 0;
  ParseWhole(s, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), v);
  return v;
}

// Checks the arguments from index from to the end and reports the first bad one; touch passes 2 to
// skip its ID and phase.
std::string Numbers(const std::vector<std::string>& a, size_t from, const char* usage) {
  for (size_t i = from; i < a.size(); ++i)
    if (std::string e = NumberArg(a[i], "every coordinate"); !e.empty()) return std::string(usage) + ": " + e;
  return "";
}

// Null for an unknown name. The check of "pad" refuses those, so its run function can use the
// result without testing it.
const detail::PadField* FindPadField(const std::string& name) {
  for (const detail::PadField& f : detail::PadFields())
    if (name == f.name) return &f;
  return nullptr;
}

// Any word but "began" and "moved" gives Ended; the check of "touch" lets only the three known
// words through.
Touch::Phase PhaseOf(const std::string& s) {
  return s == "began" ? Touch::Phase::Began : s == "moved" ? Touch::Phase::Moved : Touch::Phase::Ended;
}

// Verbs the script itself carries out (frame length, where the run starts):
// they have no run function in the table.
bool IsSetupVerb(const std::string& verb) {
  // ScriptReader refuses these at any time but 0. "screen" and "frametime" are left out because
  // they may also change in the middle of a run.
  return verb == "seed" || verb == "store" || verb == "storeclear" || verb == "scene";
}

// Releases queued by "tap", run at the start of the next frame.
std::vector<std::string>& PendingTaps() {
  // One list for the whole process, shared by all scripts. Fire empties it, and finished() waits
  // until it is empty.
  static std::vector<std::string> taps;
  return taps;
}

// Canvas units (1280x720 reference, top-left) to Screen pixels (bottom-left),
// with the interface's scale: sqrt(sx * sy), the canvas filling the window.
Vector2 CanvasToScreen(float x, float y) {
  // In a 2560x1440 window both ratios are 2, so scale is 2 and canvas (100, 50) becomes (200, 1440
  // - 100) = (200, 1340). The subtraction flips y from top-left to bottom-left.
  float sx = static_cast<float>(Screen::width()) / 1280.0f;
  float sy = static_cast<float>(Screen::height()) / 720.0f;
  float scale = std::sqrt(sx * sy);
  return {x * scale, static_cast<float>(Screen::height()) - y * scale};
}

// Built on first use, then extended by AddVerb. Steps and comparisons refer to entries by address,
// so an entry must not be erased while a loaded script uses it.
std::map<std::string, Verb>& Verbs() {
  static std::map<std::string, Verb> verbs = [] {
    std::map<std::string, Verb> v;
    v["press"] = {[](const auto& a) { return Arity(a, 1, "press NAME"); },
                  [](const auto& a) { InputBindings::Hold(a[0], true); }};
    v["release"] = {[](const auto& a) { return Arity(a, 1, "release NAME"); },
                    [](const auto& a) { InputBindings::Hold(a[0], false); }};
    v["tap"] = {[](const auto& a) { return Arity(a, 1, "tap NAME"); },
                [](const auto& a) {
                  // The press takes effect in this frame and the release waits for the next Fire,
                  // so one input snapshot in between sees the name held.
                  InputBindings::Hold(a[0], true);
                  PendingTaps().push_back(a[0]);
                }};
    v["axis"] = {[](const auto& a) {
                   // The count is checked before a[1] is read; the other checks keep the same
                   // order.
                   std::string e = Arity(a, 2, "axis NAME VALUE");
                   return e.empty() ? NumberArg(a[1], "VALUE") : e;
                 },
                 [](const auto& a) { InputBindings::SetAxis(a[0], Num(a[1])); }};
    v["key"] = {[](const auto& a) -> std::string {
                  if (a.size() != 2) return "expected key KEYNAME down|up";
                  if (KeyCodeFromName(a[0]) == KeyCode::None) return "unknown key \"" + a[0] + "\"";
                  return UpDown(a[1]);
                },
                [](const auto& a) { Input::SimulateKey(KeyCodeFromName(a[0]), a[1] == "down"); }};
    v["mouse"] = {[](const auto& a) {
                    std::string e = Arity(a, 2, "mouse X Y");
                    if (e.empty()) e = NumberArg(a[0], "X");
                    if (e.empty()) e = NumberArg(a[1], "Y");
                    return e;
                  },
                  [](const auto& a) { Input::SimulateMouseMove(CanvasToScreen(Num(a[0]), Num(a[1]))); }};
    v["button"] = {[](const auto& a) -> std::string {
                     if (a.size() != 2) return "expected button N down|up";
                     // Only these one-character strings pass, so the run function can turn the
                     // digit into a number by subtracting '0'.
                     if (a[0] != "0" && a[0] != "1" && a[0] != "2") return "button must be 0, 1 or 2, got \"" + a[0] + "\"";
                     return UpDown(a[1]);
                   },
                   [](const auto& a) { Input::SimulateMouseButton(a[0][0] - '0', a[1] == "down"); }};
    v["scroll"] = {[](const auto& a) {
                     std::string e = Arity(a, 1, "scroll V");
                     return e.empty() ? NumberArg(a[0], "V") : e;
                   },
                   [](const auto& a) { Input::SimulateScroll(Num(a[0])); }};
    // Engine pointer axes held at a value ("Mouse X" 0.5) until set to 0.
    v["engineaxis"] = {[](const auto& a) {
                         std::string e = Arity(a, 2, "engineaxis NAME VALUE");
                         return e.empty() ? NumberArg(a[1], "VALUE") : e;
                       },
                       [](const auto& a) { Input::SimulateAxis(a[0], Num(a[1])); }};
    v["quit"] = {[](const auto& a) { return Arity(a, 0, "quit with no arguments"); },
                 [](const auto&) { Application::Quit(); }};
    v["pointer"] = {[](const auto& a) {
                      std::string e = Arity(a, 4, "pointer X Y DX DY");
                      return e.empty() ? Numbers(a, 0, "pointer") : e;
                    },
                    [](const auto& a) {
                      auto& s = detail::InputState();
                      s.pointer = {Num(a[0]), Num(a[1])};
                      // Motion is added up while the position is overwritten: two pointer lines in
                      // one frame leave the last position and the sum of both movements.
                      s.pendingDelta = s.pendingDelta + Vector2{Num(a[2]), Num(a[3])};
                    }};
    v["touch"] = {[](const auto& a) -> std::string {
                    if (a.size() != 6) return "expected touch ID began|moved|ended X Y DX DY";
                    if (std::string e = WholeArg(a[0], 0, 63, "ID"); !e.empty()) return e;
                    if (a[1] != "began" && a[1] != "moved" && a[1] != "ended")
                      return "expected began, moved or ended, got \"" + a[1] + "\"";
                    return Numbers(a, 2, "touch");
                  },
                  [](const auto& a) {
                    // Keyed by the finger id itself: a recorded finger replays as itself.
                    const auto id = Whole(a[0]);
                    // Creates the touch when this finger is new, otherwise updates it. Unlike the
                    // pointer's, its movement is replaced and not added up.
                    Touch& t = detail::InputState().touches[id];
                    t.fingerId = static_cast<int>(id);
                    t.position = {Num(a[2]), Num(a[3])};
                    t.deltaPosition = {Num(a[4]), Num(a[5])};
                    t.phase = PhaseOf(a[1]);
                  }};
    v["pad"] = {[](const auto& a) -> std::string {
                  if (a.size() != 2) return "expected pad FIELD VALUE";
                  if (!FindPadField(a[0])) return "unknown game controller field \"" + a[0] + "\"";
                  return NumberArg(a[1], "VALUE");
                },
                [](const auto& a) {
                  auto& s = detail::InputState();
                  const detail::PadField* f = FindPadField(a[0]);
                  // A field has either an axis or a button member pointer, and a null axis marks a
                  // button. Axis values are clamped, so 1.5 becomes 1; for a button, any value
                  // other than 0 means pressed.
                  if (f->axis) s.scriptPad.*(f->axis) = std::clamp(Num(a[1]), -1.0f, 1.0f);
                  else s.scriptPad.*(f->button) = Num(a[1]) != 0;
                  s.scriptPadSet = true;
                }};
    v["screen"] = {[](const auto& a) -> std::string {
                     if (a.size() != 2) return "expected screen W H";
                     std::string e = WholeArg(a[0], 1, 16384, "W");
                     return e.empty() ? WholeArg(a[1], 1, 16384, "H") : e;
                   },
                   [](const auto& a) {
                     // In a windowed run the line is still checked but has no effect. At time 0 it
                     // is run by ApplySetup and, once the script is attached, by Fire as well.
                     if (Application::isHeadless()) Screen::SetSize(static_cast<int>(Whole(a[0])), static_cast<int>(Whole(a[1])));
                   }};
    v["frametime"] = {[](const auto& a) -> std::string {
                        if (a.size() != 1) return "expected frametime SECONDS";
                        double d;
                        // 0 must be refused because frameTime() returns 0 to say that no frame
                        // length has been set.
                        if (!ParseNumber(a[0], d) || d <= 0 || d > 1) return "SECONDS must be above 0 and at most 1";
                        return "";
                      },
                      nullptr};
    // The upper limit is the largest 32-bit unsigned value, so the cast to uint32_t where the seed
    // is used loses nothing.
    v["seed"] = {[](const auto& a) { return a.size() == 1 ? WholeArg(a[0], 0, 4294967295LL, "N") : "expected seed N"; },
                 nullptr};
    v["storeclear"] = {[](const auto& a) { return Arity(a, 0, "storeclear with no arguments"); }, nullptr};
    v["store"] = {[](const auto& a) -> std::string {
                    // A quoted "" is a real, empty word, so the count alone would let an empty key
                    // through.
                    if (a.size() != 2 || a[0].empty()) return "expected store KEY VALUE";
                    return WholeArg(a[1], std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max(), "VALUE");
                  },
                  nullptr};
    // An empty name is refused because startScene() uses "" to mean that the script names no
    // scene.
    v["scene"] = {[](const auto& a) { return a.size() == 1 && !a[0].empty() ? "" : "expected scene NAME"; }, nullptr};
    return v;
  }();
  return verbs;
}

// A script can be millions of lines (a recorded run), so a step is a few
// words and its arguments live packed in one buffer, NUL after each.
struct Step {
  double time;
  const Verb* verb;  // map nodes stay put, and AddVerb replaces in place
  std::uint32_t args;  // offset into the argument buffer
  std::uint32_t argc;
};

// The line limit Load gives to ReadLine, and also the headroom Line keeps in the argument buffer
// so that offsets still fit in 32 bits.
constexpr size_t kMaxLineBytes = 4096;

// For the arguments Mouse X and 0.5 the buffer holds "Mouse X", NUL, "0.5", NUL: the first NUL is
// found at offset 7, the second word starts at 8 and ends at 11. An empty argument is just its NUL
// and comes back as "".
std::vector<std::string> Unpack(const std::string& packed, const Step& s) {
  std::vector<std::string> args;
  size_t at = s.args;
  for (std::uint32_t i = 0; i < s.argc; ++i) {
    size_t end = packed.find('\0', at);
    args.emplace_back(packed, at, end - at);
    at = end + 1;
  }
  return args;
}

// Checks one line after another and keeps what they ask for.
struct ScriptReader {
  std::string name;
  // The number of the line being read, counted from 1, for error messages.
  int number = 0;
  std::vector<Step> steps;
  std::string packed;
  std::string error;

  // Returns false so that a caller can report and give up in one statement. The message may quote
  // script text, so it goes through Printable.
  bool Fail(const std::string& why) {
    error = Printable(name + ":" + std::to_string(number) + ": " + why);
    return false;
  }

  bool Line(std::string line) {
    // Counted before anything can return, so blank and comment lines keep the numbers in step with
    // the file.
    ++number;
    // NUL ends each argument in the packed buffer, so one inside an argument would make Unpack cut
    // it in two.
    if (line.find('\0') != std::string::npos) return Fail("NUL byte in the line");
    std::vector<std::string> words;
    if (!InputScript::SplitLine(std::move(line), words)) return Fail("unbalanced quote");
    if (words.empty()) return true;
    double t;
    if (!ParseNumber(words[0], t) || t < 0) return Fail("expected a time in seconds (0 or more), got \"" + words[0] + "\"");
    if (words.size() < 2) return Fail("missing verb after the time");
    // Verbs are looked up at load, so other layers must call AddVerb before a script that uses
    // their verbs is loaded.
    auto it = Verbs().find(words[1]);
    if (it == Verbs().end()) return Fail("unknown verb \"" + words[1] + "\"");
    std::vector<std::string> args(words.begin() + 2, words.end());
    if (std::string why = it->second.check ? it->second.check(args) : ""; !why.empty())
      return Fail(words[1] + ": " + why);
    if (IsSetupVerb(words[1]) && t != 0) return Fail(words[1] + ": only at time 0 (it says where the run starts)");
    if (packed.size() > UINT32_MAX - kMaxLineBytes) return Fail("input script too large");
    // The offset is the buffer's size before this step's arguments are appended, which is where
    // the first of them will start.
    steps.push_back({t, &it->second, static_cast<std::uint32_t>(packed.size()), static_cast<std::uint32_t>(args.size())});
    for (const std::string& a : args) {
      packed += a;
      packed += '\0';
    }
    return true;
  }
};

}  // namespace

struct InputScript::Impl {
  std::vector<Step> steps;
  std::string packed;
  // Index of the first step not yet fired. It only moves forward until another script is loaded.
  size_t next = 0;
  double start = 0;  // unscaled engine time when attached: frame k after it is at k * dt
  // Not owned; null while the script is not attached.
  Engine* engine = nullptr;
  double frameTime = 0;

  // The steps of one verb, in order.
  template <class F>
  void Each(const char* verb, F f) const {
    // Verbs are compared by the address of their table entry, which needs no string comparison per
    // step. at() throws for a name not in the table, so pass only built-in verbs.
    const Verb* v = &Verbs().at(verb);
    for (const Step& st : steps)
      if (st.verb == v) f(st, Unpack(packed, st));
  }

  // Called once per frame with the engine's unscaled time. Releases left by last frame's taps come
  // first, then every step now due, in order.
  void Fire(double now) {
    // Taken out of the shared list before any step runs, so a tap fired below queues its release
    // for the next frame. Releasing first also means that a name tapped in two frames running ends
    // up held in the second.
    auto taps = std::move(PendingTaps());
    PendingTaps().clear();
    for (const auto& name : taps) InputBindings::Hold(name, false);
    double t = now - start;
    // The slack absorbs rounding in the summed frame times: ten frames of 0.1 add up to just under
    // 1, and without it a step at 1 would fire a frame late. A long frame fires all the steps it
    // has passed.
    while (next < steps.size() && steps[next].time <= t + 1e-6) {
      const Step& s = steps[next++];
      // Parsed as a double, since Num would round the frame length to float. Setup verbs have no
      // run function and fall through both branches, having been handled before the run.
      if (s.verb == &Verbs().at("frametime")) frameTime = std::strtod(Unpack(packed, s)[0].c_str(), nullptr);
      else if (s.verb->run) s.verb->run(Unpack(packed, s));
    }
  }
};

namespace {

void TakeSteps(InputScript::Impl& impl, ScriptReader& reader) {
  // The sort must be stable: lines with equal times keep their file order, so a storeclear at time
  // 0 still comes before the store lines written after it. Each step carries its offset, so the
  // packed buffer needs no reordering.
  std::stable_sort(reader.steps.begin(), reader.steps.end(), [](const Step& a, const Step& b) { return a.time < b.time; });
  impl.steps = std::move(reader.steps);
  impl.packed = std::move(reader.packed);
  impl.steps.shrink_to_fit();  // a long script's growth slack is as big as a tenth of it
  impl.packed.shrink_to_fit();
  // The new script starts from its first step. The start time and the engine are left alone, so a
  // script that is already attached stays attached.
  impl.next = 0;
  impl.frameTime = 0;
}

class ScriptModule : public EngineModule {
 public:
  using EngineModule::EngineModule;
  // Ordered ahead of the input module so that what the steps feed is there when the snapshot is
  // taken.
  int order() const override { return InputModule::kOrder - 100; }
  void BeginFrame() override {
    if (script) script->Fire(engine().unscaledTime());
  }
  // Not owned. Detach sets it to null, after which the module stays installed but does nothing.
  InputScript::Impl* script = nullptr;
};

}  // namespace

InputScript::InputScript() : impl_(std::make_unique<Impl>()) {}

// Without this the engine's module would keep a pointer to the freed Impl.
InputScript::~InputScript() { Detach(); }

// Quotes switch splitting off and on and are dropped, even within a word: a"b c"d becomes the
// single word ab cd. There is no escape for a quote. An unclosed quote is not reported here;
// SplitLine does that.
std::vector<std::string> InputScript::Split(const std::string& line) {
  std::vector<std::string> words;
  std::string cur;
  bool inQuotes = false, have = false;
  for (char c : line) {
    if (c == '"') {
      inQuotes = !inQuotes;
      // Marks a word as begun even if nothing follows, so that "" yields an empty word.
      have = true;
    } else if (!inQuotes && std::isspace(static_cast<unsigned char>(c))) {
      if (have) words.push_back(cur);
      cur.clear();
      have = false;
    } else {
      cur += c;
      have = true;
    }
  }
  if (have) words.push_back(cur);
  return words;
}

bool InputScript::SplitLine(std::string line, std::vector<std::string>& words) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A '#' outside quotes starts a comment.
  bool q = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') q = !q;
    else if (line[i] == '#' && !q) {
      // Cut before the quotes are counted, so an odd quote inside a comment does not fail the
      // line.
      line.resize(i);
      break;
    }
  }
  words.clear();
  if (std::count(line.begin(), line.end(), '"') % 2 != 0) return false;
  words = Split(line);
  return true;
}

// The current script is replaced only after the last line has passed; on failure it stays as it
// was.
bool InputScript::Load(const std::string& path, std::string& error) {
  DataFile file;
  std::string why;
  // A missing file only swaps in its own reason, then falls through to share the message of a
  // refused one.
  switch (file.Open(path, why)) {
    case DataFileState::Ok: break;
    case DataFileState::Missing: why = "no such file"; [[fallthrough]];
    case DataFileState::Refused: error = Printable(path + ": cannot open input script: " + why); return false;
  }
  // Line by line: memory follows the steps kept, never the file's shape.
  ScriptReader reader;
  reader.name = path;
  std::string line;
  while (file.ReadLine(line, kMaxLineBytes, why)) {
    if (!reader.Line(std::move(line))) {
      error = reader.error;
      return false;
    }
  }
  // ReadLine returns false both at the end of the file and on an error; a reason in why tells the
  // two apart.
  if (!why.empty()) {
    ++reader.number;
    reader.Fail(why);
    error = reader.error;
    return false;
  }
  TakeSteps(*impl_, reader);
  error.clear();
  return true;
}

bool InputScript::LoadText(const std::string& text, const std::string& name, std::string& error) {
  ScriptReader reader;
  reader.name = name;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    // The last line may lack a newline. A newline at the very end adds no empty line, because
    // start then equals the text's size and the loop stops.
    if (end == std::string::npos) end = text.size();
    if (!reader.Line(text.substr(start, end - start))) {
      error = reader.error;
      return false;
    }
    start = end + 1;
  }
  TakeSteps(*impl_, reader);
  error.clear();
  return true;
}

// Meant to run before the first scene. Lines are applied in file order; without a current store
// the store lines are skipped.
void InputScript::ApplySetup(Engine& engine) {
  Store* store = Store::Current();
  for (const Step& st : impl_->steps) {
    // Steps are sorted by time, so the first later one ends the setup.
    if (st.time != 0) break;
    std::vector<std::string> a = Unpack(impl_->packed, st);
    if (st.verb == &Verbs().at("seed")) engine.Seed(static_cast<std::uint32_t>(Whole(a[0])));
    else if (st.verb == &Verbs().at("storeclear") && store) store->DeleteAll();
    else if (st.verb == &Verbs().at("store") && store) store->SetInt(a[0], static_cast<int>(Whole(a[1])));
    else if (st.verb == &Verbs().at("screen")) st.verb->run(a);
  }
}

std::string InputScript::startScene() const {
  std::string scene;
  impl_->Each("scene", [&](const Step&, const std::vector<std::string>& a) { scene = a[0]; });
  return scene;
}

// Optional because 0 is a valid seed and could not stand for "not set".
std::optional<std::uint32_t> InputScript::seed() const {
  std::optional<std::uint32_t> seed;
  impl_->Each("seed", [&](const Step&, const std::vector<std::string>& a) {
    if (!seed) seed = static_cast<std::uint32_t>(Whole(a[0]));
  });
  return seed;
}

bool InputScript::setsStore() const {
  bool sets = false;
  impl_->Each("store", [&](const Step&, const std::vector<std::string>&) { sets = true; });
  impl_->Each("storeclear", [&](const Step&, const std::vector<std::string>&) { sets = true; });
  return sets;
}

double InputScript::frameTime() const { return impl_->frameTime; }

void InputScript::Attach(Engine& engine) {
  // Lets go of an earlier engine first, so that its module does not go on firing this script.
  Detach();
  impl_->engine = &engine;
  // Script time 0 is this moment, so steps at 0 fire in the next frame to begin.
  impl_->start = engine.unscaledTime();
  // Requested before the script module because installing the input module resets the shared input
  // state, which would wipe out anything the steps had already fed.
  engine.Module<InputModule>();
  // A module holds one script, so attaching a second one to the same engine takes the place of the
  // first.
  engine.Module<ScriptModule>().script = impl_.get();
}

// May be called at any time, attached or not. The module's pointer is cleared only if it still
// refers to this script, so a script attached later is not cut off.
void InputScript::Detach() {
  if (!impl_->engine) return;
  // The engine may already be gone (a script outliving its engine); only
  // touch it while it is the running one or still reachable as current.
  if (Engine::Current() == impl_->engine)
    if (auto* m = impl_->engine->FindModule<ScriptModule>(); m && m->script == impl_.get()) m->script = nullptr;
  impl_->engine = nullptr;
}

// A tap as the last step needs one more frame for its release, so having fired every step is not
// enough. An empty script is finished at once, unless a tap is still pending.
bool InputScript::finished() const { return impl_->next >= impl_->steps.size() && PendingTaps().empty(); }

size_t InputScript::stepCount() const { return impl_->steps.size(); }

// Assigning to an existing name keeps its map node, so scripts already loaded call the new
// functions from then on, though their arguments were accepted by the old check.
void InputScript::AddVerb(const std::string& verb, Check check, Run run) {
  Verbs()[verb] = {std::move(check), std::move(run)};
}

bool InputScript::HasVerb(const std::string& verb) { return Verbs().count(verb) != 0; }

}  // namespace eng
