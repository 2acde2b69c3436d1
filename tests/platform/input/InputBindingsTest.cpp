// The bindings file: every entry is checked when it is read and a bad one is
// refused with its line, leaving the bindings as they were; a good one makes
// keys, locked pointer buttons, pad controls and scripted hands hold its
// name. The shipped file binds every name the game's controls feed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/InputBindings.h"
#include "platform/input/InputState.h"
#include "platform/scene/SceneLoader.h"

using namespace eng;

namespace {

// Takes bindings from text to what game code reads in a frame. A test loads a table, changes
// simulated or raw device state, calls engine.Step to take the frame's snapshot, and then asks
// Held, Pressed, Released or Axis about a name. The table and the Application settings are static
// and outlive the fixture's engine, so TearDown clears both. The last test leaves the engine out
// and checks the shipped file itself.
constexpr double kFrame = 1.0 / 60;

class InputBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Application::Reset();
    engine.Step(kFrame);
  }
  void TearDown() override {
    InputBindings::Clear();
    Application::Reset();
  }
  // An ASSERT inside a helper leaves just the helper, so after a failed load the calling test is
  // marked failed but still runs on.
  void Load(const std::string& text) {
    std::string error;
    ASSERT_TRUE(InputBindings::LoadText(text, "b.txt", error)) << error;
  }
  Engine engine;
};

TEST_F(InputBindingsTest, BadEntriesAreRefusedWithTheirLine) {
  // This entry is the witness: it has to survive each refused text below, alone and unchanged in
  // number.
  Load("button Keep keys=K\n");
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"# fine\nswitch Fire keys=Space\n", "b.txt:2: expected button or axis, got \"switch\""},
      {"button\n", "b.txt:1: missing the input's name after button"},
      {"button keys=Space\n", "b.txt:1: missing the input's name before keys=Space"},
      {"button Fire keys=Spcae\n", "b.txt:1: keys: unknown key \"Spcae\""},
      {"button Fire keys=Space,\n", "b.txt:1: keys: unknown key \"\""},
      {"button Fire keys=\n", "b.txt:1: keys: empty value"},
      {"button Fire Space\n", "b.txt:1: expected FIELD=VALUE, got \"Space\""},
      {"button Fire negative=Q\n", "b.txt:1: unknown field \"negative\" for a button"},
      {"axis Turn keys=D\n", "b.txt:1: unknown field \"keys\" for an axis"},
      {"button Fire pointer=Space\n", "b.txt:1: pointer: expected Mouse0, Mouse1 or Mouse2, got \"Space\""},
      {"button Fire pad=Trigger\n", "b.txt:1: pad: unknown pad control \"Trigger\""},
      {"button Fire pad=LeftX\n", "b.txt:1: pad: LeftX is a whole stick; take LeftX+ or LeftX- here"},
      {"axis Turn padnegative=RightY\n", "b.txt:1: padnegative: RightY is a whole stick"},
      {"button Fire keys=A keys=B\n", "b.txt:1: keys given twice"},
      {"button Fire label=\"open\n", "b.txt:1: unbalanced quote"},
      {"button Fire keys=A\n\naxis Fire positive=B\n", "b.txt:3: \"Fire\" is bound already on line 1"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(InputBindings::LoadText(c.text, "b.txt", error)) << c.text;
    // Searching backwards from position 0 can match at the start alone, so this tests that the
    // message begins with the expected text and lets it continue after that.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    ASSERT_NE(InputBindings::Find("Keep"), nullptr) << "a refused file changes nothing";
    EXPECT_EQ(InputBindings::All().size(), 1u);
  }
  std::string error;
  EXPECT_FALSE(InputBindings::Load("/no/such/bindings.txt", error));
  EXPECT_NE(error.find("/no/such/bindings.txt"), std::string::npos) << error;
}

