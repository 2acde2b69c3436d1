// Static scenery merging as a level sees it: which renderers go dark, where
// the merged meshes end up (the parent itself or "Combined mesh" children),
// which submesh each material slot takes, and that the merged geometry sits
// in the same world place as the sources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "scene/CombineChildren.h"

using namespace eng;
using namespace game;

namespace {

// Builds small hierarchies under a moved, turned and scaled parent, runs the merge on them and
// inspects the resulting components. A test creates its props first and then calls Combine, which
// adds the component and steps the engine once. Results are found either on the parent or through
// CombinedChildren. Materials are compared by pointer and source geometry is recognised by
// triangle count, while WorldBox compares places in world space.
MaterialPtr NewMaterial(const std::string& name) {
  auto m = std::make_shared<Material>();
  m->name = name;
  return m;
}

// A box whose first 2 triangles form submesh 0 and the other 10 submesh 1,
// so triangle counts tell which submesh was taken.
MeshPtr TwoPartBox() {
  // Works on a copy, so the mesh returned by Box is left as it was. The indices are flattened
  // first and then cut after 6, because three indices make a triangle and 6 make the 2 triangles
  // of submesh 0.
  auto mesh = std::make_shared<Mesh>(*MeshPrimitives::Box());
  std::vector<uint32_t> all;
  for (const auto& s : mesh->submeshes) all.insert(all.end(), s.begin(), s.end());
  mesh->submeshes = {std::vector<uint32_t>(all.begin(), all.begin() + 6), std::vector<uint32_t>(all.begin() + 6, all.end())};
  mesh->MarkChanged();
  return mesh;
}

struct WorldBox {
  // Starts inside out, so the first point added sets both corners. A box that got no points keeps
  // min above max.
  Vector3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
  void Add(const Vector3& p) {
    min = Vector3::Min(min, p);
    max = Vector3::Max(max, p);
  }
};

// World-space bounds of the vertices the mesh's triangles use.
void AddWorld(WorldBox& box, const Mesh& mesh, const Transform& t) {
  // Goes through the indices, so a vertex shared by several triangles is added more than once,
  // which does not alter a minimum or maximum.
  for (const auto& s : mesh.submeshes)
    for (uint32_t i : s) box.Add(t.TransformPoint(mesh.positions[i]));
}

class CombineChildrenTest : public ::testing::Test {
 protected:
  // The parent comes from the engine in the initialiser list. That works because engine is
  // declared before parent, and members are built in order of declaration.
  CombineChildrenTest() : parent(engine.CreateObject("Scenery")) {
    Log::Clear();
    // With a turn of 90 degrees and a scale of 2, a prop at local (1, 0, 0) lies 2 units from the
    // parent in the world, so leaving out either part of the conversion shows up in the bounds.
    parent.transform().SetPosition(Vector3(5, 1, -2));
    parent.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    parent.transform().SetLocalScale(Vector3(2, 2, 2));
  }

  // Puts the prop directly under the parent unless another transform is given. The fixed local
  // rotation means that the merge has to carry over each prop's own turn as well as its offset.
  GameObject& Prop(const std::string& name, MeshPtr mesh, std::vector<MaterialPtr> materials,
                   const Vector3& localPos, Transform* under = nullptr) {
    GameObject& go = engine.CreateObject(name, under ? under : &parent.transform());
    go.transform().SetLocalPosition(localPos);
    go.transform().SetLocalRotation(Quaternion::Euler(10, 20, 30));
    go.AddComponent<MeshFilter>().sharedMesh = std::move(mesh);
    go.AddComponent<MeshRenderer>().sharedMaterials = std::move(materials);
    return go;
  }

  // Looks at direct children only and keeps their order, which the three material test relies on
  // when it compares the list of materials.
  std::vector<GameObject*> CombinedChildren() const {
    std::vector<GameObject*> out;
    for (Transform* c : parent.transform().children())
      if (c->gameObject().name() == "Combined mesh") out.push_back(&c->gameObject());
    return out;
  }

  // One step is enough for the merge to be finished, so tests can check results straight after
  // this call.
  void Combine() {
    parent.AddComponent<CombineChildren>();
    engine.Step(1.0 / 60);
  }

