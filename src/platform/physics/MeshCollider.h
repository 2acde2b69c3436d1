// Triangle-mesh collider for level geometry. Without a mesh of its own it
// takes the MeshFilter's mesh on the same object when it wakes. Static (or
// kinematic) as triangles; on a moving body it collides as the convex hull.
#pragma once

#include "platform/physics/Collider.h"
#include "platform/render/Mesh.h"

namespace eng {

class MeshCollider : public Collider {
 public:
  MeshPtr sharedMesh;
  bool convex = false;  // collide as the convex hull even when static
  Kind kind() const override { return Kind::Mesh; }
  void Awake() override;
  static void Reflect(ClassBuilder<MeshCollider>& b);
};

}  // namespace eng
