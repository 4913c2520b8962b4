#pragma once

#include <mutex>

// Held over the writes of a scene slot's scene, container and flags, and by
// the frame over its read and use of them: a background load or unload fills
// and clears slots while the main thread's frame walks the table. Nothing
// that calls out is done under it.
std::mutex& SceneTable_SlotLock();
