#include "game/characters/CharacterSettings.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/hud/TorpedoPackets.h"

namespace {
CharacterScriptSettings gSettings[kCharacterPoolSize];
} // namespace

CharacterScriptSettings* Character_ScriptSettings(const CharacterInstance* c)
{
    return c && c->index < kCharacterPoolSize ? &gSettings[c->index] : nullptr;
}

void Character_ResetScriptSettings(const CharacterInstance* c)
{
    if (CharacterScriptSettings* s = Character_ScriptSettings(c)) {
        TorpedoPacket_Free(&s->torpedoPacket);
        *s = CharacterScriptSettings{};
    }
}

void Characters_ResetScriptSettings()
{
    for (CharacterScriptSettings& s : gSettings) {
        TorpedoPacket_Free(&s.torpedoPacket);
        s = CharacterScriptSettings{};
    }
}

void Character_SetGravity(CharacterInstance* c, int32_t on)
{
    if (!c)
        return;
    if (on) {
        c->behaviourFlags[1] &= ~kBehaviour2GravityOff;
        return;
    }
    c->behaviourFlags[1] |= kBehaviour2GravityOff;
    c->velocity[1] = 0.0f;
}

void Character_SetVehicleDamageStage(CharacterInstance* c, int32_t stage)
{
    CharacterScriptSettings* s = Character_ScriptSettings(c);
    if (!s || stage < 0 || stage >= kVehicleDamageStages)
        return;
    VehicleDamageStageRecord& r = s->vehicleDamageStages[stage];
    r.flags |= kDamageStageDefined;
    r.flags = (c->vehicleFlags & (1u << 2)) ? (r.flags | kDamageStageArmour) : (r.flags & ~kDamageStageArmour);
    r.layersOn = s->vehicleLayersOn;
    r.layersOff = s->vehicleLayersOff;
}
