// Registration of the follow settings; the cameras read them, nothing here runs.
#include "mission/CamStats.h"

namespace game {

void CamStats::Reflect(eng::ClassBuilder<CamStats>& b) {
  b.Field("distance", &CamStats::distance)
      .Field("height", &CamStats::height)
      .Field("rotationDamping", &CamStats::rotationDamping)
      .Field("heightDamping", &CamStats::heightDamping);
}

}  // namespace game

using game::CamStats;
ENG_COMPONENT(CamStats, 0);
