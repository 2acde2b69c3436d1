// Scene files built into the engine: every kind of field, every form of
// reference, placements of templates, includes, and broken files refused
// whole with a message that names the file, the object and the field.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "SceneTestComponents.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneReadPool.h"

using namespace eng;
using namespace scenetest;

namespace {

// The tests share this fixture: Load brings a scene into the engine member, On reaches into the
// result by object path, and the checks compare addresses or values there. Tests that run a table
// of cases make a new Engine for each case instead, so that object counts start from zero. The
// assets folder, the log, the reader's thread count and the awake counter belong to the process
// rather than to an engine, so they have to be set again around a test.
class SceneLoaderTest : public ::testing::Test {
 protected:
  // The awake counter is a static that keeps counting across tests, so checks for an exact number
  // of awakes need it back at zero here.
  void SetUp() override {
    SetAssetsDir(std::string(GAME_SOURCE_DIR) + "/tests/data");
    Log::Clear();
    SceneTestTarget::awakes = 0;
  }
  // Several tests point the assets folder at a temporary folder of their own, delete that folder
  // and leave the setting alone; this call takes it away again for them.
  void TearDown() override { SetAssetsDir(""); }

  // A failed load is reported with EXPECT because the ASSERT macros return without a value and
  // cannot be used in a function that returns one. The test therefore goes on after a failed load,
  // and the next On call throws if its object is absent.
  SceneLoadResult Load(const std::string& file) {
    SceneLoadResult r = LoadSceneFile(engine, file);
    EXPECT_TRUE(r.ok) << r.error;
    return r;
  }
  // Finds the object by path, then its component of type T. It throws instead of returning null,
  // and gtest turns the exception into a failure that carries the path. The result refers to the
  // component inside the engine, so it must not be used once that object is destroyed.
  template <class T>
  T& On(const std::string& path) {
    GameObject* go = engine.FindByPath(path);
    if (!go) throw std::runtime_error("no object " + path);
    Ref<T> c = go->GetComponent<T>();
    if (!c) throw std::runtime_error("no component on " + path);
    return *c;
  }

