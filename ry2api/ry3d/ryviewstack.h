#pragma once

// Small value stacks of the render views, the render-state stack that
// brackets a client's drawing, and the hook run once after a frame's drawing.

#include <cstdint>

constexpr int32_t RY_VIEW_STACK_VIEWS = 16;
constexpr int32_t RY_VIEW_STACK_DEPTH = 16;

// Pushes a value on a view's stack; a full stack or a view out of range
// keeps nothing (the pop that follows is ignored the same way).
void RyViewStackPush(int32_t view, uint32_t value);
void RyViewStackPop(int32_t view);
// The view's top value (0 when empty) and depth.
uint32_t RyViewStackTop(int32_t view);
int32_t RyViewStackDepth(int32_t view);

// The quick-font mode and flag word, the 2-D coordinate transform and the
// primitive contexts' colour halving: what a client's drawing may change and
// must give back.
struct RyRenderStateStack {
    static constexpr int32_t kDepth = 8;
    // 0 when the stack is full (the state is not saved and the pop that
    // follows restores nothing).
    static int32_t Push();
    static void Pop();
    static int32_t Depth();
};

// A client's drawing over the finished frame (null: none). Run once a frame
// by the frame end's hand-over, on the main thread once the frame's recording
// is done, into a scene of its own that RyDrawFrame draws after the frame's
// drawing and before the present: the render thread only replays it, so the
// hook never records while the main thread records the next frame.
extern void (*RyPostDrawHook)();
// Runs the hook into its own scene and returns that scene's index; -1 with
// no hook, inside an open scene, or when the hook drew nothing.
int32_t RyPostDrawRecord();
