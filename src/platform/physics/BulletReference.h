// A bare Bullet world (no engine layer) laid out like a scene of boxes, for
// the benchmark that prices our layer against direct Bullet calls. It lives
// here because only this folder's sources may include Bullet.
#pragma once

#include <memory>

#include "platform/core/Math.h"

namespace eng {

class BulletReference {
 public:
  // A 200 x 200 ground and `boxes` unit boxes on a 10 x 10 grid, 1.5 m apart,
  // in layers starting 1 m up: the same layout as the benchmark's scene.
  // Sleepless boxes never deactivate (sleep thresholds 0).
  explicit BulletReference(int boxes, bool sleepless = false);
  ~BulletReference();
  void Step(float dt);
  // Casts `count` rays straight down over the grid; returns the hits.
  int CastRays(int count);
  Vector3 BoxPosition(int index) const;
  int AwakeCount() const;

  static Vector3 GridPosition(int index);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
