// Mesh renderer registration. Live renderers are listed (see RenderLive.h)
// so the draw pass visits only what can be seen.
#include "platform/render/MeshRenderer.h"

#include "platform/core/Engine.h"
#include "platform/render/RenderLive.h"

namespace eng {

MeshRenderer::~MeshRenderer() { render_detail::RemoveLive(this); }
void MeshRenderer::OnEnable() { render_detail::AddLive(this); }
void MeshRenderer::OnDisable() { render_detail::RemoveLive(this); }

void MeshRenderer::Reflect(ClassBuilder<MeshRenderer>& b) {
  b.Field("materials", &MeshRenderer::sharedMaterials);
  b.Field("castShadows", &MeshRenderer::castShadows);
  b.Field("receiveShadows", &MeshRenderer::receiveShadows);
}

ENG_COMPONENT(MeshRenderer, 0);

}  // namespace eng
