// Registration of the marker; Show and Hide are callable by name so buttons,
// delayed calls and host messages can toggle a blip too.
#include "platform/packages/minimap/MiniMapMarker.h"

namespace eng {

namespace {
// The engine's markers; a destroyed one drops out when the list is next read.
class MarkerList : public EngineModule {
 public:
  using EngineModule::EngineModule;
  std::vector<Ref<MiniMapMarker>> markers;
};
}  // namespace

void MiniMapMarker::Awake() { gameObject().engine().Module<MarkerList>().markers.emplace_back(this); }

const std::vector<Ref<MiniMapMarker>>& MiniMapMarker::All(Engine& engine) {
  auto& list = engine.Module<MarkerList>().markers;
  std::erase_if(list, [](const Ref<MiniMapMarker>& m) { return !m; });
  return list;
}

bool MiniMapMarker::WorldPosition(const Vector3& from, Vector3& out) const {
  if (!followChildren) {
    out = transform().position();
    return true;
  }
  bool found = false;
  float best = 0;
  for (Transform* child : transform().children()) {
    GameObject& piece = child->gameObject();
    if (!piece.activeInHierarchy()) continue;
    if (auto own = piece.GetComponent<MiniMapMarker>(); own && !own->visible) continue;
    const Vector3 p = child->position();
    const float dx = p.x - from.x, dz = p.z - from.z;
    const float d = dx * dx + dz * dz;
    if (!found || d < best) {
      found = true;
      best = d;
      out = p;
    }
  }
  return found;
}

void MiniMapMarker::Reflect(ClassBuilder<MiniMapMarker>& b) {
  b.Field("color", &MiniMapMarker::color)
      .Field("visible", &MiniMapMarker::visible)
      .Field("size", &MiniMapMarker::size)
      .Field("sprite", &MiniMapMarker::sprite)
      .Field("followChildren", &MiniMapMarker::followChildren)
      .Op("Show", &MiniMapMarker::Show)
      .Op("Hide", &MiniMapMarker::Hide);
}

ENG_COMPONENT(MiniMapMarker, 0);

}  // namespace eng
