/*
 * Registers the game's animation data classes and trigger types with the editor's class registry,
 * and holds the code that runs when those triggers fire. GameAnimClasses_Register drives it: it
 * registers the data classes, hands them to the character system's globals, installs the condition
 * test and then adds the trigger types. A firing foot step or impact goes on to a callback set
 * from outside, and is dropped while none is set. The condition test looks at the character that
 * owns the instance to decide whether a trigger may fire.
 */
#include "game/chartypes/GameAnimClasses.h"

#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/chartypes/CharRecords.h"
#include "game/app/GameIds.h"
#include "gameapi/charsys/CharAnimAccessors.h"
#include "gameapi/charsys/CharAnimTriggers.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EditorFile.h"

#include <cstring>
#include <new>
#include <string>

namespace {

GameFootstepFn gFootstep = nullptr;
GameImpactFn gImpact = nullptr;
// Set by GameAnimClasses_Register. Until then it is null and the condition test accepts a
// conditions object of whatever class.
EdClassRecord* gContextClass = nullptr;

// One helper per class: makes a default object and deletes it.
template <class T>
class GameDataHelper : public EdClassInterface {
public:
    void* CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*) override
    {
        // Gives null when memory runs out instead of throwing.
        return new (std::nothrow) T;
    }
    // The cast is unchecked, so the object must be one this helper made.
    void DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*) override { delete static_cast<T*>(object); }
};

// Carries the registry and the record into a class's define function, which has no captures of its
// own and so needs both handed to it.
struct Fields {
    EdClassRegistry* registry;
    EdClassRecord* record;
    // Offset, size and type name must agree with the real member; nothing here compares them.
    void Add(const char* type, const char* name, uint32_t offset, int32_t size)
    {
        EdClass_AddProperty(record, new EdRef(registry, type, name, offset, size, 0));
    }
    // The class-object base every game class starts with.
    void Base(EdClassRecord* base, const char* name)
    {
        // A base that is not registered is skipped without an error, leaving the class without its
        // base properties, so base classes have to be registered first. The offset is 0 because
        // the base part lies at the start of the object.
        if (base)
            EdClass_AddProperty(record, new EdRef(registry, base->name, name, 0, 0, 0x20000000));
    }
};

// Registers a class once per registry: a name already there returns its existing record and the
// define function is not run again. This is why the functions below may call each other's
// registration freely. Null means no registry, or that the class could not be added.
template <class T>
EdClassRecord* Register(EdClassRegistry* registry, const char* name, uint32_t flags, void (*define)(Fields&))
{
    if (!registry)
        return nullptr;
    if (EdClassRecord* existing = EdClassRegistry_FindClass(registry, name))
        return existing;
    // One helper per T, kept for the life of the program because the class record goes on using
    // it. A second registry gets the same helper, whose classRecord then names the newer record.
    static GameDataHelper<T>* helper = new GameDataHelper<T>;
    EdClassRecord* record = EdClassRegistry_AddClass(registry, name, helper, flags, nullptr, "Animation Editor", 1.0f);
    if (!record)
        return nullptr;
    helper->classRecord = record;
    Fields f{registry, record};
    define(f);
    return record;
}

// The owner's type is not checked: it must be a CharacterInstance or null.
CharacterInstance* CharacterOf(const CharInst* inst)
{
    return inst ? static_cast<CharacterInstance*>(inst->owner) : nullptr;
}

// T must be the data class the trigger's type was registered with, as the cast is unchecked. A
// missing context, trigger or data object gives null.
template <class T>
const T* DataOf(const CharAnimTriggerCBData* context)
{
    return context && context->trigger ? static_cast<const T*>(context->trigger->triggerData.object) : nullptr;
}

void FireCameraShake(const CharAnimTriggerCBData*)
{
    GameCam_SetShake(gGameCamDefault, 1.0f, 1.0f, 1.0f, 0);
}

void FireFootStep(const CharAnimTriggerCBData* context)
{
    const auto* data = DataOf<KuboAnimTriggerFootStepData>(context);
    CharacterInstance* character = CharacterOf(context ? context->instance : nullptr);
    if (!gFootstep || !data || !character)
        return;
    // An empty mask still makes one call, with locator -1. Otherwise there is one call per set
    // bit: a mask of 0x5 calls for locators 0 and 2. The 64-bit one in the shift is needed for
    // bits above 31.
    const uint64_t mask = data->base.locators;
    if (!mask) {
        gFootstep(-1, character, data->flags);
        return;
    }
    for (int32_t n = 0; n < 64; ++n)
        if (mask & (uint64_t{1} << n))
            gFootstep(n, character, data->flags);
}

