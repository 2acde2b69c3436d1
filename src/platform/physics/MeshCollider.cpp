// Mesh collider: falls back to the MeshFilter's mesh on its object when it
// wakes without one, as level pieces are usually drawn and collided alike.
#include "platform/physics/MeshCollider.h"

#include "platform/core/Engine.h"
#include "platform/render/MeshFilter.h"

namespace eng {

void MeshCollider::Awake() {
  if (!sharedMesh) {
    if (Ref<MeshFilter> mf = GetComponent<MeshFilter>()) sharedMesh = mf->sharedMesh;
  }
  // A mesh read from a scene file is made when it is first needed.
  if (sharedMesh) sharedMesh->BuildPending();
  Collider::Awake();
}

void MeshCollider::Reflect(ClassBuilder<MeshCollider>& b) {
  InheritReflection<Collider>(b);
  b.Field("sharedMesh", &MeshCollider::sharedMesh)
      .Field("mesh", &MeshCollider::sharedMesh)
      .Field("convex", &MeshCollider::convex);
}

ENG_COMPONENT(MeshCollider, 0);

}  // namespace eng
