// Registration of the marker; Show and Hide are callable by name so buttons,
// delayed calls and host messages can toggle a blip too.
#include "platform/packages/minimap/MiniMapMarker.h"

namespace eng {

void MiniMapMarker::Reflect(ClassBuilder<MiniMapMarker>& b) {
  b.Field("color", &MiniMapMarker::color)
      .Field("visible", &MiniMapMarker::visible)
      .Field("size", &MiniMapMarker::size)
      .Field("sprite", &MiniMapMarker::sprite)
      .Op("Show", &MiniMapMarker::Show)
      .Op("Hide", &MiniMapMarker::Hide);
}

ENG_COMPONENT(MiniMapMarker, 0);

}  // namespace eng
