// One wording for every screen that loads another.
#include "ui/LoadFailure.h"

#include "platform/core/Log.h"
#include "platform/ui/Notice.h"

namespace game {

void ShowLoadFailure(const std::string& sceneName) {
  const std::string text = sceneName + " could not be loaded: its files are damaged.";
  eng::Log::Error(eng::Printable("game: " + text + " Staying on this screen."));
  eng::Notice::Show(text);
}

}  // namespace game