  // Must stay above parent, which is bound to an object this engine creates.
  Engine engine;
  GameObject& parent;
  MaterialPtr stone = NewMaterial("stone"), wood = NewMaterial("wood"), metal = NewMaterial("metal");
};

TEST_F(CombineChildrenTest, DisabledRenderersEmptyFiltersAndInactiveObjectsAreLeftAlone) {
  GameObject& used = Prop("Used", MeshPrimitives::Box(), {stone}, Vector3(1, 0, 0));
  GameObject& dark = Prop("Dark", MeshPrimitives::Box(), {stone}, Vector3(2, 0, 0));
  // This renderer is off before and after the merge, so its flag alone cannot show that it was
  // skipped. The triangle count at the end does: one box means that only Used was taken.
  dark.GetComponent<MeshRenderer>()->SetEnabled(false);
  GameObject& empty = Prop("Empty", nullptr, {stone}, Vector3(3, 0, 0));
  GameObject& asleep = Prop("Asleep", MeshPrimitives::Box(), {stone}, Vector3(4, 0, 0));
  // Deactivating the object leaves the renderer's own enabled flag at true, and the check below
  // expects the merge not to touch it.
  asleep.SetActive(false);
  Combine();

  EXPECT_FALSE(used.GetComponent<MeshRenderer>()->enabled());
  // Only the renderer of a merged source goes dark. The object itself stays active.
  EXPECT_TRUE(used.activeSelf());
  EXPECT_FALSE(dark.GetComponent<MeshRenderer>()->enabled());
  EXPECT_TRUE(empty.GetComponent<MeshRenderer>()->enabled());
  EXPECT_TRUE(asleep.GetComponent<MeshRenderer>()->enabled());

  Ref<MeshFilter> merged = parent.GetComponent<MeshFilter>();
  ASSERT_TRUE(merged);
  ASSERT_TRUE(merged->sharedMesh);
  EXPECT_EQ(merged->sharedMesh->TriangleCount(), MeshPrimitives::Box()->TriangleCount());
}

TEST_F(CombineChildrenTest, OneMaterialGoesOnTheParentWithNoNewObjects) {
  GameObject& a = Prop("A", MeshPrimitives::Box(), {stone}, Vector3(1, 0, 0));
  GameObject& b = Prop("B", MeshPrimitives::Sphere(), {stone}, Vector3(-2, 1, 0));
  // Counted before the merge so that a new child under any name would be noticed, not just one
  // called "Combined mesh".
  const size_t childrenBefore = parent.transform().children().size();
  WorldBox before;
  AddWorld(before, *a.GetComponent<MeshFilter>()->sharedMesh, a.transform());
  AddWorld(before, *b.GetComponent<MeshFilter>()->sharedMesh, b.transform());
  Combine();

  EXPECT_EQ(parent.transform().children().size(), childrenBefore);
  EXPECT_TRUE(CombinedChildren().empty());
  Ref<MeshRenderer> r = parent.GetComponent<MeshRenderer>();
  Ref<MeshFilter> f = parent.GetComponent<MeshFilter>();
  ASSERT_TRUE(r);
  ASSERT_TRUE(f);
  EXPECT_TRUE(r->enabled());
  EXPECT_EQ(r->sharedMaterial(), stone);
  ASSERT_TRUE(f->sharedMesh);
  // Both sources must be in the result exactly once: a lost or doubled source would change this
  // sum.
  EXPECT_EQ(f->sharedMesh->TriangleCount(), MeshPrimitives::Box()->TriangleCount() + MeshPrimitives::Sphere()->TriangleCount());

  // Drawn through the parent's transform, the merged mesh covers exactly
  // the place the two sources covered.
  WorldBox after;
  AddWorld(after, *f->sharedMesh, parent.transform());
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(after.min[i], before.min[i], 1e-3f) << i;
    EXPECT_NEAR(after.max[i], before.max[i], 1e-3f) << i;
  }
}

TEST_F(CombineChildrenTest, ThreeMaterialsMakeThreeCombinedChildren) {
  Prop("A", MeshPrimitives::Box(), {stone}, Vector3(1, 0, 0));
  Prop("B", MeshPrimitives::Box(), {wood}, Vector3(2, 0, 0));
  // The group has no mesh of its own. It puts C and D one level deeper, so the test also covers
  // sources that are not direct children.
  GameObject& group = engine.CreateObject("Group", &parent.transform());
  Prop("C", MeshPrimitives::Box(), {metal}, Vector3(3, 0, 0), &group.transform());
  Prop("D", MeshPrimitives::Box(), {stone}, Vector3(4, 0, 0), &group.transform());
  Combine();

  std::vector<GameObject*> made = CombinedChildren();
  ASSERT_EQ(made.size(), 3u);
  std::vector<MaterialPtr> seen;
  for (GameObject* go : made) {
    // The merged vertices are stored in the parent's space, so the new child needs an identity
    // local pose. Any offset, turn or scale here would be applied on top and displace the
    // geometry.
    EXPECT_EQ(go->transform().localPosition(), Vector3::zero());
    EXPECT_EQ(go->transform().localRotation(), Quaternion::identity());
    EXPECT_EQ(go->transform().localScale(), Vector3::one());
    Ref<MeshRenderer> r = go->GetComponent<MeshRenderer>();
    Ref<MeshFilter> f = go->GetComponent<MeshFilter>();
    ASSERT_TRUE(r);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->sharedMesh);
    EXPECT_TRUE(r->enabled());
    seen.push_back(r->sharedMaterial());
    // Stone is used by A and by D inside the group, so its mesh holds two boxes. Wood and metal
    // have one each.
    const int boxes = r->sharedMaterial() == stone ? 2 : 1;
    EXPECT_EQ(f->sharedMesh->TriangleCount(), boxes * MeshPrimitives::Box()->TriangleCount());
  }
  // The order is that in which materials are first met: A brings stone, B wood and C metal, while
  // D joins the existing stone group.
  EXPECT_EQ(seen, (std::vector<MaterialPtr>{stone, wood, metal}));
  EXPECT_FALSE(parent.GetComponent<MeshRenderer>());
}

