// Loading of controllers from JSON. Clips inside a controller may be named
// (files under assets/anim/) or written inline, so a small controller fits in
// a scene file and the shared character controllers stay in one file each.
#include "platform/anim/AnimatorController.h"

#include <nlohmann/json.hpp>

#include "platform/anim/AnimAssetFiles.h"
#include "platform/core/Reflection.h"

namespace eng {

using nlohmann::json;

namespace {

const bool kRegistered [[maybe_unused]] = [] {
  AssetRegistry::AddKind(AnimatorController::kAssetKind, [](const std::string& text, std::string& error) {
    return std::static_pointer_cast<void>(AnimatorController::Load(text, error));
  });
  return true;
}();

bool ReadClip(const json& v, AnimationClipPtr& out, const std::string& where, std::string& error) {
  out = AnimationClip::Load(v.dump(), error);
  if (!out) error = where + ": " + error;
  return out != nullptr;
}

bool ReadTransition(const json& t, AnimatorTransition& out, const std::string& where, std::string& error) {
  if (!t.is_object()) {
    error = where + ": expected an object";
    return false;
  }
  for (auto it = t.begin(); it != t.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    if (k == "to" && v.is_string()) {
      out.destination = v.get<std::string>();
    } else if (k == "duration" && v.is_number()) {
      out.duration = std::max(0.0f, v.get<float>());
    } else if (k == "exitTime" && v.is_number()) {
      out.hasExitTime = true;
      out.exitTime = v.get<float>();
    } else if (k == "conditions" && v.is_array()) {
      for (const json& c : v) {
        AnimatorCondition cond;
        if (!c.is_object() || !c.contains("param") || !c["param"].is_string()) {
          error = where + ": condition needs \"param\": " + c.dump();
          return false;
        }
        cond.parameter = c["param"].get<std::string>();
        const std::string mode = c.value("mode", std::string("if"));
        if (mode == "if") cond.mode = AnimatorConditionMode::If;
        else if (mode == "ifnot") cond.mode = AnimatorConditionMode::IfNot;
        else if (mode == "greater") cond.mode = AnimatorConditionMode::Greater;
        else if (mode == "less") cond.mode = AnimatorConditionMode::Less;
        else {
          error = where + ": unknown condition mode \"" + mode + "\"";
          return false;
        }
        if (c.contains("threshold")) {
          if (!c["threshold"].is_number()) {
            error = where + ": threshold must be a number";
            return false;
          }
          cond.threshold = c["threshold"].get<float>();
        }
        out.conditions.push_back(cond);
      }
    } else {
      error = where + ": unknown or mistyped key \"" + k + "\"";
      return false;
    }
  }
  if (out.destination.empty()) {
    error = where + ": needs \"to\"";
    return false;
  }
  if (out.conditions.empty() && !out.hasExitTime) {
    error = where + ": needs conditions or an exitTime";
    return false;
  }
  return true;
}

}  // namespace

const AnimatorState* AnimatorController::FindState(const std::string& stateName) const {
  const int i = StateIndex(stateName);
  return i >= 0 ? &states[static_cast<size_t>(i)] : nullptr;
}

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
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "animator controller: not a JSON object";
    return nullptr;
  }
  auto ctl = std::make_shared<AnimatorController>();
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    if (k == "name" && v.is_string()) {
      ctl->name = v.get<std::string>();
    } else if (k == "defaultState" && v.is_string()) {
      ctl->defaultState = v.get<std::string>();
    } else if (k == "parameters" && v.is_array()) {
      for (const json& p : v) {
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) {
          error = "animator controller: parameter needs a name: " + p.dump();
          return nullptr;
        }
        AnimatorParameter param;
        param.name = p["name"].get<std::string>();
        const std::string type = p.value("type", std::string("float"));
        if (type == "float") param.type = AnimatorParameterType::Float;
        else if (type == "bool") param.type = AnimatorParameterType::Bool;
        else if (type == "trigger") param.type = AnimatorParameterType::Trigger;
        else {
          error = "animator controller: parameter " + param.name + ": unknown type \"" + type + "\"";
          return nullptr;
        }
        if (p.contains("default")) {
          const json& d = p["default"];
          if (d.is_boolean()) param.defaultBool = d.get<bool>();
          else if (d.is_number()) param.defaultFloat = d.get<float>();
          else {
            error = "animator controller: parameter " + param.name + ": default must be a number or bool";
            return nullptr;
          }
        }
        ctl->parameters.push_back(param);
      }
    } else if (k == "states" && v.is_array()) {
      for (const json& s : v) {
        AnimatorState state;
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
          error = "animator controller: state needs a name: " + s.dump().substr(0, 80);
          return nullptr;
        }
        state.name = s["name"].get<std::string>();
        const std::string where = "animator controller: state " + state.name;
        for (auto f = s.begin(); f != s.end(); ++f) {
          const std::string& sk = f.key();
          const json& sv = f.value();
          if (sk == "name") continue;
          if (sk == "clip") {
            if (!ReadClip(sv, state.clip, where + ": clip", error)) return nullptr;
          } else if (sk == "speed" && sv.is_number()) {
            state.speed = sv.get<float>();
          } else if (sk == "blend" && sv.is_object()) {
            state.blendX = sv.value("x", std::string());
            state.blendY = sv.value("y", std::string());
            if (!sv.contains("clips") || !sv["clips"].is_array() || sv["clips"].empty()) {
              error = where + ": blend needs a non-empty \"clips\" list";
              return nullptr;
            }
            for (const json& c : sv["clips"]) {
              BlendChild child;
              if (!c.is_object() || !c.contains("clip")) {
                error = where + ": blend entry needs \"clip\"";
                return nullptr;
              }
              if (!ReadClip(c["clip"], child.clip, where + ": blend clip", error)) return nullptr;
              if (c.contains("pos")) {
                const json& pos = c["pos"];
                if (!pos.is_array() || pos.size() != 2 || !pos[0].is_number() || !pos[1].is_number()) {
                  error = where + ": blend \"pos\" must be [x, y]";
                  return nullptr;
                }
                child.position = Vector2(pos[0].get<float>(), pos[1].get<float>());
              }
              state.blend.push_back(std::move(child));
            }
          } else if (sk == "transitions" && sv.is_array()) {
            for (const json& t : sv) {
              AnimatorTransition tr;
              if (!ReadTransition(t, tr, where + ": transition", error)) return nullptr;
              state.transitions.push_back(std::move(tr));
            }
          } else {
            error = where + ": unknown or mistyped key \"" + sk + "\"";
            return nullptr;
          }
        }
        if (!state.clip && state.blend.empty()) {
          error = where + ": needs \"clip\" or \"blend\"";
          return nullptr;
        }
        ctl->states.push_back(std::move(state));
      }
    } else if (k == "anyState" && v.is_array()) {
      for (const json& t : v) {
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
  if (!ctl->defaultState.empty() && !ctl->FindState(ctl->defaultState)) {
    error = "animator controller " + ctl->name + ": default state \"" + ctl->defaultState + "\" does not exist";
    return nullptr;
  }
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

std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& nameOrJson, std::string& error) {
  return anim_detail::LoadCached<AnimatorController>(nameOrJson, error);
}

}  // namespace eng
