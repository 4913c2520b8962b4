#pragma once

// How big a detonator being picked up is drawn over the pick-up animation.

// The picked-up detonator's scale at frame c of an animation with exit frame
// x and key frames h, e and b (0: not drawn).
float Detonator_PickUpScale(float c, float x, float h, float e, float b);
