#include "gameapi/EdClassDefinitions.h"

#include "platform/foundation/system/Pending.h"

// Until a class is built its definition registers nothing.
#define ED_PENDING_DEFINE_CLASS(Name)                                                                        \
    void Name##_DefineClass(EdClassRegistry* registry)                                                       \
    {                                                                                                        \
        (void)registry;                                                                                      \
        PENDING(#Name "_DefineClass");                                                                       \
    }

ED_PENDING_DEFINE_CLASS(Knot)
ED_PENDING_DEFINE_CLASS(Spline)
ED_PENDING_DEFINE_CLASS(RigidObject)
ED_PENDING_DEFINE_CLASS(Controller)
ED_PENDING_DEFINE_CLASS(AnimProjectFiles)
ED_PENDING_DEFINE_CLASS(CharacterAnimSet)
ED_PENDING_DEFINE_CLASS(CharacterDefinition)
ED_PENDING_DEFINE_CLASS(AnimTriggerLayersData)
ED_PENDING_DEFINE_CLASS(AnimTriggerSFXData)
ED_PENDING_DEFINE_CLASS(AnimTriggerVFXData)
ED_PENDING_DEFINE_CLASS(AnimTriggerPTLData)
ED_PENDING_DEFINE_CLASS(CharAnimTriggerAttachmentData)
ED_PENDING_DEFINE_CLASS(Locator)
ED_PENDING_DEFINE_CLASS(ConvexEdge)
ED_PENDING_DEFINE_CLASS(ConvexLink)
ED_PENDING_DEFINE_CLASS(ConvexDynamicLink)
ED_PENDING_DEFINE_CLASS(ConvexNode)
ED_PENDING_DEFINE_CLASS(ConvexGraph)
ED_PENDING_DEFINE_CLASS(Grouper)
ED_PENDING_DEFINE_CLASS(Area)
ED_PENDING_DEFINE_CLASS(AICreatureAppData)
ED_PENDING_DEFINE_CLASS(CreatureAI)
ED_PENDING_DEFINE_CLASS(Link)
ED_PENDING_DEFINE_CLASS(LocatorRef)
ED_PENDING_DEFINE_CLASS(LocatorSet)
ED_PENDING_DEFINE_CLASS(AISplinePoint)
ED_PENDING_DEFINE_CLASS(Wander)
ED_PENDING_DEFINE_CLASS(Keyframe)
ED_PENDING_DEFINE_CLASS(KeyframeSub)
ED_PENDING_DEFINE_CLASS(KeyframeSubList)
ED_PENDING_DEFINE_CLASS(KeyframeList)
ED_PENDING_DEFINE_CLASS(KeyframeEvent)
ED_PENDING_DEFINE_CLASS(Animation)
ED_PENDING_DEFINE_CLASS(KeyframeSub2)
ED_PENDING_DEFINE_CLASS(Keyframe2)
ED_PENDING_DEFINE_CLASS(KeyframeVector2)
ED_PENDING_DEFINE_CLASS(KeyframeTrack2)
ED_PENDING_DEFINE_CLASS(KeyframeEvent2)
ED_PENDING_DEFINE_CLASS(KeyframeTrackRotation2)
ED_PENDING_DEFINE_CLASS(KeyframeMatrixTrack2)
ED_PENDING_DEFINE_CLASS(KeyframeColourTrack2)
ED_PENDING_DEFINE_CLASS(Animation2)
ED_PENDING_DEFINE_CLASS(AnimationInstance2)
ED_PENDING_DEFINE_CLASS(ParticlesHolder)
ED_PENDING_DEFINE_CLASS(PartsHolder)

void Kine_StartUp()
{
    PENDING("Kine_StartUp");
}

IFrameworkEventListener* PhysicsContactSound_Create()
{
    PENDING("PhysicsContactSound_Create");
    return nullptr;
}

EdClassInterface* Water_GetHelper()
{
    PENDING("Water_GetHelper");
    return nullptr;
}

void GameGUI_StartUp()
{
    PENDING("GameGUI_StartUp");
}

void CharSys_CreateGlobals()
{
    PENDING("CharSys_CreateGlobals");
}

#define ED_PENDING_MANAGER(Name)                                                                             \
    EdClassManager* Name##_Create(LevelContainer* container)                                                  \
    {                                                                                                        \
        (void)container;                                                                                     \
        PENDING(#Name "_Create");                                                                            \
        return nullptr;                                                                                      \
    }

ED_PENDING_MANAGER(AnimationManager)
ED_PENDING_MANAGER(ParticlesManager)
ED_PENDING_MANAGER(PartsManager)

EdClassManager* KineManager_Create(LevelContainer* container, int32_t noPhysics)
{
    (void)container;
    (void)noPhysics;
    PENDING("KineManager_Create");
    return nullptr;
}

BaseThing* GlobalEffects_Instance()
{
    PENDING("GlobalEffects_Instance");
    return nullptr;
}

BaseThing* CutSceneThing_Instance()
{
    PENDING("CutSceneThing_Instance");
    return nullptr;
}
