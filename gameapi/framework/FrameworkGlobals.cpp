/*
 * Builds the framework unit's globals in static storage and hands out pointers into them. A static
 * initialiser calls FrameworkUnits_Initialise, which builds two earlier units and then this one.
 * Placement new runs the member initialisers, among them the steps that construct other units'
 * objects at a fixed place in the order, and Build then fills the tables. The accessors test one
 * shared pointer and give null while nothing is built. The first build registers the exit handler
 * that destroys the members in reverse order.
 */
#include "gameapi/framework/FrameworkGlobals.h"

#include "gameapi/ai/AILocatorClasses.h"
#include "gameapi/charsys/AnimationClasses.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/ai/ConvexGraphClasses.h"
#include "gameapi/lights/DeferredLights.h"
#include "gameapi/editor/EdCameraObject.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/lights/FogClass.h"
#include "gameapi/framework/FrameworkGUIAssets.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/editor/GrouperClass.h"
#include "gameapi/editor/HolderClasses.h"
#include "gameapi/editor/InstanceObject.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/scene/SceneNode.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/sound/SoundObject.h"
#include "gameapi/scene/SplineObject.h"
#include "gameapi/scene/WanderSpline.h"
#include "gameapi/effects/objects/part/ParticleTypeUnload.h"
#include "ry2api/rycore/rylist.h"

#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/ryframeworkwords.h"

#include <cstdlib>
#include <cstring>
#include <new>

const float kEngineDefaultColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The camera starts as the identity matrix. Records are built during static initialisation, so
// RyMtxIdentity must hold its values by then.
FrameworkViewRecord::FrameworkViewRecord() { std::memcpy(camera, RyMtxIdentity, sizeof camera); }

FrameworkRefHolder::FrameworkRefHolder() { RyRefPtrAssign(&object, nullptr); }

FrameworkRefHolder::~FrameworkRefHolder() { RyRefPtrRelease(&object); }

namespace {
// Set while the globals go at process exit, when the framework thing of its
// own unit may already be gone.
bool s_exiting = false;
} // namespace

FrameworkOwnedBlock::~FrameworkOwnedBlock()
{
    // The thing's pointer is cleared only if it still names this block. `s_exiting` is tested
    // before the thing is read, because at exit the thing may no longer exist.
    if (data && !s_exiting && gFrameworkThing.block == data)
        gFrameworkThing.block = nullptr;
    // `data` is null when the step found a block already in place; free accepts that.
    std::free(data);
}

AICreatureAppDataHelper* AICreatureAppDataHelper_Get()
{
    // Constructed on the first call, at the latest from a step inside the FrameworkGlobals
    // constructor. That is before the exit handler is registered, so at exit the helper outlives
    // the framework unit's globals.
    static AICreatureAppDataHelper helper;
    return &helper;
}

