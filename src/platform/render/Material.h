// Surface description shared by every renderer that names it: a colour, an
// optional image synthesised in code (no image files exist) or a pattern
// computed in the shader, transparency, emission and a sun highlight.
// Materials compare by identity, so scene files naming the same shared
// material get the same instance.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace eng {

class Material {
 public:
  static constexpr const char* kAssetKind = "Material";
  enum class Pattern { None, Checker, Stripes, Noise, Water };

  std::string name;
  Color color = Color::white();
  Pattern pattern = Pattern::None;
  Color color2 = Color(0.5f, 0.5f, 0.5f, 1.0f);  // second colour of the pattern
  float patternScale = 1.0f;                     // pattern cells per metre
  bool transparent = false;                      // blended with color.a, drawn after opaques
  float emission = 0.0f;                         // 0 lit normally .. 1 unlit full colour
  // A TextureSynth image multiplied into the colour, laid on the face from
  // the side it faces most (so boxes, walls and ground need no uv), one
  // repeat every `textureScale` metres. With `texture2` the two images are
  // blended by the vertex colour's alpha (1 = texture, 0 = texture2), which
  // is how terrains paint beaches and rock. The water pattern uses "water"
  // as its ripple map unless `texture` names another.
  std::string texture;
  std::string texture2;
  float textureScale = 4.0f;
  float specular = 0.0f;  // strength of the sun's highlight, 0 for none
};

using MaterialPtr = std::shared_ptr<Material>;

// Named shared materials from assets/materials.json, loaded on first use.
// Null (and `error` set) when there is no such name.
MaterialPtr FindSharedMaterial(const std::string& name, std::string* error = nullptr);
// Every shared material, in name order (the renderer prepares their shaders).
std::vector<MaterialPtr> SharedMaterials();
// Resolves a scene value: a name of a shared material or an inline object
// {"color":[r,g,b,a],"pattern":"checker","color2":[...],"patternScale":2,
//  "transparent":true,"emission":0.5,"name":"..."}. Equal inline objects give
// the same instance.
MaterialPtr LoadMaterialJson(const std::string& json, std::string& error);
// Resolves {"primitive":"box","size":[x,y,z]} and the other primitives (see
// Material.cpp for the keys). Equal descriptions give the same instance.
MeshPtr LoadMeshJson(const std::string& json, std::string& error);
// Forgets cached shared and inline assets (tests; a changed materials file).
void ClearRenderAssetCache();

}  // namespace eng
