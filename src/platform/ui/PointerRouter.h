// Routes pointers (mouse, touches, scripted clicks and drags) to interface
// elements of the current engine. Hit testing runs front to back: higher
// canvas sortingOrder first, then later in the hierarchy first; only live
// elements that are raycast targets are hit, and a press goes to one element
// only. The interface never swallows engine input: game code reading
// Input::GetMouseButton still sees every press.
#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/ui/PointerEvents.h"

namespace eng {

class GameObject;

class PointerRouter {
 public:
  // Pointer ids: 0 mouse, 1.. touches, kScriptPointer scripted input.
  static constexpr int kScriptPointer = -1;

  // Window pixels, origin BOTTOM-LEFT (as Input::mousePosition).
  static void PointerDown(int pointerId, Vector2 screenPos);
  static void PointerMove(int pointerId, Vector2 screenPos);
  static void PointerUp(int pointerId, Vector2 screenPos);
  static bool IsPointerDown(int pointerId);

  // Scripted input in canvas units, origin TOP-LEFT (what scripts write): a
  // click presses now and releases on the next frame; a drag presses now,
  // moves by (dx, dy) on the next frame and releases on the one after.
  static void ScriptClick(Vector2 canvasPos);
  static void ScriptDrag(Vector2 canvasPos, Vector2 canvasDelta);
  // Clicks the centre of the element at this object path; false (logged) when
  // there is no active element there.
  static bool ScriptClickPath(const std::string& path);

  // The front-most element hit at this point (canvas units, top-left), or null.
  static GameObject* HitTest(Vector2 canvasPos);
  // Whether a finger at the element's centre would reach it (or one of its
  // children): it is shown and nothing in front of it catches the pointer.
  // What a key standing for an on-screen control asks before pressing it.
  static bool Reaches(const GameObject& element);
  static bool IsOverInterface(Vector2 screenPos);

  // The event being delivered right now (inside handlers and bound operations).
  static const PointerEventData* currentEvent();

  // Conversions between window pixels (bottom-left) and canvas units (top-left).
  static Vector2 ScreenToCanvas(Vector2 screenPos);
  static Vector2 CanvasToScreen(Vector2 canvasPos);
};

}  // namespace eng