void FireFloorImpact(const CharAnimTriggerCBData* context)
{
    const auto* data = DataOf<KuboAnimTriggerImpactData>(context);
    CharacterInstance* character = CharacterOf(context ? context->instance : nullptr);
    if (!gImpact || !data || !character)
        return;
    bool any = false;
    // Only locators 0 to 15 are looked at; higher bits of the mask are ignored. Elements 12 to 14
    // of a locator's matrix are its position.
    for (int32_t n = 0; n < 16; ++n) {
        if (!(data->base.locators & (uint64_t{1} << n)))
            continue;
        const float* m = character->typeBlock.locators[n];
        const float at[4] = {m[12], m[13], m[14], 1.0f};
        gImpact(character, at, data->radius, data->flags);
        any = true;
    }
    // With no usable locator the impact happens once at the character's own position. That covers
    // an empty mask and also one with only bits from 16 up, which is why this tests what was done
    // and not the mask.
    if (!any) {
        const float at[4] = {character->position[0], character->position[1], character->position[2], 1.0f};
        gImpact(character, at, data->radius, data->flags);
    }
}

uint32_t OncePerFrame(const void*, const CharInst*)
{
    return 1;
}

// The definition's name: its file's title.
std::string DefinitionName(const CharDefinition* d)
{
    const auto* file = d ? static_cast<const EditorFile*>(d->owner) : nullptr;
    // The relative name is preferred and the full path is the fallback; with neither, the name is
    // empty.
    const char* path = file ? (file->relativeName ? file->relativeName : file->fullPath) : nullptr;
    if (!path)
        return {};
    std::string name(path);
    // The folders go first, with either kind of slash, so a dot in a folder name cannot cut the
    // title. For example "chars\v1.2\hero.x" becomes "hero.x" and then "hero".
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

void AppDataLoaded(void* appData, EdClassRecord* appDataClass, CharDefinition* definition)
{
    // The hook can be handed data of other classes, so the class is compared before the cast. Only
    // a definition's game data is bound to a list entry.
    if (appData && appDataClass && gCharSysGlobals && appDataClass == gCharSysGlobals->definitionGameDataClass)
        CharDefGameData_Bind(static_cast<CharDefGameData*>(appData), DefinitionName(definition).c_str());
}

} // namespace

// Null is allowed and turns the foot steps off, since the trigger tests the callback before
// calling it.
void GameTriggers_SetFootstepCallback(GameFootstepFn callback) { gFootstep = callback; }
void GameTriggers_SetImpactCallback(GameImpactFn callback) { gImpact = callback; }
GameFootstepFn GameTriggers_FootstepCallback() { return gFootstep; }

EdClassRecord* CharDefGameDataHelper_Register(EdClassRegistry* registry)
{
    return Register<CharDefGameData>(registry, "Character Definition Game Data", 0x40000020, [](Fields& f) {
        f.Base(CharSys_CharacterDefinitionAppDataClass(f.registry), "Base Data");
    });
}

EdClassRecord* GAMEANIMDATAHelper_Register(EdClassRegistry* registry)
{
    return Register<GameAnimData>(registry, "GAMEANIMDATA", 0x40000020, [](Fields& f) {
        // This default object is there only to measure member offsets; no property points to it
        // once the function returns.
        const GameAnimData p;
        f.Base(CharSys_CharacterAnimAppDataClass(f.registry), "Base Data");
        f.Add("Int", "Flags", EdMemberOffset(p, p.flags), 4);
        f.Add("Char", "Min Cycles", EdMemberOffset(p, p.minCycles), 1);
        f.Add("Char", "Max Cycles", EdMemberOffset(p, p.maxCycles), 1);
        f.Add("Float", "X Speed", EdMemberOffset(p, p.xSpeed), 4);
        f.Add("Float", "Z Speed", EdMemberOffset(p, p.zSpeed), 4);
        f.Add("Char", "Stop Frame", EdMemberOffset(p, p.stopFrame), 1);
        f.Add("Char", "Hit Frame (Frame 1)", EdMemberOffset(p, p.keyFrames[0]), 1);
        f.Add("Char", "End Frame (Frame 2)", EdMemberOffset(p, p.keyFrames[1]), 1);
        f.Add("Char", "Breakout Frame (Frame 3)", EdMemberOffset(p, p.keyFrames[2]), 1);
        f.Add("Char", "Settle Frame (Frame 4)", EdMemberOffset(p, p.keyFrames[3]), 1);
        f.Add("Char", "Punch Streak Locator", EdMemberOffset(p, p.punchStreakLocator), 1);
    });
}

