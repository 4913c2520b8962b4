#pragma once

// The take-over code's own hooks are written with it; the start-up hands on
// the swap cooldown (seconds), sets the player labels' scale and clears the
// transformation records.
void TakeOver_InstallHooks(float delay);
