#pragma once

// Fills the destroyable objects' empty hook entries with the game's own
// services (entries a unit or a test installed are kept).
void BlowUp_InstallGameHooks();
