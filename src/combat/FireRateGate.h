// The timing gate every weapon shares: an event is allowed once game time is
// past mark + rate; the mark then moves to now + rate, so events end up more
// than twice the rate apart. Kept in one place so all weapons agree.
#pragma once

#include "platform/core/Time.h"

namespace game {

// True when the event may happen now; moves `mark` as described above.
inline bool PassFireRateGate(float& mark, float rate) {
  const float now = eng::Time::time();
  if (!(now > mark + rate)) return false;
  mark = now;
  mark += rate;
  return true;
}

}  // namespace game