TEST_F(CombineChildrenTest, ExtraMaterialSlotsTakeTheLastSubmesh) {
  // Slot 0 takes submesh 0 with 2 triangles and slot 1 takes submesh 1 with 10. Slot 2 has no
  // submesh of its own and falls back to submesh 1, so the same 10 triangles appear under both
  // wood and metal.
  Prop("Two parts", TwoPartBox(), {stone, wood, metal}, Vector3(1, 0, 0));
  Combine();
  std::vector<GameObject*> made = CombinedChildren();
  ASSERT_EQ(made.size(), 3u);
  for (GameObject* go : made) {
    const MaterialPtr m = go->GetComponent<MeshRenderer>()->sharedMaterial();
    const int triangles = go->GetComponent<MeshFilter>()->sharedMesh->TriangleCount();
    EXPECT_EQ(triangles, m == stone ? 2 : 10) << m->name;
  }
}

TEST_F(CombineChildrenTest, TheParentsOwnMeshIsMergedLikeAnyOther) {
  parent.AddComponent<MeshFilter>().sharedMesh = MeshPrimitives::Box();
  MeshRenderer& own = parent.AddComponent<MeshRenderer>();
  own.sharedMaterials = {stone};
  Prop("A", MeshPrimitives::Box(), {stone}, Vector3(3, 0, 0));
  Combine();
  // The parent's renderer is a source and also the place for the single material result, so it has
  // to end up enabled even though sources are switched off.
  EXPECT_TRUE(own.enabled());
  // The existing filter is reused. Its mesh is replaced by the merged one, which holds the
  // parent's box and A's box.
  EXPECT_EQ(parent.GetComponents<MeshFilter>().size(), 1u);
  EXPECT_EQ(parent.GetComponent<MeshFilter>()->sharedMesh->TriangleCount(), 2 * MeshPrimitives::Box()->TriangleCount());
}

TEST_F(CombineChildrenTest, TheParentsOwnRendererStaysOffWhenSeveralMaterialsSplit) {
  parent.AddComponent<MeshFilter>().sharedMesh = MeshPrimitives::Box();
  MeshRenderer& own = parent.AddComponent<MeshRenderer>();
  own.sharedMaterials = {stone};
  Prop("A", MeshPrimitives::Box(), {wood}, Vector3(3, 0, 0));
  Combine();
  // Stone and wood give two groups, which go to two new children. The parent's box is drawn by one
  // of them, so leaving this renderer on would draw it twice.
  EXPECT_FALSE(own.enabled());
  EXPECT_EQ(CombinedChildren().size(), 2u);
}

TEST_F(CombineChildrenTest, WorksOnceAtStart) {
  Prop("A", MeshPrimitives::Box(), {stone}, Vector3(1, 0, 0));
  Combine();
  // Holding the pointer lets the later check tell a rebuilt mesh from the untouched one, even if
  // the geometry were equal.
  MeshPtr merged = parent.GetComponent<MeshFilter>()->sharedMesh;
  GameObject& late = Prop("Late", MeshPrimitives::Box(), {wood}, Vector3(2, 0, 0));
  for (int i = 0; i < 3; ++i) engine.Step(1.0 / 60);
  // A prop added after the merge keeps drawing itself, so scenery has to be in place before the
  // component starts.
  EXPECT_TRUE(late.GetComponent<MeshRenderer>()->enabled());
  EXPECT_EQ(parent.GetComponent<MeshFilter>()->sharedMesh, merged);
  EXPECT_TRUE(CombinedChildren().empty());
}

}  // namespace
