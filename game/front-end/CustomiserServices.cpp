#include "game/front-end/CustomiserServices.h"

#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/characters/Players.h"
#include "game/front-end/Customiser.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharTable.h"
#include "game/front-end/CustomRecord.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/hud/KuboapiText.h"
#include "game/hud/WorldText.h"
#include "game/items/ItemTypes.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/support/CharCollection.h"
#include "game/support/GameSfx.h"
#include "gameapi/charsys/CharMaterials.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/framework/VirtualSplitScreen.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenequery.h"

#include <cstring>

CustomiserServices gCustomiserServices;

namespace {

CharDefinition* FindDefinition(WorldInfo*, int32_t type)
{
    return gCharTable ? CharTable_FindCharDef(gCharTable, gCharTable->boundContext, type) : nullptr;
}

const char* GetMaterial(CharDefinition* definition, int32_t category)
{
    return CharDef_GetMappingTexture(definition, category);
}

void SetMaterial(CharDefinition* definition, int32_t category, const char* name)
{
    CharDef_SetMappingTexture(definition, category, name);
}

// A record of the type marked as one the players may switch to.
int32_t IsCollected(int32_t type)
{
    if (!gCharTable)
        return 0;
    std::lock_guard<std::recursive_mutex> hold(gCharTable->lock);
    for (CharRecord* r = gCharTable->records.first; r; r = r->next)
        if (r->id == type && (r->flags & 0x2))
            return 1;
    return 0;
}

int32_t IsAvailable(int32_t type) { return CharType_IsAvailable(type, -1, 0); }

int32_t ItemIdByName(WorldInfo* world, const char* name)
{
    return ItemType_GetIdByName(world ? world : gCurrentWorld, name);
}

CharacterInstance* Player(int32_t slot) { return slot >= 0 && slot < kMaxPlayers ? PlayerSlots[slot] : nullptr; }

CharacterInstance* Create(int32_t type, const float* position)
{
    return Character_Create(static_cast<uint32_t>(type), position, 0, "Default");
}

int32_t ChangeType(CharacterInstance* character, int32_t type) { return Character_ChangeType(character, type, -1); }

KuboSpecial* FindSpecial(WorldInfo* world, const char* name, int32_t skipInstances)
{
    return world && world->specialSystem ? SpecialSystem_FindSpecial(world->specialSystem, name, skipInstances)
                                         : nullptr;
}

KuboSpecial* GetInstance(WorldInfo* world, KuboSpecial* templateSpecial)
{
    return world && world->specialSystem ? SpecialSystem_GetInstance(world->specialSystem, templateSpecial, nullptr, 0)
                                         : nullptr;
}

void SetMatrix(KuboSpecial* special, const float* matrix) { special->SetMatrix(matrix); }

void Position(KuboSpecial* special, float* out)
{
    const float* p = special->GetPosition();
    for (int i = 0; i < 3; ++i)
        out[i] = p ? p[i] : 0.0f;
}

void BodyVelocity(KuboSpecial* special, float* out)
{
    out[0] = out[1] = out[2] = 0.0f;
    if (special->GetEngineObject())
        special->GetLinearVelocity(out);
}

int32_t HasBody(KuboSpecial* special) { return special->GetEngineObject() ? 1 : 0; }

void AddForce(KuboSpecial* special, const float* force) { special->AddForce(force); }
void RefreshEngineObject(KuboSpecial* special) { special->UpdateEngineObject(); }

int32_t FindSpline(WorldInfo* world, const char* name, float (*points)[3], int32_t max)
{
    RySceneSpline* spline = world && world->levelScene ? RySceneFindSpline(world->levelScene, name) : nullptr;
    if (!spline)
        return -1;
    const int32_t count = static_cast<int32_t>(spline->points.count);
    for (int32_t i = 0; i < count && i < max; ++i) {
        const RyPoint3& p = spline->points.data[i];
        points[i][0] = p.x;
        points[i][1] = p.y;
        points[i][2] = p.z;
    }
    return count;
}

const char* Text(int32_t id) { return gKuboapiText.GetText(id); }
void PushMenu(int32_t menu, int32_t item) { Menu_Push(static_cast<uint32_t>(menu), item); }

int32_t MenuTopId() { return static_cast<int32_t>(Menu_GetCurrentWord()); }

int32_t IsSplit()
{
    const VirtualSplitScreen* s = Framework_GetSplitScreen();
    return s && VirtualSplitScreen_IsSplit(s) ? 1 : 0;
}

void* SetMessage(WorldInfo* world, float value, void* cached)
{
    return KUBOMessageSys::SetMessageValue(KUBOMessageSys::Get(), world, "CustomiserActive",
                                           reinterpret_cast<uintptr_t>(world), value,
                                           static_cast<KUBOMessage*>(cached));
}

float RandomFloat() { return RyRandFloat(); }
uint32_t RandomWord() { return RyRand(); }

void WorldTextAt(const char* text, const float* point, float size, uint8_t red, uint8_t green, uint8_t blue,
                 uint8_t alpha, int32_t view)
{
    if (WorldTextEntry* entry = WorldText_AddSimple(text, point, size, nullptr, 0.0f, red, green, blue, 135, 0.0f)) {
        entry->alpha = alpha;
        if (view >= 0)
            entry->player = static_cast<uint8_t>(view);
    }
}

// A character that is destroyed with an editor open loses it first.
void RemoveEditor(void* editor)
{
    if (CustomiserSystem* customiser = Customiser_Of(gCurrentWorld))
        Customiser_RemoveEditor(customiser, static_cast<CustomiserEditor*>(editor));
}

void ApplyCustomRecord(CharDefinition* definition, int32_t type)
{
    if (gCharList && type >= 0 && type < gCharListCount)
        CustomRecord_ApplyToCharacter(definition, &gCharList[type]);
}

} // namespace

void Customiser_InstallGameServices()
{
    CustomiserServices& s = gCustomiserServices;
    s.findDefinition = FindDefinition;
    s.getMaterial = GetMaterial;
    s.setMaterial = SetMaterial;
    s.isCollected = IsCollected;
    s.isAvailable = IsAvailable;
    s.itemIdByName = ItemIdByName;
    s.player = Player;
    s.create = Create;
    s.changeType = ChangeType;
    s.findSpecial = FindSpecial;
    s.getInstance = GetInstance;
    s.setMatrix = SetMatrix;
    s.position = Position;
    s.bodyVelocity = BodyVelocity;
    s.hasBody = HasBody;
    s.addForce = AddForce;
    s.refreshEngineObject = RefreshEngineObject;
    s.findSpline = FindSpline;
    s.playSound = GameSfx_PlayVolume;
    s.text = Text;
    s.pushMenu = PushMenu;
    s.menuTopId = MenuTopId;
    s.isSplit = IsSplit;
    s.setMessage = SetMessage;
    s.random = RandomFloat;
    s.randomWord = RandomWord;
    s.worldText = WorldTextAt;
    gCharLoadServices.applyCustomRecord = ApplyCustomRecord;
    gCharacterServices.removeCustomiser = RemoveEditor;
}
