// Scene switches through the build list: at the end of the frame, by name
// and by index, survivors kept, asynchronous loads with progress and a hold,
// and refused scenes that leave the running one in place.
#include <gtest/gtest.h>

#include "SceneTestComponents.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"

using namespace eng;
using namespace scenetest;

namespace {

// SceneManager is used through static calls, while the scene it switches lives in the fixture's
// engine. The tests request a load and then call Frame, because a switch waits for the end of a
// step; LoadSceneNow is the exception and works at once. The build list belongs to the process and
// has to be reloaded whenever the assets folder changes.
class SceneManagerTest : public ::testing::Test {
 protected:
  // The folder is set before the list is reloaded, so that the list belongs to the test data.
  void SetUp() override {
    SetAssetsDir(std::string(GAME_SOURCE_DIR) + "/tests/data");
    SceneManager::ReloadBuildList();
    Log::Clear();
  }
  void TearDown() override {
    // The same order as in SetUp: reloading first would keep the entries of the test data for
    // whatever runs next.
    SetAssetsDir("");
    SceneManager::ReloadBuildList();
  }
  void Frame() { engine.Step(1.0 / 60); }

  Engine engine;
};

TEST_F(SceneManagerTest, LoadByNameReplacesTheSceneAtTheEndOfTheFrame) {
  EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 5);
  // Before the first load there is no active scene, which is reported as index -1 and a count of
  // 0.
  EXPECT_EQ(SceneManager::activeSceneBuildIndex(), -1);
  EXPECT_EQ(SceneManager::sceneCount(), 0);
  ASSERT_TRUE(SceneManager::LoadScene("First"));
  EXPECT_EQ(engine.FindByPath("FirstRoot"), nullptr);  // not before the frame ends
  Frame();
  ASSERT_NE(engine.FindByPath("FirstRoot"), nullptr);
  EXPECT_EQ(SceneManager::activeSceneName(), "First");
  EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 0);
  EXPECT_EQ(SceneManager::sceneCount(), 1);

  GameObject& keeper = engine.CreateObject("Keeper");
  // Only the parent is marked to survive, and the child has to be kept along with it.
  engine.CreateObject("Child", &keeper.transform());
  engine.DontDestroyOnLoad(keeper);
  // Made by code and not by a scene file, this object still goes with the switch, since nothing
  // marks it to be kept.
  engine.CreateObject("Loose");
  // A Ref turns empty when its object is destroyed, so it can be tested after the switch; a raw
  // pointer would dangle.
  Ref<GameObject> first(engine.FindByPath("FirstRoot"));

  ASSERT_TRUE(SceneManager::LoadScene(1));
  Frame();
  EXPECT_FALSE(first);
  EXPECT_EQ(engine.FindByPath("Loose"), nullptr);
  EXPECT_NE(engine.FindByPath("Keeper/Child"), nullptr);
  ASSERT_NE(engine.FindByPath("SecondRoot"), nullptr);
  EXPECT_EQ(engine.FindByPath("SecondRoot")->GetComponent<SceneTestTarget>()->value, 2);
  EXPECT_EQ(SceneManager::activeSceneName(), "Second");
  EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 1);
}

TEST_F(SceneManagerTest, UnknownScenesChangeNothing) {
  ASSERT_TRUE(SceneManager::LoadScene("First"));
  Frame();
  Log::Clear();
  EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
  EXPECT_TRUE(Log::Contains("Nowhere"));
  EXPECT_FALSE(SceneManager::LoadScene(17));
  EXPECT_FALSE(SceneManager::LoadScene(-1));
  // A listed scene without its file is refused at the call itself, while the caller can still
  // react, and not at the end of the frame.
  EXPECT_FALSE(SceneManager::LoadScene("Gone"));  // listed, file absent
  EXPECT_TRUE(Log::Contains("scenes/missing.json"));
  // An asynchronous request for an unknown scene still returns an operation, already marked as
  // failed, so a caller can look at it without a null check.
  auto op = SceneManager::LoadSceneAsync("Nowhere");
  ASSERT_TRUE(op);
  EXPECT_TRUE(op->failed);
  // A frame is run to show that none of the refused requests was queued.
  Frame();
  EXPECT_NE(engine.FindByPath("FirstRoot"), nullptr);
  EXPECT_EQ(SceneManager::activeSceneName(), "First");
}

