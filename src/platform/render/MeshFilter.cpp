// Mesh holder component: the scene field, and the first wake that builds a
// mesh loaded as a recipe; the drawing is the renderer's.
#include "platform/render/MeshFilter.h"

#include "platform/core/Engine.h"

namespace eng {

void MeshFilter::Awake() {
  if (sharedMesh) sharedMesh->BuildPending();
}

void MeshFilter::Reflect(ClassBuilder<MeshFilter>& b) { b.Field("mesh", &MeshFilter::sharedMesh); }

ENG_COMPONENT(MeshFilter, 0);

}  // namespace eng
