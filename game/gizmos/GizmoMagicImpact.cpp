// What a part thrown by magic does when it lands, felt and heard by every player.

#include "game/gizmos/GizmoMagic.h"

#include "game/basics/GameRandom.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/spells/MagicCasting.h"

namespace {
constexpr int32_t kImpactSound = 137;
constexpr uint32_t kEveryPlayer = 0xFFFFFFFFu;
} // namespace

void GizmoMagic_ThrowImpact(const float* at)
{
    MagicCast_CameraJolt(0.7f);
    MagicCast_CameraShake((Game_Random() & 1) ? 0.4f : -0.4f);
    GamePad_RumbleAllPlayers(0.6f, 1.0f, 0);
    GameSfx_Play(kImpactSound, at, kEveryPlayer);
}
