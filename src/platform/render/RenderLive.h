// Live-component lists the renderer and the static look-ups (Camera::main,
// Light::main, RenderSettings::current) read, so nothing walks the whole
// scene each frame. Private to the render folder.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/core/Engine.h"

namespace eng::render_detail {

// Monotonic creation stamp used for "ties: the first created".
unsigned long long NextOrder();

template <class T>
std::vector<T*>& Live() {
  static std::vector<T*> items;
  return items;
}

template <class T>
void AddLive(T* c) {
  auto& v = Live<T>();
  if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
}

template <class T>
void RemoveLive(T* c) {
  auto& v = Live<T>();
  v.erase(std::remove(v.begin(), v.end(), c), v.end());
}

// Live components of the current engine only: tests make engines one after
// another and a stale engine's components must not leak into the next.
template <class T>
bool InCurrentEngine(const T* c) {
  return Engine::Current() && &c->gameObject().engine() == Engine::Current() && c->isLive();
}

}  // namespace eng::render_detail