TEST_F(InputBindingsTest, KeysLockedPointerPadAndHandsHoldTheirName) {
  Load(R"(# comment
button Fire keys=Space,LeftControl pointer=Mouse0 pad=RightTrigger label="Fire the gun"  # trailing
axis "Look X" negative=J positive=L pad=RightX,DpadRight padnegative=DpadLeft
)");
  ASSERT_NE(InputBindings::Find("Look X"), nullptr);
  EXPECT_EQ(InputBindings::Find("Fire")->label, "Fire the gun");
  EXPECT_EQ(InputBindings::Find("Fire")->line, 2);

  // The second of Fire's two listed keys, so this also shows that one key out of the list is
  // enough.
  Input::SimulateKey(KeyCode::LeftControl, true);
  engine.Step(kFrame);
  EXPECT_TRUE(InputBindings::Pressed("Fire"));
  engine.Step(kFrame);
  EXPECT_TRUE(InputBindings::Held("Fire"));
  EXPECT_FALSE(InputBindings::Pressed("Fire"));
  Input::SimulateKey(KeyCode::LeftControl, false);
  engine.Step(kFrame);
  EXPECT_TRUE(InputBindings::Released("Fire"));

  Input::SimulateMouseButton(0, true);
  engine.Step(kFrame);
  EXPECT_FALSE(InputBindings::Held("Fire")) << "a free pointer is a finger on the screen";
  // The pointer button stays down from before; locking the cursor alone turns it into Fire, with
  // no new press.
  Application::SetCursorLocked(true);
  engine.Step(kFrame);
  EXPECT_TRUE(InputBindings::Held("Fire"));
  Input::SimulateMouseButton(0, false);
  engine.Step(kFrame);

  // The reference goes straight to the raw controller state, and the values written through it
  // show in the queries after the next step.
  auto& pad = detail::InputState().pad;
  pad.connected = true;
  pad.rightTrigger = 0.7f;
  pad.rightX = 0.25f;
  pad.dpadLeft = true;
  engine.Step(kFrame);
  EXPECT_TRUE(InputBindings::Held("Fire"));
  // The stick gives 0.25 and DpadLeft, listed under padnegative, gives -1, so the sum is -0.75.
  EXPECT_FLOAT_EQ(InputBindings::Axis("Look X"), -0.75f) << "stick and d-pad add up";
  // Puts the whole controller back to its defaults; a trigger left at 0.7 would keep Fire held and
  // hide what the hands do below.
  pad = {};
  engine.Step(kFrame);

  // Hands: a hold released before the snapshot still counts one frame; an
  // axis adds to the keys and is clamped.
  InputBindings::Hold("Fire", true);
  InputBindings::Hold("Fire", false);
  engine.Step(kFrame);
  EXPECT_TRUE(InputBindings::Pressed("Fire"));
  engine.Step(kFrame);
  EXPECT_FALSE(InputBindings::Held("Fire"));
  InputBindings::SetAxis("Look X", 0.6f);
  Input::SimulateKey(KeyCode::L, true);
  engine.Step(kFrame);
  // The hand's 0.6 and the positive key's 1 make 1.6, which is cut to 1.
  EXPECT_EQ(InputBindings::Axis("Look X"), 1.0f);
  InputBindings::Hold("Unbound", true);
  engine.Step(kFrame);
  EXPECT_TRUE(InputBindings::Held("Unbound")) << "a hand may hold any name, bound or not";
}

// The names every on-screen control of the game feeds (scene data and game
// code read them), each bound with a label for the controls table.
// The frame snapshot resolves names once per table: a reloaded or cleared
// table must be what the next frames read, with no key of the old one left.
TEST_F(InputBindingsTest, AReloadedTableIsReadFromTheNextFrame) {
  Load("button Fire keys=Space\n");
  // Space is not let go until the end of the test, so when Fire drops after the reload it is the
  // table that changed and not the key.
  Input::SimulateKey(KeyCode::Space, true);
  engine.Step(kFrame);
  EXPECT_TRUE(InputBindings::Held("Fire"));

  // Jump now stands first and Fire second, so a name still resolved to its place in the old table
  // would read the wrong entry.
  Load("button Jump keys=J\nbutton Fire keys=F\n");
  engine.Step(kFrame);
  EXPECT_FALSE(InputBindings::Held("Fire")) << "Space no longer fires";
  Input::SimulateKey(KeyCode::F, true);
  Input::SimulateKey(KeyCode::J, true);
  engine.Step(kFrame);
  EXPECT_TRUE(InputBindings::Held("Fire"));
  EXPECT_TRUE(InputBindings::Held("Jump"));

  InputBindings::Clear();
  engine.Step(kFrame);
  // F is still down here; with the table empty no key leads to Fire any more.
  EXPECT_FALSE(InputBindings::Held("Fire"));
  Load("button Fire keys=F\n");
  engine.Step(kFrame);
  EXPECT_TRUE(InputBindings::Held("Fire")) << "the key still held counts under the new table";
  Input::SimulateKey(KeyCode::Space, false);
  Input::SimulateKey(KeyCode::F, false);
  Input::SimulateKey(KeyCode::J, false);
}

TEST(ShippedBindings, BindEveryNameTheControlsFeed) {
  std::string error;
  ASSERT_TRUE(InputBindings::Load(AssetsDir() + "/input/bindings.txt", error)) << error;
  for (const char* name : {"FireBullets", "FireMissile", "Aim", "GetInVehicle", "GetOutVehicle", "Throttle", "Reverse",
                           "SteerLeft", "SteerRight", "Pause", "Horizontal", "Vertical", "Up/Down", "ThrottleLever",
                           "Look X", "Look Y"}) {
    const InputBinding* b = InputBindings::Find(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_FALSE(b->label.empty()) << name;
    // A key, a negative key or a pad control is enough. A name bound to nothing but a pointer
    // button would fail here.
    EXPECT_FALSE(b->keys.empty() && b->negative.empty() && b->pad.empty()) << name << " is bound to something";
  }
  const std::string table = InputBindings::ControlsTable();
  // One whole row is matched, so the order of the columns counts: name, label, keys, a column that
  // is empty for this button, and the pad control.
  EXPECT_NE(table.find("| GetInVehicle | Get in (standing at a vehicle's door) | E |  | Y |"), std::string::npos)
      << table;
  // There is no fixture here to do it, and the static table would otherwise stay loaded for
  // whatever test runs next in the process.
  InputBindings::Clear();
}

}  // namespace
