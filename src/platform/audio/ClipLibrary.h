// The game's sounds, synthesised from code on first use (nothing is shipped or
// downloaded). One shared, immutable set per process: clips are pure data and
// deterministic, so a global look-up by name is safe and spares every caller
// from threading a library object through. A clip handed out is deferred: it
// knows its length at once and makes its samples when first read.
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
  // How many of the shared clips have been synthesised so far.
  static int SynthesisedCount();
  // A freshly built clip, independent of the shared set; nullptr when unknown.
  static std::shared_ptr<AudioClip> Synthesise(const std::string& name);
};

}  // namespace eng
