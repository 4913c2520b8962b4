#pragma once

#include <cstdint>

class BlowUp;

// A hit that broke something: a player attacker's pad rumbles at the strength and the camera jolts a
// little (the attacker is a character).
void BlowUp_RumbleAndJolt(void* character, float strength);

// The game's frame counter (the respawn blink, the AI visit stamps) and
// running clock in seconds (the shiny pulse); 0 before the framework runs.
uint32_t BlowUp_FrameCounter();
float BlowUp_Clock();
// Whether the bolt never bounces; the bounce off the object: the bolt's
// flight mirrored about the way from the object's centre to the bolt.
bool BlowUp_BoltNoBounce(void* bolt);
void BlowUp_BounceBolt(void* bolt, BlowUp* from);
struct WorldInfo;
// Whether something other than the object stops the sight ray from the point
// to its centre.
bool BlowUp_AimBlocked(WorldInfo* level, const float* from, BlowUp* target);
// A ray through the level's collision world from one point to another: the
// hit point and normal, and the body hit (when asked).
bool BlowUp_CastRay(const float* from, const float* to, float* hit, float* normal, const void** body);
// The ground height under the point (kBlowUpNoGround for none).
float BlowUp_GroundHeight(const float* at);
class KuboSpecial;
// The shiny objects' grey pulse on the special's drawn record.
void BlowUp_TintSpecial(KuboSpecial* special, uint8_t grey, uint8_t alpha);
// The special drawn at a matrix with an opacity (the editor's ghost), its own
// drawn record left as it was.
void BlowUp_DrawSpecialFaded(KuboSpecial* special, const float* matrix, uint8_t alpha);
