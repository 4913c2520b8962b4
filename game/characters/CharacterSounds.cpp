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

namespace {

// A cry of the character's voice: the type's own entry when its voice is the
// character's; else a beast's, nothing for the voiceless kinds, a girl's or a
// boy's. Only players are heard.
void PlayVoiceCry(const CharacterInstance* c, int32_t entry, int32_t beast, int32_t girl, int32_t boy)
{
    if (!c || !Character_IsPlayerControlled(c))
        return;
    const CharListEntry* e = CharList_Entry(c->typeId);
    const uint32_t mask = Character_PlayerBit(c);
    const int32_t own = OwnSample(c, e ? e->params : nullptr, entry);
    if (own >= 0) {
        GameSfx_PlaySoundDefault(own, c->centre, mask);
        return;
    }
    const uint32_t kind = e ? e->kindFlags : 0;
    if (kind & kKindBeast)
        GameSfx_Play(beast, c->centre, mask);
    else if (!(kind & kKindVoiceless))
        GameSfx_Play(Female(c) ? girl : boy, c->centre, mask);
}

} // namespace

void (*gCharacterHurtSfxHook)(CharacterInstance* character) = nullptr;

void Character_PlayActionSfx(CharacterInstance* c)
{
    PlayVoiceCry(c, kCharSoundGrunt, kGameSfxBeastGrunt, kGameSfxGirlGrunt, kGameSfxBoyGrunt);
}

void Character_PlayHurtSfx(CharacterInstance* c)
{
    PlayVoiceCry(c, kCharSoundHurt, kGameSfxBeastHurt, kGameSfxGirlHurt, kGameSfxBoyHurt);
    if (c && gCharacterHurtSfxHook)
        gCharacterHurtSfxHook(c);
}

int32_t Character_PlayGreetSfx(CharacterInstance* c)
{
    if (!c || !Character_IsPlayerControlled(c))
        return 0;
    const CharListEntry* e = CharList_Entry(c->typeId);
    const int32_t own = OwnSample(c, e ? e->params : nullptr, kCharSoundGreet);
    if (own < 0)
        return 0;
    GameSfx_PlaySoundDefault(own, c->centre, Character_PlayerBit(c));
    return 1;
}

void Character_PlayGreetByVoice(CharacterInstance* c)
{
    if (c && Character_IsPlayerControlled(c))
        GameSfx_Play(Female(c) ? kGameSfxGirlGreet : kGameSfxBoyGreet, c->centre, Character_PlayerBit(c));
}
