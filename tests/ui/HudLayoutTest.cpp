// The mission screen's controls as laid out on the four phone shapes: for
// every stage (on foot, aiming, car, tank, plane, helicopter) the controls it
// shows, with the pause button, mini-map, health, time, coins, kill notice,
// objective line and the get-in/out buttons, neither overlap one another nor
// leave the screen.
// The real gameplay scene is loaded, so a moved or resized control in any
// interface file shows up here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/packages/minimap/MiniMap.h"
#include "platform/render/Screen.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/Store.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/TouchButton.h"
#include "platform/ui/TouchStick.h"
#include "platform/ui/TouchThrottle.h"

namespace {

using namespace eng;

struct Shape {
  const char* name;
  int width, height;
};

// 16:9, 19.5:9, 20:9 and 4:3, at phone and tablet pixel sizes.
const Shape kShapes[] = {{"16:9", 1920, 1080}, {"19.5:9", 2340, 1080}, {"20:9", 2400, 1080}, {"4:3", 2048, 1536}};

struct Stage {
  const char* name;
  std::vector<std::string> shown;  // groups and buttons this stage shows, besides the always-on HUD
};

const std::vector<Stage>& Stages() {
  static const std::vector<Stage> stages = {
      {"on foot", {"CommonControl", "WeaponControls", "VehicleButtons/GetInVehicle"}},
      {"aim mode",
       {"CommonControl", "WeaponControls", "WeaponControls/FireBtn", "WeaponControls/MissileBtn",
        "VehicleButtons/GetInVehicle"}},
      // A car shows its get-in button too when a further vehicle waits.
      {"car", {"CarControls", "VehicleButtons/GetOutVehicle", "VehicleButtons/GetInVehicle"}},
      {"tank", {"TankControls", "VehicleButtons/GetOutVehicle"}},
      {"plane", {"CommonControl", "PlaneControls"}},
      {"helicopter", {"HeliControls", "VehicleButtons/GetOutVehicle"}},
  };
  return stages;
}

// Every group and button a stage may switch, hidden before each stage.
const char* const kSwitched[] = {"CommonControl",
                                 "WeaponControls",
                                 "WeaponControls/FireBtn",
                                 "WeaponControls/MissileBtn",
                                 "CarControls",
                                 "TankControls",
                                 "PlaneControls",
                                 "HeliControls",
                                 "VehicleButtons/GetInVehicle",
                                 "VehicleButtons/GetOutVehicle"};

// Labels of the HUD that are not inside a control.
const char* const kLabels[] = {"Coins", "CombatHud/KillNotice", "Objective/Bar"};

bool IsControl(const GameObject& go) {
  return go.GetComponent<TouchButton>() || go.GetComponent<TouchStick>() || go.GetComponent<TouchThrottle>() ||
         go.GetComponent<Button>() || go.GetComponent<Slider>();
}

UIRect Union(const UIRect& a, const UIRect& b) {
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

bool Overlap(const UIRect& a, const UIRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

struct Placed {
  std::string name;
  UIRect rect;
};

class HudLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    dir_ = std::filesystem::temp_directory_path() / ("hud-layout-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    store_ = std::make_unique<Store>((dir_ / "store.json").string());
    Store::SetCurrent(store_.get());
    const SceneLoadResult r = LoadSceneFile(engine_, std::string(GAME_SOURCE_DIR) + "/assets/scenes/GamePlay.json");
    ASSERT_TRUE(r.ok) << r.error;
    canvas_ = engine_.FindByPath("Canvas");
    ASSERT_NE(canvas_, nullptr);
  }
  void TearDown() override {
    Screen::SetSize(1280, 720);
    Store::SetCurrent(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  GameObject& At(const std::string& path) {
    GameObject* go = engine_.FindByPath("Canvas/" + path);
    if (!go) throw std::runtime_error("no object Canvas/" + path);
    return *go;
  }

  void Show(const Stage& stage) {
    for (const char* p : kSwitched) At(p).SetActive(false);
    for (const auto& p : stage.shown) At(p).SetActive(true);
  }

  // A control with its captions (a caption may sit beside the control).
  UIRect Footprint(GameObject& control) {
    UIRect r = LayoutRectOf(control);
    for (const auto& t : control.GetComponentsInChildren<Text>())
      if (t->gameObject().activeInHierarchy() && !t->text.empty() && &t->gameObject() != &control)
        r = Union(r, LayoutRectOf(t->gameObject()));
    return r;
  }

  // Everything on screen a player can touch or must read, outside dialogs.
  std::vector<Placed> Visible() {
    std::vector<Placed> out;
    std::vector<GameObject*> stack{canvas_};
    while (!stack.empty()) {
      GameObject* go = stack.back();
      stack.pop_back();
      if (!go->activeInHierarchy()) continue;
      if (go != canvas_ && IsControl(*go)) {
        out.push_back({go->name(), Footprint(*go)});
        continue;  // a control's children are part of it
      }
      for (Transform* c : go->transform().children()) stack.push_back(&c->gameObject());
    }
    for (const char* p : kLabels) {
      GameObject& label = At(p);
      if (label.activeInHierarchy()) out.push_back({p, LayoutRectOf(label)});
    }
    if (auto map = At("MiniMap").GetComponent<MiniMap>()) out.push_back({"MiniMap", map->canvasRect()});
    return out;
  }

  Engine engine_;
  std::filesystem::path dir_;
  std::unique_ptr<Store> store_;
  GameObject* canvas_ = nullptr;
};

TEST_F(HudLayout, EveryStageFitsEveryScreenShapeWithoutOverlaps) {
  for (const Shape& shape : kShapes) {
    Screen::SetSize(shape.width, shape.height);
    const Vector2 canvas = Canvas::canvasSize();
    for (const Stage& stage : Stages()) {
      Show(stage);
      const std::vector<Placed> placed = Visible();
      const std::string where = std::string(shape.name) + ", " + stage.name + ": ";
      // The stage's own controls are all there (a renamed group would make
      // this test check nothing).
      for (const auto& p : stage.shown) {
        GameObject& go = At(p);
        EXPECT_TRUE(go.activeInHierarchy()) << where << p;
      }
      EXPECT_GE(placed.size(), 8u) << where << "too few elements found";
      for (size_t i = 0; i < placed.size(); ++i) {
        const UIRect& r = placed[i].rect;
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= canvas.x + 0.5f && r.y + r.h <= canvas.y + 0.5f)
            << where << placed[i].name << " leaves the " << canvas.x << "x" << canvas.y << " screen: " << r.x << ","
            << r.y << " " << r.w << "x" << r.h;
        for (size_t k = i + 1; k < placed.size(); ++k)
          EXPECT_FALSE(Overlap(r, placed[k].rect)) << where << placed[i].name << " overlaps " << placed[k].name;
      }
    }
  }
}

}  // namespace
