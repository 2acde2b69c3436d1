// A counter raised on every change of the hierarchy (parents, child order,
// objects made or removed), of what is active, enabled or live, and of
// objects' component lists, before and after the hooks such a change runs.
// Lets look-ups that walk the hierarchy (the interface's element list) keep
// their answer while none of that moved.
#pragma once

#include <cstdint>

namespace eng {

std::uint64_t StructureStamp();
void NoteStructureChange();  // engine internal: the engine's own changes call it

}  // namespace eng