EdClassRecord* KuboAnimTriggerContextDataHelper_Register(EdClassRegistry* registry)
{
    return Register<KuboAnimTriggerContextData>(registry, "Kubo Animation Trigger Context Data", 0x20020,
                                                [](Fields& f) {
                                                    const KuboAnimTriggerContextData p;
                                                    f.Base(CharSys_AnimTriggerContextDataClass(f.registry),
                                                           "Base Context Data");
                                                    f.Add("Int", "Flags", EdMemberOffset(p, p.flags), 4);
                                                });
}

namespace {

// The game trigger's type, registered once its context class and the
// character system's base classes are.
EdClassRecord* GameTriggerType(EdClassRegistry* registry, EdClassRecord* dataClass, const char* typeName,
                               CharAnimTriggerFireFn fire, CharAnimTriggerModeFn mode)
{
    if (!dataClass)
        return nullptr;
    // A type name is registered only once, so calling this again leaves the first registration and
    // its range mode alone.
    if (!CharAnimTriggerType_Find(typeName))
        if (CharAnimTriggerType* t = CharAnimTriggerType_Register(
                typeName, fire, dataClass, KuboAnimTriggerContextDataHelper_Register(registry)))
            t->rangeMode = mode;
    // The data class is returned, not the trigger type, and also when the type was already there
    // or could not be registered.
    return dataClass;
}

} // namespace

EdClassRecord* KuboAnimTriggerCameraShakeDataHelper_Register(EdClassRegistry* registry)
{
    KuboAnimTriggerContextDataHelper_Register(registry);
    EdClassRecord* r = Register<KuboAnimTriggerCameraShakeData>(registry, "Camera Shake", 0x20020, [](Fields& f) {
        const KuboAnimTriggerCameraShakeData p;
        f.Base(CharSys_AnimTriggerDataClass(f.registry), "Base Trigger Data");
        f.Add("Float", "Speed", EdMemberOffset(p, p.speed), 4);
        f.Add("Float", "Mul", EdMemberOffset(p, p.mul), 4);
        f.Add("Float", "Duration", EdMemberOffset(p, p.duration), 4);
    });
    return GameTriggerType(registry, r, "Camera Shake", FireCameraShake, nullptr);
}

EdClassRecord* KuboAnimTriggerFootStepDataHelper_Register(EdClassRegistry* registry)
{
    KuboAnimTriggerContextDataHelper_Register(registry);
    EdClassRecord* r = Register<KuboAnimTriggerFootStepData>(registry, "Foot Step Trigger Data", 0x20020, [](Fields& f) {
        const KuboAnimTriggerFootStepData p;
        // This base is found by name, so it must be in the registry before this runs; otherwise
        // the class is registered without it.
        f.Base(EdClassRegistry_FindClass(f.registry, "Animation Trigger Locator Data"), "Base Trigger Data");
        f.Add("Int64", "Locators", EdMemberOffset(p, p.base.locators), 8);
        f.Add("Char", "Flags", EdMemberOffset(p, p.flags), 1);
    });
    return GameTriggerType(registry, r, "Foot Step", FireFootStep, OncePerFrame);
}

EdClassRecord* KuboAnimTriggerImpactDataHelper_Register(EdClassRegistry* registry)
{
    KuboAnimTriggerContextDataHelper_Register(registry);
    EdClassRecord* r = Register<KuboAnimTriggerImpactData>(registry, "Floor Impact", 0x20020, [](Fields& f) {
        const KuboAnimTriggerImpactData p;
        f.Base(EdClassRegistry_FindClass(f.registry, "Animation Trigger Locator Data"), "Base Trigger Data");
        f.Add("Int64", "Locators", EdMemberOffset(p, p.base.locators), 8);
        f.Add("Float", "Radius", EdMemberOffset(p, p.radius), 4);
        f.Add("Char", "Flags", EdMemberOffset(p, p.flags), 1);
    });
    return GameTriggerType(registry, r, "Floor Impact", FireFloorImpact, OncePerFrame);
}

