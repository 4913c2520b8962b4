/*
 * Uses two macros to produce functions that pass their own name to PENDING and do little else. The
 * class definitions leave the registry untouched, and the manager creators leave the container
 * untouched and return null.
 */
#include "gameapi/EdClassDefinitions.h"

#include "platform/foundation/system/Pending.h"

// Until a class is built its definition registers nothing.
#define ED_PENDING_DEFINE_CLASS(Name)                                                                        \
    void Name##_DefineClass(EdClassRegistry* registry)                                                       \
    {                                                                                                        \
        (void)registry;                                                                                      \
        PENDING(#Name "_DefineClass");                                                                       \
    }

// The argument is both pasted into the function name and quoted for the message: AISplinePoint
// yields the function AISplinePoint_DefineClass and the text "AISplinePoint_DefineClass".
ED_PENDING_DEFINE_CLASS(AISplinePoint)
ED_PENDING_DEFINE_CLASS(Wander)

void GameGUI_StartUp()
{
    PENDING("GameGUI_StartUp");
}

// Callers get null from these creators, so a result has to be checked before it is used as a
// manager.
#define ED_PENDING_MANAGER(Name)                                                                             \
    EdClassManager* Name##_Create(LevelContainer* container)                                                  \
    {                                                                                                        \
        (void)container;                                                                                     \
        PENDING(#Name "_Create");                                                                            \
        return nullptr;                                                                                      \
    }

ED_PENDING_MANAGER(ParticlesManager)
ED_PENDING_MANAGER(PartsManager)
