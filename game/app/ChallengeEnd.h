#pragma once

// The challenge's end screen: its sound, then the level marked finished and the next chosen.

// The end screen's update with the screen timer in seconds.
void Challenge_EndUpdate(const float* timer);