  Engine engine;
};

// A rotation has two unit quaternions, q and -q, so a component-wise comparison could reject an
// equal rotation. The dot product of the two is 1 or -1 when they agree, and fabs accepts both. It
// is the cosine of half the angle between the rotations, so a tolerance of 1e-5 lets through a
// difference of about half a degree.
void ExpectNear(const Quaternion& a, const Quaternion& b) {
  EXPECT_NEAR(std::fabs(Quaternion::Dot(a, b)), 1.0f, 1e-5f);
}

TEST_F(SceneLoaderTest, EveryFieldKindReachesItsField) {
  Load("scenes/all_fields.json");
  GameObject* holder = engine.FindByPath("Holder");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->tag(), "Player");
  EXPECT_EQ(holder->layer(), 8);
  EXPECT_EQ(holder->transform().localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(holder->transform().localScale(), Vector3(2, 2, 2));
  ExpectNear(holder->transform().localRotation(), Quaternion::Euler(0, 90, 0));

  auto& a = On<SceneTestAll>("Holder");
  // The component is disabled, yet the checks after this one find its fields filled: being
  // disabled does not keep the loader from setting them.
  EXPECT_FALSE(a.enabled());
  EXPECT_TRUE(a.b);
  EXPECT_EQ(a.i, -7);
  EXPECT_FLOAT_EQ(a.f, 2.5f);
  EXPECT_EQ(a.s, "hello");
  EXPECT_EQ(a.v2, Vector2(1, 2));
  EXPECT_EQ(a.v3, Vector3(3, 4, 5));
  ExpectNear(a.q, Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(a.c3, Color(0.1f, 0.2f, 0.3f, 1.0f));
  EXPECT_EQ(a.c4, Color(0.1f, 0.2f, 0.3f, 0.4f));
  // The extra parentheses keep the preprocessor from taking the commas inside the braces as
  // separators between macro arguments.
  EXPECT_EQ(a.ints, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(a.floats, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_EQ(a.strs, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(a.v2s, (std::vector<Vector2>{{7, 8}}));
  EXPECT_EQ(a.v3s, (std::vector<Vector3>{{1, 0, 0}, {0, 1, 0}}));
  EXPECT_EQ(a.colors, (std::vector<Color>{{1, 0, 0, 1}, {0, 1, 0, 0.5f}}));
  // The size is asserted before the element is read, because an index past the end of a vector is
  // undefined behaviour and could end the whole run.
  ASSERT_EQ(a.quats.size(), 1u);
  ExpectNear(a.quats[0], Quaternion::Euler(0, 0, 90));
  // Assets reach their loader as JSON text.
  ASSERT_TRUE(a.asset);
  // The loader is handed JSON text and not the decoded string, so the quotes around stone are part
  // of what arrives.
  EXPECT_EQ(a.asset->json, "\"stone\"");
  ASSERT_EQ(a.assets.size(), 3u);
  EXPECT_EQ(a.assets[0]->json, "\"a1\"");
  EXPECT_EQ(a.assets[1]->json, "{\"inline\":2}");
  // An empty entry keeps its place in the list, which is why the size checked above is 3 and not
  // 2.
  EXPECT_FALSE(a.assets[2]);
  EXPECT_EQ(a.custom, "{\"x\":41}");

  // References are compared by address: an equal copy of the component would not pass. This holds
  // because On returns a reference to the component itself.
  EXPECT_EQ(a.self.get(), &a);
  EXPECT_EQ(a.target.get(), &On<SceneTestTarget>("Target"));
  ASSERT_EQ(a.targets.size(), 3u);
  EXPECT_EQ(a.targets[0].get(), &On<SceneTestTarget>("Target"));
  // The empty slot stands between two filled ones, so dropping it would move Second from index 2
  // to index 1 and fail the next check.
  EXPECT_FALSE(a.targets[1]);
  EXPECT_EQ(a.targets[2].get(), &On<SceneTestTarget>("Second"));
  ASSERT_EQ(a.objs.size(), 2u);
  EXPECT_EQ(a.objs[1].get(), engine.FindByPath("Target/Child"));
  EXPECT_EQ(a.tr.get(), &engine.FindByPath("Target/Child")->transform());

  // Built whole, then woken: the inactive object's component stays dormant.
  EXPECT_FALSE(engine.FindByPath("Target")->activeSelf());
  // Target and Second both carry a SceneTestTarget, but Target is inactive, so the count is 1. No
  // frame has been stepped yet, which shows that waking is part of the load. It also shows that
  // paths find inactive objects.
  EXPECT_EQ(SceneTestTarget::awakes, 1);
}

TEST_F(SceneLoaderTest, ReferencesByPathIdTemplateAndPick) {
  Load("scenes/refs.json");
  auto& r = On<SceneTestRefs>("Root/A");
  GameObject* b = engine.FindByPath("Root/B");
  // The template is fetched through FindTemplate so that the reference fields can be compared with
  // the prototype itself; a reference to a template must not yield a copy.
  GameObject* bullet = engine.FindTemplate("Bullet");
  ASSERT_NE(bullet, nullptr);
  EXPECT_EQ(r.absolute.get(), b);
  EXPECT_EQ(r.down.get(), engine.FindByPath("Root/A/Inner"));
  EXPECT_EQ(r.up.get(), engine.FindByPath("Root"));
  EXPECT_EQ(r.sibling.get(), b);
  EXPECT_EQ(r.byId.get(), b);
  EXPECT_EQ(r.tmpl.get(), bullet);
  // The expected child is reached through the template's own transform, so a reference into a
  // template has to end at the prototype's child.
  EXPECT_EQ(r.tmplChild.get(), &bullet->transform().GetChild(0).gameObject());
  EXPECT_EQ(r.picked.get(), b->GetComponent<SceneTestTarget>().get());
  EXPECT_EQ(r.transformPick.get(), &engine.FindByPath("Root/A/Inner")->transform());
  // A reference to an object fills a component field with its component.
  EXPECT_EQ(r.convert.get(), b->GetComponent<SceneTestTarget>().get());
  ASSERT_EQ(r.list.size(), 3u);
  EXPECT_EQ(r.list[0].get(), b);
  EXPECT_EQ(r.list[1].get(), engine.FindByPath("Root"));
  // As in component lists, an empty reference in a list of objects holds its index.
  EXPECT_FALSE(r.list[2]);
  // Templates are prototypes: they never wake.
  EXPECT_EQ(SceneTestTarget::awakes, 2);
}

TEST_F(SceneLoaderTest, PlacementsCopyTemplatesAndRemapTheirReferences) {
  SceneLoadResult res = Load("scenes/placement.json");
  // The roots are Enemy1, World, Watcher and Team; templates are not counted among them. The
  // assertion also guards the indexing of roots[0] and roots[3].
  ASSERT_EQ(res.roots.size(), 4u);
  EXPECT_EQ(res.roots[0]->name(), "Enemy1");
  EXPECT_EQ(res.roots[3]->name(), "Team");

  GameObject* e1 = engine.FindByPath("Enemy1");
  GameObject* e2 = engine.FindByPath("World/Enemy2");
  ASSERT_TRUE(e1 && e2);
  EXPECT_EQ(e1->tag(), "Enemy");
  EXPECT_EQ(e1->transform().localPosition(), Vector3(10, 0, 0));
  // Unset transform keys keep the template's own values.
  EXPECT_EQ(e2->transform().localPosition(), Vector3(0, 1, 0));
  ExpectNear(e2->transform().localRotation(), Quaternion::Euler(0, 90, 0));
  EXPECT_FALSE(e2->activeSelf());
  EXPECT_EQ(engine.FindByPath("World")->transform().GetChild(0).gameObject().name(), "Enemy2");

  auto& r1 = e1->GetComponent<SceneTestRefs>().Checked();
  // Each copy has to point at its own Gun: Enemy1 at Enemy1/Gun and, further down, Enemy2 at
  // World/Enemy2/Gun. A plain copy of the field would leave both pointing at the Gun of the
  // template.
  EXPECT_EQ(r1.down.get(), engine.FindByPath("Enemy1/Gun"));
  EXPECT_EQ(r1.picked.get(), engine.FindByPath("Enemy1/Gun")->GetComponent<SceneTestTarget>().get());
  // Outside the template a reference stays as it was.
  EXPECT_EQ(r1.tmpl.get(), engine.FindTemplate("Shot"));
  auto& r2 = e2->GetComponent<SceneTestRefs>().Checked();
  EXPECT_EQ(r2.down.get(), engine.FindByPath("World/Enemy2/Gun"));

  // Watcher stands outside the placements and refers into them by path, by id and by component, so
  // references have to be resolved against the placed copies and not against the templates they
  // came from.
  auto& w = On<SceneTestRefs>("Watcher");
  EXPECT_EQ(w.absolute.get(), engine.FindByPath("Enemy1/Gun"));
  EXPECT_EQ(w.byId.get(), e1);
  EXPECT_EQ(w.picked.get(), engine.FindByPath("World/Enemy2/Gun")->GetComponent<SceneTestTarget>().get());

  // A template placed inside a template, kept in file order.
  GameObject* team = engine.FindByPath("Team");
  ASSERT_EQ(team->transform().childCount(), 3);
  EXPECT_EQ(team->transform().GetChild(0).gameObject().name(), "Leader");
  EXPECT_EQ(team->transform().GetChild(1).gameObject().name(), "Medic");
  EXPECT_EQ(team->transform().GetChild(2).gameObject().name(), "Enemy");
  auto& leader = engine.FindByPath("Team/Leader")->GetComponent<SceneTestRefs>().Checked();
  // The remapping must also work one level deeper, where the copied object is itself part of a
  // template that was placed.
  EXPECT_EQ(leader.down.get(), engine.FindByPath("Team/Leader/Gun"));
}

TEST_F(SceneLoaderTest, IncludesPutLevelObjectsInPlaceWithTheirTemplates) {
  Load("scenes/with_include.json");
  Transform& levels = engine.FindByPath("Levels")->transform();
  // Included objects become direct children of Levels: the include adds no object of its own to
  // the hierarchy, otherwise the path Levels/Level A/Box would not be found either.
  ASSERT_EQ(levels.childCount(), 3);
  EXPECT_EQ(levels.GetChild(0).gameObject().name(), "Level A");
  EXPECT_EQ(levels.GetChild(1).gameObject().name(), "Level A Lights");
  EXPECT_EQ(levels.GetChild(2).gameObject().name(), "Marker");
  ASSERT_NE(engine.FindByPath("Levels/Level A/Box"), nullptr);
  EXPECT_EQ(On<SceneTestTarget>("Levels/Level A/Box").value, 3);
  // Ids stay inside their file; paths and templates reach across.
  EXPECT_EQ(On<SceneTestRefs>("Levels/Level A Lights").byId.get(), engine.FindByPath("Levels/Level A/Spot"));
  auto& s = On<SceneTestRefs>("Spawner");
  EXPECT_EQ(s.tmpl.get(), engine.FindTemplate("Crate"));
  EXPECT_EQ(s.absolute.get(), engine.FindByPath("Levels/Level A/Spot"));
}

// Parsing and building are separate steps, and a build must leave the parsed scene fit for another
// one. If it kept pointers to the objects of the first build, the second would link to destroyed
// objects.
TEST_F(SceneLoaderTest, ParsedSceneBuildsAgain) {
  SceneParseResult p = ParseSceneFile("scenes/refs.json");
  ASSERT_TRUE(p.scene) << p.error;
  SceneLoadResult first = BuildScene(engine, *p.scene);
  ASSERT_TRUE(first.ok) << first.error;
  // The result lists roots and templates apart, so both lists are destroyed. With the first build
  // gone, the lookup at the end can only find objects of the second.
  for (GameObject* g : first.roots) engine.DestroyImmediate(*g);
  for (GameObject* g : first.templates) engine.DestroyImmediate(*g);
  SceneLoadResult second = BuildScene(engine, *p.scene);
  ASSERT_TRUE(second.ok) << second.error;
  // An id has to lead to the object of the latest build, so ids must be looked up anew each time.
  EXPECT_EQ(On<SceneTestRefs>("Root/A").byId.get(), engine.FindByPath("Root/B"));
}

struct BrokenCase {
  // The bare name without folder or extension; the test adds both when it loads the file.
  const char* file;
  std::vector<std::string> parts;  // each must appear in the message
};

TEST_F(SceneLoaderTest, BrokenFilesAreRefusedWholeWithTheirPlaceNamed) {
  // The message names the file that holds the mistake, not the one that was asked for: loop_a
  // includes loop_b, and the include inside loop_b closes the circle, so loop_b is named first and
  // the chain follows. For error_in_include the file is the included bad_level.json, while the
  // object path Levels/Level/Door still starts at the top of the including scene.
  const std::vector<BrokenCase> cases = {
      {"bad_type", {"scenes/broken/bad_type.json: Root/Holder: SceneTestAll: field i: expected an integer"}},
      {"bad_vector", {"scenes/broken/bad_vector.json: Holder: SceneTestAll: field v3: expected [x, y, z]"}},
      {"unknown_field", {"scenes/broken/unknown_field.json: Holder: SceneTestAll: field speeed: unknown field"}},
      {"unknown_class", {"scenes/broken/unknown_class.json: Holder: NoSuchThing: unknown class"}},
      {"internal_class", {"internal_class.json: Holder: Transform: engine class"}},
      {"unknown_key", {"unknown_key.json: Holder: unknown key \"postion\""}},
      {"dangling_ref", {"dangling_ref.json: Holder: SceneTestAll: field target: \"@/Nowhere\": no root object"}},
      {"wrong_ref_type", {"wrong_ref_type.json: Holder: SceneTestAll: field target: \"@/Plain\": Plain has no SceneTestTarget"}},
      {"loop_a", {"scenes/broken/loop_b.json: Inner: include \"scenes/broken/loop_a.json\": include loop",
                  "loop_a.json -> scenes/broken/loop_b.json -> scenes/broken/loop_a.json"}},
      {"include_outside", {"include_outside.json: Levels: include \"../CMakeLists.txt\": path leaves the assets folder"}},
      {"include_missing", {"include_missing.json: Levels: include \"scenes/levels/none.json\": no such file"}},
      {"malformed", {"scenes/broken/malformed.json: malformed JSON", "line 2"}},
      {"error_in_include", {"scenes/broken/bad_level.json: Levels/Level/Door: SceneTestAll: field f: expected a number"}},
      {"unknown_template", {"unknown_template.json: Spot: template: unknown template \"Ghost\""}},
      {"bad_asset", {"bad_asset.json: Holder: SceneTestAll: field asset: SceneTestAsset \"bad\": no such asset"}},
      {"duplicate_id", {"duplicate_id.json: Two: id: id \"x\" is used twice"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Engine fresh;
    // The counter is static and is not reset by making a new engine, so each case clears it.
    SceneTestTarget::awakes = 0;
    SceneLoadResult r = LoadSceneFile(fresh, std::string("scenes/broken/") + c.file + ".json");
    EXPECT_FALSE(r.ok);
    for (const auto& part : c.parts) EXPECT_NE(r.error.find(part), std::string::npos) << r.error;
    // A refused file must leave no objects behind, not even the valid ones that stand before the
    // mistake.
    EXPECT_EQ(fresh.objectCount(), 0u);
    EXPECT_TRUE(fresh.roots().empty());
    EXPECT_EQ(SceneTestTarget::awakes, 0);
    // Objects left waiting to be woken would not show in the counter right after the load, so a
    // frame is run and the counter is read again.
    fresh.Step(1.0 / 60);
    EXPECT_EQ(SceneTestTarget::awakes, 0);
  }
}

// Text of a scene whose one root has `depth` levels of children below it.
std::string ChildChain(int depth) {
  // The loop below runs to depth inclusive and so opens depth + 1 objects, N0 being the root. For
  // depth 1 the text becomes {"objects": [{"name": "N0", "children": [{"name": "N1", after which
  // one "}]" closes N1 with its list and the final "}]}" closes N0, the objects list and the file.
  std::string text = R"({"objects": [)";
  for (int i = 0; i <= depth; ++i) text += R"({"name": "N)" + std::to_string(i) + R"(")" + (i < depth ? R"(, "children": [)" : "");
  for (int i = 0; i < depth; ++i) text += "}]";
  return text + "}]}";
}

// An asset field (it takes any JSON) holding a value wrapped in `depth` arrays.
std::string NestedField(int depth) {
  // The depth counts only the arrays around the value, so depth 2 gives [[1]]; the objects and
  // lists of the surrounding scene come on top of it in the JSON nesting.
  return R"({"objects": [{"name": "Holder", "components": [{"class": "SceneTestAll", "fields": {"asset": )" +
         std::string(depth, '[') + "1" + std::string(depth, ']') + "}}]}]}";
}

// Templates T0..T(n-1), each placing the next inside itself.
std::string TemplateChain(int n) {
  // For n = 2 this writes T0 with a child that places T1, then T1 without children, and one object
  // that places T0. Leaving the last template childless ends the chain, so that only its length
  // can be refused, not an unknown name or a loop.
  std::string text = R"({"templates": [)";
  for (int i = 0; i < n; ++i) {
    text += (i ? "," : "") + std::string(R"({"name": "T)") + std::to_string(i) + R"(")";
    if (i + 1 < n) text += R"(, "children": [{"template": "T)" + std::to_string(i + 1) + R"("}])";
    text += "}";
  }
  return text + R"(], "objects": [{"template": "T0"}]})";
}

// Limits a file cannot get past, values a field cannot hold, and file text
// quoted in messages: each refused whole, in one message line per error that
// names the file and the limit, and never by crashing the loader.
TEST_F(SceneLoaderTest, LimitsAndOutOfRangeValuesAreRefusedByName) {
  // The JSON limit is a separate one, reached before children are looked at. A level of children
  // costs two levels of JSON, a list and an object: N0 lies at level 3 and N256 at level 515. The
  // JSON limit must therefore leave room for a scene at the child limit, or the first case below
  // would fail.
  const std::string deepJson = "nested deeper than " + std::to_string(kMaxJsonNesting) + " levels";
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> parts;  // empty: the scene loads
  };
  // Texts are built from the constants, but some messages spell out 256 and 64, so a change of
  // those limits has to be made here too. In the number cases 1e39 is a valid double beyond the
  // largest float, about 3.4028234e38, which itself must load. In the last case the JSON escapes
  // decode to a real escape byte and a real newline, and the message has to show both as visible
  // text.
  const std::vector<Case> cases = {
      {"children at the limit", ChildChain(kMaxChildDepth), {}},
      {"children past the limit", ChildChain(kMaxChildDepth + 1),
       {"deep.json: N0/N1/.../N254/N255/N256: children nested deeper than 256 levels"}},
      {"children 6000 deep", ChildChain(6000), {"deep.json: line 1: " + deepJson, "256 levels of children"}},
      {"field at the limit", NestedField(kMaxFieldNesting), {}},
      {"field past the limit", NestedField(kMaxFieldNesting + 1),
       {"deep.json: Holder: SceneTestAll: field asset: value nested deeper than 64 levels"}},
      {"field 100000 deep", NestedField(100000), {"deep.json: line 1: " + deepJson}},
      {"templates placing templates", TemplateChain(kMaxChildDepth + 40),
       {"deep.json: template:T", ": templates placed inside templates deeper than 256 levels"}},
      {"position beyond float", R"({"objects": [{"name": "A", "position": [1e39, 0, 0]}]})",
       {"deep.json: A: position: item 0: number 1e+39 is outside the float range"}},
      {"float field beyond float", R"({"objects": [{"name": "A", "components": [{"class": "SceneTestAll",
         "fields": {"f": -3.5e38, "floats": [1, 1e300]}}]}]})",
       {"A: SceneTestAll: field f: number -3.5e+38 is outside the float range",
        "A: SceneTestAll: field floats: item 1: number 1e+300 is outside the float range"}},
      {"float at its largest", R"({"objects": [{"name": "A", "position": [3.4028234e38, -3.4028234e38, 0]}]})", {}},
      {"control bytes quoted", "{\"objects\": [{\"name\": \"A\\u001b[2J\", \"col\\nour\": 1}]}",
       {"deep.json: A\\x1B[2J: unknown key \"col\\nour\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine fresh;
    // The text is passed in memory; the name deep.json serves here as the file name that messages
    // begin with.
    SceneLoadResult r = LoadSceneText(fresh, c.text, "deep.json", "");
    if (c.parts.empty()) {
      EXPECT_TRUE(r.ok) << r.error;
      continue;
    }
    EXPECT_FALSE(r.ok);
    // Only the first 400 characters are printed on failure, since the inputs are generated and can
    // be very long.
    for (const auto& part : c.parts) EXPECT_NE(r.error.find(part), std::string::npos) << r.error.substr(0, 400);
    // A raw escape byte in a message could steer the terminal that shows it, so it must not appear
    // in any refused case.
    EXPECT_EQ(r.error.find('\x1b'), std::string::npos);
    EXPECT_EQ(fresh.objectCount(), 0u);
  }
}

// What stands at a scene file's path, when it is not a file, has a message
// of its own; a pipe there is refused at once rather than waited on.
TEST_F(SceneLoaderTest, FoldersPipesAndDeepIncludesAreRefusedWithTheirOwnMessage) {
  // The process id in the folder name keeps test processes that run at the same time out of each
  // other's files.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("scene-odd-" + std::to_string(getpid()));
  // The folder carries a scene file's extension, so the name alone does not give it away.
  std::filesystem::create_directories(dir / "folder.json");
  // Nothing ever opens this pipe for writing, so an ordinary blocking open for reading would hang
  // the test instead of failing it.
  ASSERT_EQ(mkfifo((dir / "pipe.json").c_str(), 0600), 0);
  // inc0 includes inc1 includes ... a chain longer than the limit.
  for (int i = 0; i <= kMaxIncludeNesting + 1; ++i)
    std::ofstream(dir / ("inc" + std::to_string(i) + ".json"))
        << R"({"objects": [{"include": "inc)" << i + 1 << R"(.json"}]})";
  // The same folder is reached through an include here, where the message must also name the
  // including file and the place of the include.
  std::ofstream(dir / "uses_folder.json") << R"({"objects": [{"include": "folder.json"}]})";
  struct Case {
    std::string file;
    std::string part;
  };
  // With the limit of 32, inc0 to inc31 are the 32 files that may be open in one chain, and inc32
  // is the first one refused. The message stands at inc31, which asks for it. Files up to inc33
  // exist, so the refusal cannot come from an absent file.
  const std::vector<Case> cases = {
      {"folder.json", "folder.json: is a folder, not a file"},
      {"pipe.json", "pipe.json: is a named pipe, not a file"},
      {"uses_folder.json", "uses_folder.json: (root): include \"folder.json\": is a folder, not a file"},
      {"inc0.json", "inc31.json: (root): include \"inc32.json\": files include each other deeper than 32 levels"},
  };
  SetAssetsDir(dir.string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Engine fresh;
    SceneLoadResult r = LoadSceneFile(fresh, c.file);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.part), std::string::npos) << r.error;
    // If a folder or pipe were read as an empty file, the JSON parser would call it malformed;
    // this check keeps the two kinds of error apart.
    EXPECT_EQ(r.error.find("malformed"), std::string::npos) << r.error;
  }
  // With an error_code, remove_all reports a failure through it instead of throwing, so trouble in
  // the cleanup does not fail the test.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Included files are read on other threads, but a scene with several
// damaged ones reports them exactly as a load on one thread does: every
// message, in the order the files are listed, whatever thread finishes first.
TEST_F(SceneLoaderTest, DamagedIncludesAreReportedInListOrderWithAnyThreadCount) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("scene-threads-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before a load can read it.
  auto write = [&](const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; };
  // The first damaged file is the slowest to read, so threads finish the
  // later ones before it.
  std::string slow = R"({"objects": [{"name": "Big", "components": [{"class": "SceneTestAll", "fields": {"fs": [)";
  for (int i = 0; i < 100000; ++i) slow += (i ? ",1.5" : "1.5");
  write("first.json", slow + "]}}]}]");  // cut short
  // This file is sound, but it includes nested.json, which is valid JSON of the wrong kind. That
  // second include can only be discovered after good.json has been read.
  write("good.json", R"({"objects": [{"name": "Good"}, {"include": "nested.json"}]})");
  write("nested.json", R"([1, 2])");
  write("last.json", R"({"objects": [}])");
  write("main.json", R"({"templates": [{"name": "Box", "children": [{"name": "Lid", "children": [
      {"include": "lid.json"}]}]}],
    "objects": [{"name": "Levels", "children": [{"include": "first.json"},
      {"include": "good.json"}, {"include": "gone.json"}, {"include": "last.json"}]}]})");
  // The order is main.json's own includes first, those of the templates before those of the
  // objects, and then the includes of the included files. Following good.json at once would put
  // nested.json before gone.json instead.
  const std::vector<std::string> expected = {
      "main.json: template:Box/Lid: include \"lid.json\": no such file",
      "first.json: malformed JSON",
      "main.json: Levels: include \"gone.json\": no such file",
      "last.json: malformed JSON",
      "nested.json: a scene file holds one JSON object, got array",
  };
  SetAssetsDir(dir.string());
  std::string serial;
  // The load with 0 comes first, and its error text becomes the yardstick for all later ones.
  for (int threads : {0, 1, 2, 4, -1}) {
    SceneReadPool::SetThreads(threads);
    // The order in which threads finish can differ from run to run, so one matching load would
    // prove little.
    for (int round = 0; round < 5; ++round) {
      SCOPED_TRACE("threads " + std::to_string(threads) + " round " + std::to_string(round));
      Engine fresh;
      SceneLoadResult r = LoadSceneFile(fresh, "main.json");
      ASSERT_FALSE(r.ok);
      EXPECT_EQ(fresh.objectCount(), 0u);
      if (serial.empty()) {
        serial = r.error;
        // Each search starts where the previous message was found, so a message that stands too
        // early is missed. After a miss the position stays, and the remaining messages are still
        // checked.
        size_t at = 0;
        for (const std::string& part : expected) {
          size_t found = serial.find(part, at);
          EXPECT_NE(found, std::string::npos) << part << " in order in:\n" << serial;
          at = found == std::string::npos ? at : found;
        }
        // Four line breaks separate five messages, so an extra or repeated one would be noticed.
        EXPECT_EQ(std::count(serial.begin(), serial.end(), '\n'), 4) << serial;
      }
      EXPECT_EQ(r.error, serial);
    }
    // A load dropped while threads still read its files leaves nothing behind.
    { SceneParseJob dropped("main.json"); dropped.Step(); }
  }
  // The thread count outlives this test, so it is set explicitly here and does not depend on which
  // entry ends the list above.
  SceneReadPool::SetThreads(-1);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// Include paths are judged by where they really lead: a link inside the
