#include "gameapi/EdClassDefinitions.h"

#include "platform/foundation/system/Pending.h"

// Until a class is built its definition registers nothing.
#define ED_PENDING_DEFINE_CLASS(Name)                                                                        \
    void Name##_DefineClass(EdClassRegistry* registry)                                                       \
    {                                                                                                        \
        (void)registry;                                                                                      \
        PENDING(#Name "_DefineClass");                                                                       \
    }

ED_PENDING_DEFINE_CLASS(AnimProjectFiles)
ED_PENDING_DEFINE_CLASS(CharacterAnimSet)
ED_PENDING_DEFINE_CLASS(CharacterDefinition)
ED_PENDING_DEFINE_CLASS(AnimTriggerLayersData)
ED_PENDING_DEFINE_CLASS(AnimTriggerSFXData)
ED_PENDING_DEFINE_CLASS(AnimTriggerVFXData)
ED_PENDING_DEFINE_CLASS(AnimTriggerPTLData)
ED_PENDING_DEFINE_CLASS(CharAnimTriggerAttachmentData)
ED_PENDING_DEFINE_CLASS(AISplinePoint)
ED_PENDING_DEFINE_CLASS(Wander)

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

ED_PENDING_MANAGER(ParticlesManager)
ED_PENDING_MANAGER(PartsManager)
