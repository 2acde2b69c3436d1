// Holds the mesh an object shows; the MeshRenderer beside it draws it. Kept
// apart from the renderer so colliders and the combiner can read the mesh of
// an object that is not drawn.
#pragma once

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace eng {

template <class C> class ClassBuilder;

class MeshFilter : public Component {
 public:
  MeshPtr sharedMesh;  // scene field "mesh"

  // Builds a mesh loaded as a recipe (see Mesh::SetRecipe).
  void Awake() override;

  static void Reflect(ClassBuilder<MeshFilter>& b);
};

}  // namespace eng