// assets folder may point out of it, or give a file a second name.
TEST_F(SceneLoaderTest, LinksAmongIncludePathsAreFollowed) {
  namespace fs = std::filesystem;
  // The assets folder is placed one level down, so that the outside folder can lie beside it and
  // still be removed together with it.
  const fs::path top = fs::temp_directory_path() / ("scene-links-" + std::to_string(getpid()));
  const fs::path dir = top / "assets";
  fs::create_directories(dir / "sub");
  fs::create_directories(top / "outside");
  std::ofstream(top / "outside" / "o.json") << R"({"objects": [{"name": "Outside"}]})";
  std::ofstream(dir / "sub" / "leaf.json") << R"({"objects": [{"name": "Leaf"}]})";
  // The file includes itself under another name: alias leads back to the assets folder, so
  // alias/loop.json is loop.json. A comparison of path texts alone would not see the loop.
  std::ofstream(dir / "loop.json") << R"({"objects": [{"include": "alias/loop.json"}]})";
  fs::create_directory_symlink(top / "outside", dir / "out");
  fs::create_directory_symlink(dir / "sub", dir / "same");
  fs::create_directory_symlink(dir, dir / "alias");
  fs::create_symlink(dir / "sub" / "leaf.json", dir / "leaf_link.json");
  struct Case {
    std::string include;
    std::string part;  // "" when the load succeeds
  };
  // The first three cases reach the same leaf.json directly, through a linked folder and through a
  // linked file, because a link that stays inside is allowed. The loop is reported from loop.json
  // on, leaving out main.json, which is not part of the circle.
  const std::vector<Case> cases = {
      {"sub/leaf.json", ""},
      {"same/leaf.json", ""},
      {"leaf_link.json", ""},
      {"out/o.json", "include \"out/o.json\": path leaves the assets folder"},
      {"loop.json", "include \"alias/loop.json\": include loop: loop.json -> alias/loop.json"},
      {"sub/missing.json", "include \"sub/missing.json\": no such file"},
  };
  SetAssetsDir(dir.string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.include);
    // Opening the stream truncates the file, so main.json holds only the include of the current
    // case.
    std::ofstream(dir / "main.json") << R"({"objects": [{"include": ")" << c.include << R"("}]})";
    Engine fresh;
    SceneLoadResult r = LoadSceneFile(fresh, "main.json");
    if (c.part.empty()) {
      EXPECT_TRUE(r.ok) << r.error;
      EXPECT_NE(fresh.FindByPath("Leaf"), nullptr);
    } else {
      EXPECT_FALSE(r.ok);
      EXPECT_NE(r.error.find(c.part), std::string::npos) << r.error;
    }
  }
  std::error_code ec;
  // remove_all deletes links without following them, so the alias that points back at its own
  // parent folder does no harm here.
  fs::remove_all(top, ec);
}

