// Registration of the scene tests' component classes and of their asset
// kind, whose loader refuses the name "bad" so a test can see the error.
#include "SceneTestComponents.h"

namespace scenetest {

// Binds JSON field names to the members of the three component classes and adds the asset kind
// that the asset fields of SceneTestAll use. The Reflect methods only describe fields; the
// ENG_COMPONENT lines at the end register the classes themselves. The awakes counter is shared by
// every SceneTestTarget and nothing here resets it, so a test has to compare against a known
// starting value.
int SceneTestTarget::awakes = 0;

void SceneTestTarget::Reflect(eng::ClassBuilder<SceneTestTarget>& b) { b.Field("value", &SceneTestTarget::value); }

void SceneTestAll::Reflect(eng::ClassBuilder<SceneTestAll>& b) {
  b.Field("b", &SceneTestAll::b).Field("i", &SceneTestAll::i).Field("f", &SceneTestAll::f).Field("s", &SceneTestAll::s);
  b.Field("v2", &SceneTestAll::v2).Field("v3", &SceneTestAll::v3).Field("q", &SceneTestAll::q);
  b.Field("c3", &SceneTestAll::c3).Field("c4", &SceneTestAll::c4);
  b.Field("ints", &SceneTestAll::ints).Field("floats", &SceneTestAll::floats).Field("strs", &SceneTestAll::strs);
  b.Field("v2s", &SceneTestAll::v2s).Field("v3s", &SceneTestAll::v3s).Field("colors", &SceneTestAll::colors);
  b.Field("quats", &SceneTestAll::quats);
  b.Field("asset", &SceneTestAll::asset).Field("assets", &SceneTestAll::assets);
  // The callback returns an error text, or an empty string for success. Only the first character
  // is looked at: {"a":1} is stored verbatim, while [1] is refused and leaves custom as it was.
  b.CustomField("custom", &SceneTestAll::custom, [](SceneTestAll& c, const std::string& json) -> std::string {
    if (json.empty() || json[0] != '{') return "expected an object";
    c.custom = json;
    return "";
  });
  b.Field("self", &SceneTestAll::self).Field("target", &SceneTestAll::target);
  b.Field("targets", &SceneTestAll::targets).Field("objs", &SceneTestAll::objs).Field("tr", &SceneTestAll::tr);
}

void SceneTestRefs::Reflect(eng::ClassBuilder<SceneTestRefs>& b) {
  b.Field("absolute", &SceneTestRefs::absolute).Field("down", &SceneTestRefs::down).Field("up", &SceneTestRefs::up);
  b.Field("sibling", &SceneTestRefs::sibling).Field("byId", &SceneTestRefs::byId).Field("tmpl", &SceneTestRefs::tmpl);
  b.Field("tmplChild", &SceneTestRefs::tmplChild).Field("picked", &SceneTestRefs::picked);
  b.Field("convert", &SceneTestRefs::convert).Field("transformPick", &SceneTestRefs::transformPick);
  b.Field("list", &SceneTestRefs::list);
}

namespace {
// Initialising this constant runs the lambda, so the kind is added during static initialisation
// without any call from a test. The bool has no other use.
const bool kAssetKind [[maybe_unused]] = [] {
  eng::AssetRegistry::AddKind(Asset::kAssetKind, [](const std::string& json, std::string& error) -> std::shared_ptr<void> {
    // The loader gets raw JSON, so the name arrives with its quotes and they are part of the
    // comparison.
    if (json == "\"bad\"") {
      error = "no such asset";
      return nullptr;
    }
    auto a = std::make_shared<Asset>();
    a->json = json;
    return a;
  });
  return true;
}();
}  // namespace

ENG_COMPONENT(SceneTestTarget, 0);
ENG_COMPONENT(SceneTestAll, 0);
ENG_COMPONENT(SceneTestRefs, 0);

}  // namespace scenetest
