#include "game/characters/CharacterSecurity.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/gizmos/GizmoSecurityDoorTypes.h"

int16_t CharacterNameTable[kNamedTypeCount] = {};
SecurityWords gSecurityWords;

namespace {
// The values every type's record holds before its text file is read, so a
// file that leaves one out still gives a type that moves, turns and jumps.
CharacterParams ParamsTemplate()
{
    CharacterParams p;
    p.stopSpeed = 0.1f;
    p.idleSpeed = 0.0f;
    p.tiptoeSpeed = 1.0f;
    p.walkSpeed = 2.0f;
    p.runSpeed = 3.0f;
    p.airGravity = -5.0f;
    p.jumpSpeed = 2.0f;
    p.jumpTime = p.jumpHeight = 1.0f;
    p.jump2Speed = 2.0f;
    p.jump2Time = p.jump2Height = 1.0f;
    p.acceleration = 5.0f;
    p.maxViewHeight = 0.5f;
    p.minViewHeight = -0.5f;
    p.turnRate = p.turnRate2 = 1.0f;
    p.speedUpTime = p.slowDownTime = 1.0f;
    p.blobShadowSize = 99.0f;
    p.weight = 1;
    p.viewRange = 6;
    p.hearDistance = 3;
    p.forceType = 1; // magic forces move it in x and y
    p.numShootTargets = 1;
    return p;
}
} // namespace

CharacterParams gCharacterParamsTemplate = ParamsTemplate();
int32_t (*gTakeOverClassIndex)(const char*) = nullptr;

namespace {

// The cast is the game data's; an empty table resolves nothing.
const NamedTypeEntry kNoNames[] = {{nullptr, nullptr}};

// The door type's bit; an unknown name is index 0, as the door table answers.
uint16_t DoorBit(const char* name)
{
    if (!name)
        return 0;
    const int32_t index = SecurityDoorType_FindByName(name);
    return static_cast<uint16_t>(1u << (index >= 0 && index < 16 ? index : 0));
}

bool IsNamed(int32_t type, int32_t position) { return CharacterNameTable[position] != -1 && type == CharacterNameTable[position]; }

} // namespace

const NamedTypeEntry* gNamedTypeTable = kNoNames;

void CharTypes_InitDefaults(const NamedTypeEntry* nameTable)
{
    for (int16_t& id : CharacterNameTable)
        id = -1;
    for (int32_t i = 0; i < gCharListCount && gCharList; ++i)
        if (gCharList[i].params)
            *gCharList[i].params = gCharacterParamsTemplate;
    for (const NamedTypeEntry* e = nameTable; e && e->name; ++e)
        if (e->id)
            *e->id = static_cast<int16_t>(CharList_FindByName(e->name));
}

void Character_UpdateSecurityAccess(CharacterInstance* c)
{
    if (!c || !c->entry || !c->entry->params)
        return;
    CharacterParams* p = c->entry->params;
    uint16_t& mask = p->securityAccess;
    const SecurityWords& w = gSecurityWords;
    mask |= DoorBit((p->traits & kTypeGirl) ? w.girl : w.boy);
    static const int32_t kHousePriority[4] = {0, 3, 1, 2};
    for (int32_t bit : kHousePriority)
        if (p->houseBits & (1u << bit)) {
            mask |= DoorBit(w.houses[bit]);
            break;
        }
    auto progress = [](int32_t which) {
        return gCharacterServices.progressSwitch ? gCharacterServices.progressSwitch(which) : 0;
    };
    if (IsNamed(c->typeId, 0) || p->variant == 4) {
        const uint16_t bits = static_cast<uint16_t>(DoorBit(w.ability) | DoorBit(w.snake));
        mask = progress(35) ? static_cast<uint16_t>(mask | bits) : static_cast<uint16_t>(mask & ~bits);
    }
    if (IsNamed(c->typeId, 2) || p->variant == 5) {
        const uint16_t bit = DoorBit(w.item);
        mask = progress(36) ? static_cast<uint16_t>(mask | bit) : static_cast<uint16_t>(mask & ~bit);
    }
}