// `globals` is still under construction here, so a step may write only to members declared before
// it. Were a step moved above its targets, their own initialisers would run later and overwrite
// what it stored. Most accessors are called just for their construction on first use.
FrameworkGlobalsStep::FrameworkGlobalsStep(FrameworkGlobals* globals, Kind kind)
{
    switch (kind) {
    case kAIClassInterfaces:
        AIConvexAreaHelper_Get();
        AIConvexCreatureHelper_Get()->managedSlot = kClassKindAI;
        AICreatureAppDataHelper_Get();
        AIConvexLocatorHelper_Get();
        AIConvexLocatorLinkHelper_Get();
        AILocatorSetHelper_Get();
        AILocatorRefHelper_Get();
        AISplineHelper_Get();
        AISplinePointHelper_Get();
        break;
    case kNavigationClassInterfaces:
        GrouperHelper_Get()->managedSlot = kClassKindAI;
        ConvexEdgeHelper_Get();
        ConvexLinkHelper_Get();
        ConvexDynamicLinkHelper_Get();
        ConvexGraphHelper_Get();
        ConvexNodeHelper_Get();
        break;
    case kSoundClassInterface:
        SoundHelper_Get()->managedSlot = kClassKindSound;
        break;
    case kKineClassInterfaces:
        RigidObjectHelper_Get()->managedSlot = kClassKindPlaceable;
        WaterObjectHelper_Get()->managedSlot = kClassKindPlaceable;
        ControllerObjectHelper_Get()->managedSlot = kClassKindPlaceable;
        break;
    case kSceneClassInterfaces:
        SceneObjectHelper_Get();
        SplineHelper_Get();
        KnotHelper_Get();
        ParticlesHelper_Get();
        PtlTypeHelper_Get();
        PartsHelper_Get();
        EdCameraHelper_Get();
        SceneNodeHelper_Get();
        InstanceObjectHelper_Get();
        break;
    case kKeyframeClassInterfaces:
        AnimationInstanceHelper_Get();
        AnimationHelper_Get();
        break;
    case kGUIAssetLists:
        // The scene and plain lists are members and go with the globals; the bitmap and font lists
        // come from accessors, and the entry merely points at them.
        globals->guiAssets[kGUIAssetScenes].list = &globals->sceneAssets;
        globals->guiAssets[kGUIAssetBitmaps].list = FrameworkGUIBitmapAssets();
        globals->guiAssets[kGUIAssetPlain].list = &globals->plainAssets;
        globals->guiAssets[kGUIAssetFonts].list = FrameworkGUIFontAssets();
        break;
    case kCollisionCollector:
        Collision_GetResultBlock();
        break;
    case kEditorClassInterfaces:
        FogHelper_Get();
        RyDynamicLightEditor_Get()->managedSlot = kClassKindDynamicLight;
        break;
    case kFrameworkThing:
        // The framework thing is constant-initialised, so it is there to take
        // its block even this early; a block it already has is kept.
        if (!gFrameworkThing.block) {
            // `frameworkThingBlock` owns the memory and the thing borrows it. If the thing already
            // had a block, the owner stays null and so does FrameworkGlobals_FrameworkThingBlock.
            globals->frameworkThingBlock.data = std::calloc(1, 48);
            gFrameworkThing.block = globals->frameworkThingBlock.data;
        }
        break;
    }
}

namespace {

// Raw bytes have no constructor or destructor of their own, so Initialise and Destroy alone decide
// the object's lifetime, and a rebuild lands at the same address.
alignas(FrameworkGlobals) unsigned char s_storage[sizeof(FrameworkGlobals)];
FrameworkGlobals* s_globals = nullptr;
// Stays set across Destroy, so a rebuild does not register the exit handler twice.
bool s_exitRegistered = false;

// The end entry has no name to hash and gets hash 0.
EdEnumEntry Entry(int32_t value, const char* name) { return {name ? RyStrHash(name) : 0, value, name}; }

// Runs after the whole constructor, so no step can rely on the tables filled here.
void Build(FrameworkGlobals* g)
{
    std::memcpy(g->aiBoundingBox.colour, kEngineDefaultColour, sizeof g->aiBoundingBox.colour);
    // "Linear" comes first although its value is the larger.
    g->lightFalloff[0] = Entry(1, "Linear");
    g->lightFalloff[1] = Entry(0, "InvX2");
    // The end entry shares value 0 with "InvX2", so only the null name tells a miss from a match.
    g->lightFalloff[2] = Entry(0, nullptr);
    g->keyframeRepeat[0] = Entry(0, "NOREPEAT");
    g->keyframeRepeat[1] = Entry(1, "SOMEREPEAT");
    g->keyframeRepeat[2] = Entry(2, "LINEAR");
    g->keyframeRepeat[3] = Entry(3, "PINGPONG");
    g->keyframeRepeat[4] = Entry(0, nullptr);
    g->globalEffects.lastEngineFrame = RyFrameCounter.load();
    static const char* const kSets[6] = {"DefaultUnarmedSmall", "DefaultUnarmedMed", "DefaultUnarmedLarge",
                                         "DefaultWeapSmall",    "DefaultWeapMed",    "DefaultWeapLarge"};
    for (int i = 0; i < 6; ++i)
        g->defaultAnimSets[i] = Entry(i, kSets[i]);
    // Here the end value is -1, outside the valid 0 to 5, so a miss can be told by value too.
    g->defaultAnimSets[6] = Entry(-1, nullptr);
    std::memcpy(g->defaultColour, kEngineDefaultColour, sizeof g->defaultColour);
    std::memcpy(g->viewColours[0], kEngineDefaultColour, sizeof g->viewColours[0]);
    std::memcpy(g->viewColours[1], kEngineDefaultColour, sizeof g->viewColours[1]);
}

// Runs the units' initialisers before the entry function.
struct StaticInitialiser {
    StaticInitialiser() { FrameworkUnits_Initialise(); }
} s_initialiser;

} // namespace

