#pragma once

// One whole frame of view 0 on the device, as the render thread draws it
// after the hand-over.

struct RyDListSceneRecord;

namespace ry::test {

// Hands view 0 over as the main thread left it (its listed lights become the
// frame's light records) and draws one frame: render context 0, cleared,
// with the scene record as its main layer and the view's lights pass filled.
void DrawViewFrame(RyDListSceneRecord* mainLayer);
// The frame's tables, the view records and the pass table as before.
void ForgetViewFrame();

} // namespace ry::test
