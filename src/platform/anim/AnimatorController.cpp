// Loading of controllers from JSON. Clips inside a controller may be named
// (files under assets/anim/) or written inline, so a small controller fits in
// a scene file and the shared character controllers stay in one file each.
#include "platform/anim/AnimatorController.h"

#include "platform/anim/AnimAssetFiles.h"
#include "platform/core/Reflection.h"
#include "platform/scene/JsonTree.h"

namespace eng {

namespace {

// Turns JSON text into a checked state machine, and registers that loader with the asset registry
// during static initialisation. FromJson walks the root object key by key, passes clips to
// ReadClip and transitions to ReadTransition, and fills one controller. States may be named before
// they are defined, so the default state and the transition destinations are looked up only once
// the whole document is read. The first failure leaves a message in `error` and returns null, so a
// half-filled controller never reaches the caller.
const bool kRegistered [[maybe_unused]] = [] {
  // The cast to void drops the type but shares ownership, so the controller is still destroyed as
  // its real type; a null result stays null.
  AssetRegistry::AddKind(AnimatorController::kAssetKind, [](const std::string& text, std::string& error) {
    return std::static_pointer_cast<void>(AnimatorController::Load(text, error));
  });
  return true;
}();

float Float(const JsonValue& v) { return static_cast<float>(v.get_double()); }

// The string member `key` of `obj`, or `fallback` when there is none; false
// when the member is there but not a string.
bool StringOr(const JsonValue& obj, const char* key, const char* fallback, std::string& out) {
  const JsonValue v = obj.find(key);
  if (!v.valid()) {
    out = fallback;
    return true;
  }
  // `out` is left untouched here; the caller writes the message, since it knows which place to
  // name.
  if (!v.is_string()) return false;
  out = v.str();
  return true;
}

// Turns the value back into text so that a clip name and an inline clip take the same path through
// AnimationClip::Load. `where` is put in front of the loader's own message, giving "animator
// controller: state Run: clip: ...".
bool ReadClip(const JsonValue& v, AnimationClipPtr& out, const std::string& where, std::string& error) {
  out = AnimationClip::Load(v.dump(), error);
  if (!out) error = where + ": " + error;
  return out != nullptr;
}

// Overwrites the struct defaults key by key, so a missing duration stays 0.25. After a false
// return `out` may be partly filled and must be dropped, as the callers do.
bool ReadTransition(const JsonValue& t, AnimatorTransition& out, const std::string& where, std::string& error) {
  if (!t.is_object()) {
    error = where + ": expected an object";
    return false;
  }
  // Each branch tests the type along with the key, so "duration": "1" falls to the last else and
  // is reported instead of being ignored.
  for (const JsonValue v : t) {
    const std::string k(v.key());
    if (k == "to" && v.is_string()) {
      out.destination = v.str();
    } else if (k == "duration" && v.is_number()) {
      // A negative blend time becomes 0: -0.5 gives 0, 0.1 stays 0.1.
      out.duration = std::max(0.0f, Float(v));
    } else if (k == "exitTime" && v.is_number()) {
      // exitTime defaults to 1, so its value cannot show whether the key was given; the flag does.
      out.hasExitTime = true;
      out.exitTime = Float(v);
    } else if (k == "conditions" && v.is_array()) {
      for (const JsonValue c : v) {
        AnimatorCondition cond;
        if (!c.is_object() || !c.find("param").is_string()) {
          error = where + ": condition needs \"param\": " + c.dump();
          return false;
        }
        cond.parameter = c.find("param").str();
        std::string mode;
        // With no mode the condition is a plain test, so {"param": "Jump"} means If on Jump.
        if (!StringOr(c, "mode", "if", mode)) {
          error = where + ": condition mode must be a string";
          return false;
        }
        if (mode == "if") cond.mode = AnimatorConditionMode::If;
        else if (mode == "ifnot") cond.mode = AnimatorConditionMode::IfNot;
        else if (mode == "greater") cond.mode = AnimatorConditionMode::Greater;
        else if (mode == "less") cond.mode = AnimatorConditionMode::Less;
        else {
          error = where + ": unknown condition mode \"" + mode + "\"";
          return false;
        }
        // Without a threshold the comparison value stays 0.
        if (const JsonValue th = c.find("threshold"); th.valid()) {
          if (!th.is_number()) {
            error = where + ": threshold must be a number";
            return false;
          }
          cond.threshold = Float(th);
        }
        out.conditions.push_back(cond);
      }
    } else {
      error = where + ": unknown or mistyped key \"" + k + "\"";
      return false;
    }
  }
  // Catches an empty "to" as well as a missing one.
  if (out.destination.empty()) {
    error = where + ": needs \"to\"";
    return false;
  }
  // Something has to trigger the transition: {"to": "Idle"} fails, while adding "exitTime": 0.9 is
  // enough. An empty conditions list counts as none.
  if (out.conditions.empty() && !out.hasExitTime) {
    error = where + ": needs conditions or an exitTime";
    return false;
  }
  return true;
}

}  // namespace

// The pointer goes into `states`, so it is valid only until that vector changes.
const AnimatorState* AnimatorController::FindState(const std::string& stateName) const {
  const int i = StateIndex(stateName);
  return i >= 0 ? &states[static_cast<size_t>(i)] : nullptr;
}

// Scans in order with an exact comparison; if two states share a name, the first one wins.
int AnimatorController::StateIndex(const std::string& stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

const AnimatorParameter* AnimatorController::FindParameter(const std::string& paramName) const {
  for (const auto& p : parameters)
    if (p.name == paramName) return &p;
  return nullptr;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const std::string& text, std::string& error) {
  JsonTree tree;
  std::string parseError;
  // Malformed text and valid JSON with another root, such as [], end in the same message.
  if (!tree.Parse(text, parseError) || !tree.root().is_object()) {
    error = "animator controller: not a JSON object";
    return nullptr;
  }
  auto ctl = std::make_shared<AnimatorController>();
  for (const JsonValue v : tree.root()) {
    const std::string k(v.key());
    if (k == "name" && v.is_string()) {
      ctl->name = v.str();
    } else if (k == "defaultState" && v.is_string()) {
      ctl->defaultState = v.str();
    } else if (k == "parameters" && v.is_array()) {
      for (const JsonValue p : v) {
        if (!p.is_object() || !p.find("name").is_string()) {
          error = "animator controller: parameter needs a name: " + p.dump();
          return nullptr;
        }
        AnimatorParameter param;
        param.name = p.find("name").str();
        std::string type;
        if (!StringOr(p, "type", "float", type)) {
          error = "animator controller: parameter " + param.name + ": type must be a string";
          return nullptr;
        }
        if (type == "float") param.type = AnimatorParameterType::Float;
        else if (type == "bool") param.type = AnimatorParameterType::Bool;
        else if (type == "trigger") param.type = AnimatorParameterType::Trigger;
        else {
          error = "animator controller: parameter " + param.name + ": unknown type \"" + type + "\"";
          return nullptr;
        }
        if (const JsonValue d = p.find("default"); d.valid()) {
          // The JSON type picks the field: true goes to defaultBool, 0.5 to defaultFloat. With no
          // default they keep false and 0.
          if (d.is_boolean()) param.defaultBool = d.get_bool();
          else if (d.is_number()) param.defaultFloat = Float(d);
          else {
            error = "animator controller: parameter " + param.name + ": default must be a number or bool";
            return nullptr;
          }
        }
        ctl->parameters.push_back(param);
      }
    } else if (k == "states" && v.is_array()) {
      for (const JsonValue s : v) {
        AnimatorState state;
        if (!s.is_object() || !s.find("name").is_string()) {
          // A state can contain whole inline clips, so the message quotes only its first 80
          // characters.
          error = "animator controller: state needs a name: " + s.dump().substr(0, 80);
          return nullptr;
        }
        // The name is read before the other keys so that errors can cite it wherever it stands in
        // the object; the loop below then skips it.
        state.name = s.find("name").str();
        const std::string where = "animator controller: state " + state.name;
        for (const JsonValue sv : s) {
          const std::string sk(sv.key());
          if (sk == "name") continue;
          if (sk == "clip") {
            if (!ReadClip(sv, state.clip, where + ": clip", error)) return nullptr;
          } else if (sk == "speed" && sv.is_number()) {
            state.speed = Float(sv);
          } else if (sk == "blend" && sv.is_object()) {
            // An axis left out becomes an empty name; only a value that is not a string fails.
            if (!StringOr(sv, "x", "", state.blendX) || !StringOr(sv, "y", "", state.blendY)) {
              error = where + ": blend \"x\" and \"y\" must be parameter names";
              return nullptr;
            }
            const JsonValue clips = sv.find("clips");
            // A non-empty `blend` is what marks a blend state, so an empty list could not be told
            // from no blend at all.
            if (!clips.is_array() || clips.size() == 0) {
              error = where + ": blend needs a non-empty \"clips\" list";
              return nullptr;
            }
            for (const JsonValue c : clips) {
              BlendChild child;
              if (!c.is_object() || !c.contains("clip")) {
                error = where + ": blend entry needs \"clip\"";
                return nullptr;
              }
              if (!ReadClip(c.find("clip"), child.clip, where + ": blend clip", error)) return nullptr;
              // An entry without "pos" keeps the default position; one with it needs exactly two
              // numbers, so [0, 1] gives x 0 and y 1.
              if (const JsonValue pos = c.find("pos"); pos.valid()) {
                if (!pos.is_array() || pos.size() != 2 || !pos[0].is_number() || !pos[1].is_number()) {
                  error = where + ": blend \"pos\" must be [x, y]";
                  return nullptr;
                }
                child.position = Vector2(Float(pos[0]), Float(pos[1]));
              }
              state.blend.push_back(std::move(child));
            }
          } else if (sk == "transitions" && sv.is_array()) {
            for (const JsonValue t : sv) {
              AnimatorTransition tr;
              if (!ReadTransition(t, tr, where + ": transition", error)) return nullptr;
              state.transitions.push_back(std::move(tr));
            }
          } else {
            error = where + ": unknown or mistyped key \"" + sk + "\"";
            return nullptr;
          }
        }
        // Either one is enough, and a state with both is accepted.
        if (!state.clip && state.blend.empty()) {
          error = where + ": needs \"clip\" or \"blend\"";
          return nullptr;
        }
        ctl->states.push_back(std::move(state));
      }
    } else if (k == "anyState" && v.is_array()) {
      for (const JsonValue t : v) {
        AnimatorTransition tr;
        if (!ReadTransition(t, tr, "animator controller: anyState transition", error)) return nullptr;
        ctl->anyStateTransitions.push_back(std::move(tr));
      }
    } else {
      error = "animator controller: unknown or mistyped key \"" + k + "\"";
      return nullptr;
    }
  }
  if (ctl->states.empty()) {
    error = "animator controller " + ctl->name + ": has no states";
    return nullptr;
  }
  // Checked after the loop because "defaultState" may come before "states" in the text. An empty
  // name passes, standing for the first state.
  if (!ctl->defaultState.empty() && !ctl->FindState(ctl->defaultState)) {
    error = "animator controller " + ctl->name + ": default state \"" + ctl->defaultState + "\" does not exist";
    return nullptr;
  }
  // Both loops below share this check. It needs the full state list: Idle, listed first, may lead
  // to Run, listed second.
  auto checkDest = [&](const AnimatorTransition& t) {
    if (ctl->FindState(t.destination)) return true;
    error = "animator controller " + ctl->name + ": transition to unknown state \"" + t.destination + "\"";
    return false;
  };
  for (const auto& s : ctl->states)
    for (const auto& t : s.transitions)
      if (!checkDest(t)) return nullptr;
  for (const auto& t : ctl->anyStateTransitions)
    if (!checkDest(t)) return nullptr;
  return ctl;
}

// The registered loader comes through here too, so assets requested from the registry and direct
// calls use the same cached path.
std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& nameOrJson, std::string& error) {
  return anim_detail::LoadCached<AnimatorController>(nameOrJson, error);
}

}  // namespace eng
