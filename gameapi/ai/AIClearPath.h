#pragma once

// Whether a walker can move straight from one point to another: nothing of
// the physics world stands in the way at its knees or at its head.

// 1 when the path is clear: the lines from one point to the other, raised by
// half the height and by the height, meet nothing; each line runs on past the
// far point by the forward size, where the walker's front reaches. 1 without
// a physics world. Every body of the world counts: a caller keeps its own
// walker's body out of the queries.
int AI_IsPathClear(const float* from, const float* to, float forward, float height);