const EdEnumEntry* EdEnum_Find(const EdEnumEntry* list, const char* name)
{
    // A null list gives null, not an end entry, so a caller that may pass one must check before
    // reading the result.
    if (!list)
        return nullptr;
    const EdEnumEntry* e = list;
    // A null name matches nothing and runs to the end entry. In `lightFalloff`, "invx2" stops at
    // index 1 and an unknown name at index 2.
    for (; e->name; ++e)
        if (name && RyStrICmp(e->name, name) == 0)
            return e;
    return e;
}

void FrameworkGlobals_Initialise(int32_t flag, int32_t priority)
{
    if (flag != 1 || priority != 0xFFFF || s_globals)
        return;
    // `s_globals` is assigned after the constructor returns, so the accessors still give null
    // while the steps run; that is why each step is handed the pointer.
    s_globals = new (s_storage) FrameworkGlobals();
    Build(s_globals);
    if (!s_exitRegistered) {
        s_exitRegistered = true;
        // Registered after construction, so the handler runs before the destructors of the statics
        // the steps made. After an earlier Destroy without a rebuild it finds null and does
        // nothing.
        std::atexit([] {
            s_exiting = true;
            FrameworkGlobals_Destroy();
        });
    }
}

void FrameworkGlobals_Destroy()
{
    if (!s_globals)
        return;
    // Members go in the reverse of the order they were built.
    s_globals->~FrameworkGlobals();
    // Cleared last, so the accessors still give the object while its members are being destroyed.
    s_globals = nullptr;
}

FrameworkGlobals* FrameworkGlobals_Get() { return s_globals; }

BaseThing* GlobalEffects_Instance() { return s_globals ? &s_globals->globalEffects : nullptr; }

void GlobalEffects::Update(ThingProcessData* data, const int32_t* registration, int32_t)
{
    constexpr int32_t kEffectsPass = 14;
    if (!registration || *registration != kEffectsPass)
        return;
    // Stored before the tests below, so the frame number keeps up even while the particle step is
    // off.
    lastEngineFrame = RyFrameCounter.load();
    if (!particlesUnderPages || !data)
        return;
    // The time step has to be set before the update that uses it.
    RySetParticleTimeStep(data->frameTime);
    Particles_UpdateOncePerFrame(data->paused ? 1 : 0, lastEngineFrame);
}

BaseThing* CutSceneThing_Instance() { return s_globals ? &s_globals->cutSceneThing : nullptr; }

// Nothing raises the playing flag or the time offset: with no tracked
// instance the update only keeps the flag down.
void CutSceneThing::Update(ThingProcessData*, const int32_t*, int32_t)
{
    if (!trackedInstance)
        playing = 0;
}

void CutSceneThing_SetTracked(CutScenePlayer* instance)
{
    if (s_globals)
        s_globals->cutSceneThing.trackedInstance = instance;
}

CutScenePlayer* CutSceneThing_Tracked() { return s_globals ? s_globals->cutSceneThing.trackedInstance : nullptr; }

GUIAssetListEntry* FrameworkGlobals_GUIAssetList(int32_t index)
{
    if (!s_globals || index < 0 || index >= 4)
        return nullptr;
    return &s_globals->guiAssets[index];
}

void* FrameworkGlobals_FrameworkThingBlock() { return s_globals ? s_globals->frameworkThingBlock.data : nullptr; }

void FrameworkUnits_Initialise()
{
    // Each unit registers its own exit handler when first built, and handlers run last-registered
    // first. This order therefore makes the framework unit go first, then the game thing, then the
    // event record.
    FrameworkObjectGlobals_Initialise(1, 0xFFFF);
    GameThingGlobals_Initialise(1, 0xFFFF);
    FrameworkGlobals_Initialise(1, 0xFFFF);
}