TEST_F(SceneManagerTest, RefusedSceneLeavesTheRunningOneAwake) {
  ASSERT_TRUE(SceneManager::LoadScene("First"));
  Frame();
  Ref<GameObject> first(engine.FindByPath("FirstRoot"));
  size_t before = engine.objectCount();
  Log::Clear();
  // Its files read fine; the build refuses it.
  EXPECT_TRUE(SceneManager::LoadScene("Broken"));
  Frame();
  EXPECT_TRUE(Log::Contains("NoSuchThing: unknown class"));
  EXPECT_TRUE(first);
  EXPECT_TRUE(first->activeInHierarchy());
  // An equal count shows that the refused build left no objects and removed none.
  EXPECT_EQ(engine.objectCount(), before);
  EXPECT_EQ(SceneManager::activeSceneName(), "First");

  auto op = SceneManager::LoadSceneAsync("Broken");
  for (int i = 0; i < 5 && !op->failed; ++i) Frame();
  EXPECT_TRUE(op->failed);
  // A failed load does not become done, so code that polls only isDone would wait forever; it has
  // to look at failed too.
  EXPECT_FALSE(op->isDone);
  EXPECT_TRUE(first);
}

TEST_F(SceneManagerTest, HeldAsyncLoadStopsAtNineTenthsUntilReleased) {
  ASSERT_TRUE(SceneManager::LoadScene("First"));
  Frame();
  auto op = SceneManager::LoadSceneAsync("Layered");
  // The hold is set before the first frame, so the load cannot activate in between.
  op->allowSceneActivation = false;
  std::vector<float> seen;
  // Ten frames are more than the three files need, so the later ones show the load waiting at its
  // hold.
  for (int i = 0; i < 10; ++i) {
    Frame();
    seen.push_back(op->progress);
  }
  // Three files, one per frame: the progress rises, then waits at 0.9.
  EXPECT_GT(seen[0], 0.0f);
  EXPECT_LT(seen[0], 0.9f);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  EXPECT_FLOAT_EQ(seen.back(), 0.9f);
  EXPECT_FALSE(op->isDone);
  // While the load is held, the old scene keeps running and nothing of the new one can be found.
  EXPECT_NE(engine.FindByPath("FirstRoot"), nullptr);
  EXPECT_EQ(engine.FindByPath("LayeredRoot"), nullptr);

  op->allowSceneActivation = true;
  // Everything has been read by now, so a single frame is enough to finish the switch after the
  // release.
  Frame();
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_EQ(engine.FindByPath("FirstRoot"), nullptr);
  EXPECT_NE(engine.FindByPath("LayeredRoot"), nullptr);
  // The path begins at Level A, so an include in the top-level list yields root objects.
  EXPECT_NE(engine.FindByPath("Level A/Box"), nullptr);
  EXPECT_NE(engine.FindByPath("Level B"), nullptr);
  EXPECT_EQ(SceneManager::activeSceneName(), "Layered");
  EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 2);
}

// Waits for a load in a routine, as a loading screen does.
class SceneTestLoader : public Component {
 public:
  // Both members are static so that the test can read them without holding on to the component.
  static inline bool resumed = false;
  static inline std::shared_ptr<AsyncOperation> op;
  static void Reflect(ClassBuilder<SceneTestLoader>&) {}
  void Start() override { StartCoroutine(Run()); }
  Routine Run() {
    op = SceneManager::LoadSceneAsync("Second");
    co_await op;
    resumed = true;  // this object survives the switch
  }
};
ENG_COMPONENT(SceneTestLoader, 0);

TEST_F(SceneManagerTest, RoutineWaitsForAnAsyncLoad) {
  GameObject& go = engine.CreateObject("Loader");
  go.AddComponent<SceneTestLoader>();
  // The routine runs on this object's component, so the object has to outlive the switch for the
  // line after co_await to be reached.
  engine.DontDestroyOnLoad(go);
  SceneTestLoader::resumed = false;
  Frame();
  ASSERT_TRUE(SceneTestLoader::op);
  int frames = 0;
  // The limit of ten frames turns a routine that is never resumed into a failure instead of an
  // endless loop.
  while (!SceneTestLoader::resumed && frames < 10) {
    Frame();
    ++frames;
  }
  EXPECT_TRUE(SceneTestLoader::resumed);
  EXPECT_TRUE(SceneTestLoader::op->isDone);
  EXPECT_NE(engine.FindByPath("SecondRoot"), nullptr);
  // The static pointer would otherwise keep the operation alive beyond this test and its engine.
  SceneTestLoader::op.reset();
}

TEST_F(SceneManagerTest, LoadSceneNowReportsTheError) {
  SceneLoadResult ok = SceneManager::LoadSceneNow("Second");
  EXPECT_TRUE(ok.ok) << ok.error;
  // No frame is run before this check: the switch is complete when the call returns, and the error
  // comes back in the result.
  EXPECT_NE(engine.FindByPath("SecondRoot"), nullptr);
  SceneLoadResult bad = SceneManager::LoadSceneNow("Broken");
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.error.find("scenes/broken/unknown_class.json: Holder: NoSuchThing"), std::string::npos) << bad.error;
  // The refused load comes second on purpose, so that there is a running scene it must leave in
  // place.
  EXPECT_NE(engine.FindByPath("SecondRoot"), nullptr);
}

}  // namespace
