#pragma once

// The main pass's character steps: every active character's shadow settings
// and shadow quads, then the characters' near pass with the blob shadows
// queued for the frame.
void Characters_ShadowStep();
void Characters_Draw();
