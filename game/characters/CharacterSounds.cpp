#include "game/characters/CharacterSounds.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/support/GameSfx.h"

namespace {

constexpr uint32_t kKindBeast = 1u << 30;
// Mechanical, vehicle and the third voiceless kind make no default cries.
constexpr uint32_t kKindVoiceless = (1u << 4) | (1u << 13) | (1u << 26);
constexpr uint16_t kNoSample = 0xFFFF;

bool Female(const CharacterInstance* c) { return (c->sched & kCharFemaleVoice) != 0; }

// The type's own sample of the entry, when the sound set's voice is the character's.
int32_t OwnSample(const CharacterInstance* c, const CharacterParams* p, int32_t entry)
{
    if (!p || !p->sounds || p->sounds[entry] == kNoSample)
        return -1;
    return ((p->traits & kTypeGirl) != 0) == Female(c) ? p->sounds[entry] : -1;
}

} // namespace

uint32_t Character_PlayerBit(const CharacterInstance* c)
{
    if (!c || !Character_IsPlayerControlled(c) || c->playerIndex < 0 || c->playerIndex >= 32)
        return 0;
    return 1u << c->playerIndex;
}

void Character_PlayActionSfx(CharacterInstance* c)
{
    if (!c || !Character_IsPlayerControlled(c))
        return;
    const CharListEntry* e = CharList_Entry(c->typeId);
    const uint32_t mask = Character_PlayerBit(c);
    const int32_t own = OwnSample(c, e ? e->params : nullptr, kCharSoundGrunt);
    if (own >= 0) {
        GameSfx_PlaySoundDefault(own, c->centre, mask);
        return;
    }
    const uint32_t kind = e ? e->kindFlags : 0;
    if (kind & kKindBeast)
        GameSfx_Play(kGameSfxBeastGrunt, c->centre, mask);
    else if (!(kind & kKindVoiceless))
        GameSfx_Play(Female(c) ? kGameSfxGirlGrunt : kGameSfxBoyGrunt, c->centre, mask);
}
