// Procedural meshes that scene files name with their sizes: the game ships no
// model files, so every visible thing is built from these. Each is centred on
// its bounding box (the terrain excepted, see there), wound clockwise seen
// from outside, with outward normals, uv (copied to uv2) and white vertex
// colours. No tangents: our shaders do no normal mapping, and a shape that
// wants them asks Mesh::RecalculateTangents.
#pragma once

#include <string>
#include <vector>

#include "platform/render/Mesh.h"

namespace eng::MeshPrimitives {

// Sizes along x, y, z; every face carries the whole 0..1 uv square.
MeshPtr Box(const Vector3& size = Vector3(1, 1, 1));
// Latitude-longitude sphere: `segments` around, half as many from pole to pole.
MeshPtr Sphere(float radius = 0.5f, int segments = 24);
// Upright along y; `height` is end to end, caps included (at least 2 radius).
MeshPtr Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24);
// Upright along y with flat caps.
MeshPtr Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
// Base disc at y = -height/2, apex at y = +height/2.
MeshPtr Cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
// Flat in x-z facing +y, cut into subdivisions x subdivisions cells.
MeshPtr Plane(float width = 10.0f, float depth = 10.0f, int subdivisions = 10);
// Ring lying in x-z around the y axis.
MeshPtr Torus(float majorRadius = 1.0f, float minorRadius = 0.25f, int segments = 32, int sides = 16);
// Wedge filling the box `size`: the slope climbs from the bottom edge at -z
// to the top edge at +z, with a vertical back face at +z.
MeshPtr Ramp(const Vector3& size = Vector3(1, 1, 1));
// Height grid of columns x rows samples, heights[row * columns + column] in
// metres; columns run along +x over `width`, rows along +z over `depth`.
// Its origin is the corner sample (0, 0), as terrains are placed by corner.
// A short or missing height list reads as 0 for the absent samples. Each
// cell is split along the same diagonal as TerrainCollider's surface, so
// what is drawn is what is walked on. `blend` (same layout, 0..1) goes into
// the vertex colour's alpha as 1 - blend: how much of a material's second
// image shows there (beaches, rock, paths). The cells come in blocks, one
// submesh each with its own bounds (Mesh::submeshBounds), so the renderer
// draws only the blocks in view; every submesh takes the one material, and a
// terrain is kept out of CombineChildren, which merges by material slot.
MeshPtr Terrain(float width, float depth, int columns, int rows, const std::vector<float>& heights,
                const std::vector<float>& blend = {});
// Flat ribbon `width` wide along a polyline (at least two points), each cross
// section level, facing up; uv runs 0..1 across and in metres along. Painted
// markings, raised a little, form a second submesh: "road" a dashed centre
// line and solid edges, "runway" wide centre dashes, edges and threshold
// bars at both ends, "none" (or empty) no second submesh.
MeshPtr Strip(const std::vector<Vector3>& points, float width, const std::string& markings);

}  // namespace eng::MeshPrimitives
