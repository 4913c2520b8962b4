#pragma once

// Wander splines: AI paths of points with radii, kept in a scene slot's AI
// data ("Wander" and its child class "AISplinePoint", editor path
// "Level Editor.AI").

#include "gameapi/framework/CSList.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/scene/Placeable.h"

#include <cstdint>

class AISpline;
class AIManager;

struct AISplinePoint : CSListLink<AISplinePoint> {
    AISpline* owner = nullptr;
    float position[3] = {};
    float radius = 0.4f;
    uint32_t flags = 1; // bit 0 set, bit 1 clear
};

class AISpline : public PlaceableBase, public CSListLink<AISpline> {
public:
    explicit AISpline(int32_t sceneSlot);
    AISpline(const AISpline&) = delete;
    AISpline& operator=(const AISpline&) = delete;
    // Deletes its points and its name.
    virtual ~AISpline();
    const char* GetName() override { return name ? name : ""; }
    void SetSceneIndex(int32_t slot) override { sceneSlot = slot; }
    int32_t GetSceneIndex() override { return sceneSlot; }

    CSListHeader<AISplinePoint> points;
    int32_t word = -1;
    AIManager* data = nullptr; // the AI data that owns it
    char* name = nullptr;      // heap copy, "wander" at creation
    uint32_t word2 = 0;
    uint32_t word3 = 1;
    int32_t sceneSlot = -1;
    uint32_t flagCursor = 0; // the point whose flags the AI refreshes next
};

// Creation parameter: the scene slot (the creation context's). Without the
// slot's AI data nothing is made; the spline is appended to its list.
class AISplineHelper : public EdClassInterface {
public:
    // The splines of the AI data given, else of every scene slot's AI data.
    int32_t CountObjects(void* argument) override;
    // The spline after the current one through every scene slot's AI data.
    void* NextObject(void* current, void* argument) override;
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    // Unlinks it from its AI data and deletes it with its points.
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
};
AISplineHelper* AISplineHelper_Get();

// The owner is the spline being read (the stream's current owner), or the
// one given with AISplinePoint_SetCreationOwner; without one nothing is made.
class AISplinePointHelper : public EdClassInterface {
public:
    // The points of the spline given (an object of the spline helper).
    int32_t CountObjects(void* argument) override;
    // The point after the current one: in the spline given, else through
    // every spline of every scene slot's AI data, so that a stream writing a
    // spline finds its points.
    void* NextObject(void* current, void* argument) override;
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    // Unlinks the point from its spline's list when it is there, and frees it.
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    void* GetParentObject(void* object) override;
    EdClassRecord* GetOwnerClass() override;
};
AISplinePointHelper* AISplinePointHelper_Get();
void AISplinePoint_SetCreationOwner(AISpline* owner);

// The wander spline of an object made by the spline helper.
AISpline* AISpline_FromObject(void* object);
