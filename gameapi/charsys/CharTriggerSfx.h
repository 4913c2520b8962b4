#pragma once

// Sound triggers of character animations: the trigger's or the character's
// own sample, the chance roll, one play per locator, and looping sounds kept
// alive through the character's tracked entry.

#include "gameapi/charsys/CharInst.h"

#include <cstdint>

void CharTrigger_PlaySFX(const CharTriggerContext* context);
void CharTrigger_PlaySFXAtLocator(CharInst* character, int32_t sample, int32_t locator, const float* offset,
                                  uint32_t flags, float volumeFactor);
void CharInst_StartTrackedSFX(CharInst* character, int32_t sample, int32_t locator, const float* position,
                              float volumeFactor);
