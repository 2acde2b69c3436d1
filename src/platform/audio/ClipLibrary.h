// The game's sounds, synthesised from code on first use (nothing is shipped or
// downloaded). One shared, immutable set per process: clips are pure data and
// deterministic, so a global look-up by name is safe and spares every caller
// from threading a library object through.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace eng {

class ClipLibrary {
 public:
  // The shared clip of that name; nullptr and an error line when unknown.
  static std::shared_ptr<AudioClip> Get(const std::string& name);
  // Every clip name, in a fixed order.
  static const std::vector<std::string>& Names();
  // Builds the shared set now, so the first Get in play does not pay for it.
  static void Preload();
  // A freshly built clip, independent of the shared set; nullptr when unknown.
  static std::shared_ptr<AudioClip> Synthesise(const std::string& name);
};

}  // namespace eng