// Safe to repeat for the same registry as far as the classes go, because each registration returns
// the record it finds.
void GameAnimClasses_Register(EdClassRegistry* registry)
{
    EdClassRecord* definitionData = CharDefGameDataHelper_Register(registry);
    EdClassRecord* animData = GAMEANIMDATAHelper_Register(registry);
    EdClassRecord* context = KuboAnimTriggerContextDataHelper_Register(registry);
    // Without the character globals the classes are still registered, but nothing connects them to
    // the character system; calling this again once the globals exist makes the connection.
    if (gCharSysGlobals) {
        gCharSysGlobals->definitionGameDataClass = definitionData;
        gCharSysGlobals->entryGameDataClass = animData;
        gCharSysGlobals->appDataLoaded = AppDataLoaded;
    }
    gContextClass = context;
    CharAnimTriggers_SetConditionTest(KuboAnimTriggerContextData_Test);
    // The built-in triggers get the same context class, so their conditions carry the flags that
    // the test above reads. The game's own triggers come after them.
    CharAnimTriggers_RegisterBuiltIn(registry, context);
    KuboAnimTriggerFootStepDataHelper_Register(registry);
    KuboAnimTriggerCameraShakeDataHelper_Register(registry);
    KuboAnimTriggerImpactDataHelper_Register(registry);
}

void CharDefGameData_Bind(CharDefGameData* data, const char* definitionName)
{
    if (!data)
        return;
    // The entry is a pointer into gCharList, so it holds only while that list stays in place. A
    // name that is not in the list leaves it null.
    const int32_t id = CharList_FindByName(definitionName);
    data->entry = id >= 0 ? &gCharList[id] : nullptr;
}

namespace {

// The sound-variant character plays only the sound triggers of its current misc sound.
bool IsOtherVariantSound(const CharacterInstance* c, CharInst* instance, const CharAnimTrigger* trigger)
{
    // A missing piece at any point means the trigger is not held back: no variant character
    // chosen, another type, no sounds in its parameters, or a trigger that is not a sound.
    if (gSoundVariantCharacter < 0 || c->typeId != gSoundVariantCharacter || !c->entry || !c->entry->params ||
        !c->entry->params->sounds || !trigger || !gCharTriggerSFX || trigger->type != gCharTriggerSFX)
        return false;
    const int32_t sample =
        CharAnim_GetSoundId(static_cast<const CharTriggerSfxData*>(trigger->triggerData.object), instance);
    if (sample < 0)
        return false;
    // The extra is asked about only when its index is set; otherwise the first sound applies.
    const bool second =
        gSoundVariantExtra >= 0 && Extras_RowIsOn(gSoundVariantExtra);
    const uint16_t misc = c->entry->params->sounds[second ? 1 : 0];
    // With a misc sound of 12, a trigger for sample 12 plays and one for 15 is held back. The
    // value 0xFFFF stands for no misc sound, and then nothing is held back.
    return misc != 0xFFFF && misc != sample;
}

} // namespace

int32_t KuboAnimTriggerContextData_Test(const EdClassObjectValue* conditions, CharInst* instance, CharAnimState*,
                                        CharAnimTrigger* trigger)
{
    const CharacterInstance* c = CharacterOf(instance);
    // Without a character or a conditions object of the expected class there is nothing to test,
    // so the trigger may fire. This returns before the sound-variant check, which therefore
    // applies only to triggers that have conditions.
    if (!c || !conditions || !conditions->object || (gContextClass && conditions->classRecord != gContextClass))
        return 1;
    const int32_t flags = static_cast<const KuboAnimTriggerContextData*>(conditions->object)->flags;
    // Each set flag is a requirement and the first one not met refuses the trigger; a flag that is
    // not set asks for nothing. With only kTriggerPlayerOnly set, a character whose playerIndex is
    // -1 is refused, while one with index 0 goes on to the sound check.
    if ((flags & kTriggerOnGround) && !(c->onGround & 0x2))
        return 0;
    if ((flags & kTriggerAboveWater) && c->underWater)
        return 0;
    if ((flags & kTriggerUnderWater) && !c->underWater)
        return 0;
    if ((flags & kTriggerIntersectWater) && !c->waterSurface)
        return 0;
    if ((flags & kTriggerPlayerOnly) && c->playerIndex < 0)
        return 0;
    return IsOtherVariantSound(c, instance, trigger) ? 0 : 1;
}
