#include "ry2api/ry3d/ryrenderframe.h"

void RyRenderFrameEnd()
{
    // Each view's pass closes its own scene, and the frame's recordings wait
    // for the hand-over at the frame end: nothing is left open here.
}
