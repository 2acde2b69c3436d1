// Progress of an asynchronous scene load. A held load (allowSceneActivation
// false) stops at 0.9 until released; routines can co_await it.
#pragma once

namespace eng {

class AsyncOperation {
 public:
  float progress = 0.0f;
  bool isDone = false;
  bool allowSceneActivation = true;
  bool failed = false;
};

}  // namespace eng