TEST_F(SceneLoaderTest, EveryErrorOfAFileIsReported) {
  // The text is valid JSON with four mistakes at different depths: the file, the object and two
  // fields. Reading has to carry on after each of them. The 1 given for b also shows that a number
  // is not converted to a boolean.
  SceneLoadResult r = LoadSceneText(engine,
                                    R"({"objects": [{"name": "A", "colour": 1,
      "components": [{"class": "SceneTestAll", "fields": {"b": 1, "s": 2}}]}], "extra": 0})",
                                    "inline.json", "");
  ASSERT_FALSE(r.ok);
  EXPECT_NE(r.error.find("inline.json: unknown key \"extra\""), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("inline.json: A: unknown key \"colour\""), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("A: SceneTestAll: field b: expected true or false"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("A: SceneTestAll: field s: expected a string"), std::string::npos) << r.error;
  EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(SceneLoaderTest, AssetPathsStayBelowTheAssetsFolder) {
  // An empty result means that the path is accepted; otherwise the function returns text.
  EXPECT_EQ(CheckAssetPath("scenes/a.json"), "");
  EXPECT_NE(CheckAssetPath(""), "");
  EXPECT_NE(CheckAssetPath("/etc/passwd"), "");
  // The first .. only returns to the assets folder; it is the second one that leaves it, so the
  // position has to be followed step by step.
  EXPECT_NE(CheckAssetPath("scenes/../../x.json"), "");
  EXPECT_NE(CheckAssetPath(".."), "");
  // The rule holds for the scene file itself as well as for the includes inside it.
  SceneLoadResult r = LoadSceneFile(engine, "../CMakeLists.txt");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("leaves the assets folder"), std::string::npos) << r.error;
}

}  // namespace
