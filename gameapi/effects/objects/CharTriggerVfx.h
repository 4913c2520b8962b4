#pragma once

// The placed-effect side of the character system's "VFX" animation
// triggers: the effect operations its tracked and one-shot triggers use, on
// the placed-effect thing of the character's level container, and the name
// look-ups of both effect trigger kinds.

// Fills the visual-effect operations and the effect names of the character
// system, keeping the particle operations already installed.
void CharTriggerVfx_InstallServices();
