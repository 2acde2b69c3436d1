// With a real window the input module polls SDL every frame; scripted input
// and the cursor settings must work the same there. Skipped without a
// display (run under scripts/with-display.sh).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/AudioModule.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputBindings.h"
#include "platform/render/Window.h"
#include "support/Display.h"

using namespace eng;

namespace {

TEST(WindowedInputTest, ScriptAndCursorWorkWithAWindow) {
  Log::SetEcho(false);
  if (!testsupport::HaveDisplay()) GTEST_SKIP() << testsupport::kNoDisplay;
  Application::Reset();
  setenv("GAME_AUDIO", "silent", 1);
  Engine engine;
  WindowOptions o;
  o.hidden = true;
  o.width = 640;
  o.height = 360;
  if (!Window::Open(engine, o)) GTEST_SKIP() << "no window here";
  EXPECT_FALSE(Application::isHeadless());
  InputScript script;
  std::string error;
  ASSERT_TRUE(script.LoadText("0 press FireBullets\n0 key W down\n0.1 release FireBullets\n", "w", error)) << error;
  script.Attach(engine);
  engine.Step(1.0 / 60);
  EXPECT_TRUE(InputBindings::Pressed("FireBullets"));
  EXPECT_TRUE(Input::GetKey(KeyCode::W));
  Application::SetCursorLocked(true);
  Application::SetCursorVisible(false);
  for (int i = 0; i < 10; ++i) engine.Step(1.0 / 60);
  EXPECT_FALSE(InputBindings::Held("FireBullets"));
  EXPECT_TRUE(Application::cursorLocked());
  EXPECT_EQ(engine.Module<AudioModule>().backendName(), "silent");
  Application::Reset();
  script.Detach();
  Window::Close();
}

}  // namespace
