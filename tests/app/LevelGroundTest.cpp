// The shipped missions against their own ground: every level lies on a height
// field that is not flat, and what stands on it (stage start points, soldiers,
// the routes patrols walk in straight lines) is neither buried nor afloat.
// Soldiers are kinematic and a patrol slides between its waypoints, so the
// level generator must give them level ground; this is where that shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/GamePlayRun.h"
#include "combat/EnemyController.h"
#include "platform/physics/TerrainCollider.h"
#include "scene/Patrol.h"

namespace {

using apptest::FreshDir;
using apptest::GamePlayRun;
using namespace eng;

class LevelGround : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(run.Load(0).ok); }

  // The level's one terrain (inactive levels included).
  TerrainCollider* Ground(GameObject& level) {
    auto found = level.GetComponentsInChildren<TerrainCollider>(true);
    return found.size() == 1 ? found[0].get() : nullptr;
  }

  GamePlayRun run{FreshDir() / "store.json"};
};

TEST_F(LevelGround, EveryLevelHasGroundThatIsNotFlat) {
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE("Level" + std::to_string(n));
    GameObject* level = run.Find("Levels/Level" + std::to_string(n));
    ASSERT_TRUE(level);
    TerrainCollider* ground = Ground(*level);
    ASSERT_TRUE(ground) << "one terrain per level";
    const auto [low, high] = std::minmax_element(ground->heights.begin(), ground->heights.end());
    EXPECT_GT(*high - *low, 5.0f) << "hills, not a plane";
  }
}

TEST_F(LevelGround, StagesAndSoldiersStandOnTheGround) {
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE("Level" + std::to_string(n));
    GameObject& level = *run.Find("Levels/Level" + std::to_string(n));
    TerrainCollider* ground = Ground(level);
    ASSERT_TRUE(ground);
    // A stage starts on the ground or a little above it (a parked
    // helicopter's or plane's origin sits up to about a metre and a half up).
    Transform& starts = run.Find("Levels/Level" + std::to_string(n) + "/PlayerPositions")->transform();
    for (int i = 0; i < starts.childCount(); ++i) {
      const Vector3 p = starts.GetChild(i).position();
      const float above = p.y - ground->SampleHeight(p);
      EXPECT_GE(above, -0.05f) << "start " << i << " buried";
      EXPECT_LE(above, 1.6f) << "start " << i << " afloat";
    }
    // A soldier in the open has his feet on the ground; one posted on a
    // tower or roof stands well above it, but none is ever under it.
    for (const auto& enemy : level.GetComponentsInChildren<game::EnemyController>(true)) {
      const Vector3 p = enemy->transform().position();
      const float above = p.y - ground->SampleHeight(p);
      EXPECT_GE(above, -0.1f) << enemy->gameObject().name() << " buried";
      if (above < 2.0f) {
        EXPECT_LE(above, 0.35f) << enemy->gameObject().name() << " afloat";
      }
    }
  }
}

TEST_F(LevelGround, PatrolRoutesRunOverLevelGround) {
  int patrols = 0;
  for (int n = 1; n <= 10; ++n) {
    GameObject& level = *run.Find("Levels/Level" + std::to_string(n));
    TerrainCollider* ground = Ground(level);
    ASSERT_TRUE(ground);
    for (const auto& patrol : level.GetComponentsInChildren<game::Patrol>(true)) {
      ++patrols;
      SCOPED_TRACE("Level" + std::to_string(n) + " " + patrol->gameObject().name());
      const auto& w = patrol->waypoints;
      for (size_t i = 0; i < w.size(); ++i) {
        const Vector3 a = w[i], b = w[(i + 1) % w.size()];
        const int steps = std::max(1, static_cast<int>(Vector3::Distance(a, b)));
        for (int k = 0; k <= steps; ++k) {
          const Vector3 p = Vector3::Lerp(a, b, static_cast<float>(k) / steps);
          EXPECT_NEAR(p.y, ground->SampleHeight(p), 0.3f) << "leg " << i << " at step " << k;
        }
      }
    }
  }
  EXPECT_GT(patrols, 0) << "the farm's patrols are found";
}

}  // namespace
