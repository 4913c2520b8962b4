/*
 * Declares what the framework calls to fill the class registry, start its global systems and equip
 * a level container with class managers. One macro list names the start-up classes, and expanding
 * it with different macros yields different code from the same names and order; here it yields the
 * declarations. The definition functions receive the registry to fill, while the manager functions
 * receive the container they work for. Helpers, managers and things come back as pointers to their
 * base types, so callers need not know the concrete classes.
 */
#pragma once

// The class definitions, helpers and global systems the framework start-up
// brings up, in the order it registers them. Each definition registers its
// class (and its properties) with the registry.

#include "gameapi/editor/EdClassRegistry.h"

// Declaring the names is enough here because the functions only return pointers to them. Code that
// calls a method through such a pointer, or converts it to another class, must include the full
// definition.
class EdClassInterface;
class IFrameworkEventListener;

// Definitions registered one after another; the order fixes the class indices.
#define ED_STARTUP_CLASS_DEFINITIONS(X)                                                                         \
    X(Placeable)                                                                                              \
    X(Knot)                                                                                                   \
    X(Spline)                                                                                                 \
    X(SoundObject)                                                                                            \
    X(Camera)                                                                                                 \
    X(RigidObject)                                                                                            \
    X(Controller)                                                                                             \
    X(SceneObject)                                                                                            \
    X(AnimProjectFiles)                                                                                       \
    X(CharacterAnimSet)                                                                                       \
    X(CharacterDefinition)                                                                                    \
    X(AnimTriggerLayersData)                                                                                  \
    X(AnimTriggerSFXData)                                                                                     \
    X(AnimTriggerVFXData)                                                                                     \
    X(AnimTriggerPTLData)                                                                                     \
    X(CharAnimTriggerAttachmentData)                                                                          \
    X(RTLLight)                                                                                               \
    X(DeferredDynamicLight)                                                                                   \
    X(PostEffect)                                                                                             \
    X(Locator)                                                                                                \
    X(ConvexEdge)                                                                                             \
    X(ConvexLink)                                                                                             \
    X(ConvexDynamicLink)                                                                                      \
    X(ConvexNode)                                                                                             \
    X(ConvexGraph)                                                                                            \
    X(Grouper)                                                                                                \
    X(Area)                                                                                                   \
    X(AICreatureAppData)                                                                                      \
    X(CreatureAI)                                                                                             \
    X(Link)                                                                                                   \
    X(LocatorRef)                                                                                             \
    X(LocatorSet)                                                                                             \
    X(AISplinePoint)                                                                                          \
    X(Wander)                                                                                                 \
    X(Keyframe)                                                                                               \
    X(KeyframeSub)                                                                                            \
    X(KeyframeSubList)                                                                                        \
    X(KeyframeList)                                                                                           \
    X(KeyframeEvent)                                                                                          \
    X(Animation)                                                                                              \
    X(KeyframeSub2)                                                                                           \
    X(Keyframe2)                                                                                              \
    X(KeyframeVector2)                                                                                        \
    X(KeyframeTrack2)                                                                                         \
    X(KeyframeEvent2)                                                                                         \
    X(KeyframeTrackRotation2)                                                                                 \
    X(KeyframeMatrixTrack2)                                                                                   \
    X(KeyframeColourTrack2)                                                                                   \
    X(Animation2)                                                                                             \
    X(AnimationInstance2)                                                                                     \
    X(InstanceObject)                                                                                         \
    X(ParticlesHolder)                                                                                        \
    X(PartsHolder)                                                                                            \
    X(Fog)                                                                                                    \
    X(SceneNode)

// Turns a list entry into a prototype: X(Camera) becomes void Camera_DefineClass(EdClassRegistry*
// registry), the function that EdCameraObject.cpp defines. A listed name whose function is defined
// nowhere still compiles and fails only at link time, once something calls it.
#define ED_DECLARE_DEFINE_CLASS(Name) void Name##_DefineClass(EdClassRegistry* registry);
// Expands the whole list into prototypes, after which the helper macro is removed while the list
// stays available to including files. When the list is used to register classes, its order
// matters: Placeable stands before Camera because Camera_DefineClass adds the inherited part only
// if Placeable is already known, and moving Camera ahead would drop that part without an error. A
// name inserted in the middle also shifts the index of each class after it by one.
ED_STARTUP_CLASS_DEFINITIONS(ED_DECLARE_DEFINE_CLASS)
#undef ED_DECLARE_DEFINE_CLASS

// The physics library: allocation hooks and start.
void Kine_StartUp();
// The physics contact-sound thing (a framework listener); null when it cannot be made.
IFrameworkEventListener* PhysicsContactSound_Create();
// The helper of the "Water" class.
EdClassInterface* Water_GetHelper();
// The GUI start-up: text slots, the GUI thing, its materials and pages.
void GameGUI_StartUp();
// The character system's global block, when it does not exist yet.
void CharSys_CreateGlobals();
// The AI's global path-search buffer, once.
void AI_CreatePathSearchBuffer();
// The class helpers the framework keeps (deleted by its shutdown).
EdClassInterface* RTLHelper_Create();
// The framework's shutdown deletes this helper, so callers must not. The camera helper is
// different: EdCameraHelper_Get returns a function's static object, which must never be deleted.
EdClassInterface* PostEffectHelper_Create();

// Registers the character-system classes in order.
void CharSys_DefineClasses(EdClassRegistry* registry);
// Registers the AI classes in order (after the path-search buffer).
void AI_DefineClasses();

// Forward declarations again, placed next to the functions that use them; this header needs
// neither the size nor the members of these classes.
class BaseThing;
class EdClassManager;
class LevelContainer;

// The class managers of a level container, one per placeable class family.
EdClassManager* SceneObjectManager_Create(LevelContainer* container);
// The one manager function here with a second argument, so it does not fit a table of function
// pointers that take just the container and needs a call of its own.
EdClassManager* KineManager_Create(LevelContainer* container, int32_t noPhysics);
EdClassManager* SoundObjectManager_Create(LevelContainer* container);
EdClassManager* SceneNodeManager_Create(LevelContainer* container);
// Works for one level container, unlike PostEffectHelper_Create above, which takes no argument and
// makes a helper the framework keeps.
EdClassManager* PostEffectManager_Create(LevelContainer* container);
EdClassManager* RTLManager_Create(LevelContainer* container);
EdClassManager* DynamicLightManager_Create(LevelContainer* container);
EdClassManager* AnimationManager_Create(LevelContainer* container);
EdClassManager* InstanceObjectManager_Create(LevelContainer* container);
EdClassManager* ParticlesManager_Create(LevelContainer* container);
EdClassManager* PartsManager_Create(LevelContainer* container);
// The framework-wide things of the global container.
BaseThing* GlobalEffects_Instance();
// Takes no level container, unlike the managers above, because the thing belongs to the framework
// as a whole and not to one level.
BaseThing* CutSceneThing_Instance();
