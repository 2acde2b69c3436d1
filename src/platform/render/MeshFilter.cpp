// Mesh holder component: only the scene field, the drawing is the renderer's.
#include "platform/render/MeshFilter.h"

#include "platform/core/Engine.h"

namespace eng {

void MeshFilter::Reflect(ClassBuilder<MeshFilter>& b) { b.Field("mesh", &MeshFilter::sharedMesh); }

ENG_COMPONENT(MeshFilter, 0);

}  // namespace eng
