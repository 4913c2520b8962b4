#pragma once

// Spline placeables: paths laid out by knots joined by cubic Bezier
// segments, turned into sample points (the knot positions, or points a
// fixed distance apart along the curves) kept in blocks of 16.

#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/scene/Placeable.h"

#include <cstdint>

class SplineObject;

// A block of points; blocks of kind 16 are made by the spline and thrown
// away when its points are rebuilt, others are kept and only emptied.
class SplinePointBlock {
public:
    static constexpr uint32_t kGenerated = 16;
    explicit SplinePointBlock(uint32_t capacity = kGenerated);
    virtual ~SplinePointBlock();
    SplinePointBlock(const SplinePointBlock&) = delete;
    SplinePointBlock& operator=(const SplinePointBlock&) = delete;

    SplinePointBlock* next = nullptr;
    SplinePointBlock* prev = nullptr;
    uint32_t kind;
    uint32_t count = 0;
    float (*points)[4] = nullptr; // kind entries, 16-byte aligned
};

// An attached source of points with its own count (used instead of the blocks).
class SplinePointSource {
public:
    virtual ~SplinePointSource() = default;
    virtual void GetPoint(int32_t index, float* out) = 0;
    uint16_t pointCount = 0;
};

class SplineKnot : public PlaceableBase {
public:
    SplineKnot() = default;
    virtual ~SplineKnot() = default;
    void GetMatrix(float* out) override;
    void SetMatrix(const float* in) override;
    void GetPosition(float* out) override;
    void SetPosition(const float* in) override;
    void SetMatrixTimed(const float* m, float, float) override { SetMatrix(m); }
    EdClassObject* GetClassObject() override { return sceneNode; }
    const char* GetName() override { return "KNOT"; }
    int IsVisible() override { return 1; }
    void SetVisible(int) override {}
    int GetCollision() override { return 1; }
    void SetCollision(int) override {}
    void SetSceneIndex(int32_t) override {}
    int32_t GetSceneIndex() override { return -1; }
    void SetClassObject(EdClassObject* object) override { sceneNode = object; }

    SplineKnot* next = nullptr;
    SplineKnot* prev = nullptr;
    EdClassObject* sceneNode = nullptr;
    float pos[4] = {0, 0, 0, 1.0f};
    float in[4] = {};
    float out[4] = {};
    SplineObject* spline = nullptr;
    int32_t place = 0;
};

// Creation parameters of a knot.
struct KnotParams {
    float pos[4];
    float in[4];
    float out[4];
    int32_t place;
};

template <typename T>
struct SplineList {
    T* first = nullptr;
    T* last = nullptr;
    int32_t count = 0;
    void Append(T* item);
    void Unlink(T* item);
};

class SplineObject : public Placeable {
public:
    explicit SplineObject(const EdCreationContext* context);
    // Deletes every point block and knot still listed.
    ~SplineObject() override;
    void GetMatrix(float* out) override;
    // Moves the knots with the spline, then recentres it.
    void SetMatrix(const float* in) override;
    void GetPosition(float* out) override;
    // Moves the centre only; the knots stay.
    void SetPosition(const float* in) override;
    // Renames the spline and tells the listeners about each knot.
    void SetName(const char* text) override;

    // Appends a knot (with its place and handles when parameters are given).
    SplineKnot* AddKnot(const KnotParams* params);
    // Unlinks and frees a knot of this spline.
    void RemoveKnot(SplineKnot* knot);
    // Orders the knots by ascending place.
    void SortKnots();
    // Deletes the generated blocks and empties the others.
    void InvalidatePoints();
    void AppendPoint(const float* point);
    // The points again from the knots (unless the spline was made by the
    // editor itself), then the centre from them.
    void Recentre();
    void GeneratePoints();
    void RecomputeCentre();
    int32_t PointCount() const;
    // Point i over the blocks (or the attached source); false past the end.
    bool GetPoint(int32_t index, float* out) const;

    SplineList<SplineKnot> knots;
    SplineList<SplinePointBlock> blocks;
    SplinePointSource* pointSource = nullptr;
    float matrix[16];
    float secondMatrix[16];
    float step = 0.0f;
    float height = 0.0f;
    int32_t drop = 0;
    int32_t closed = 0;
    SplineObject* next = nullptr;
    SplineObject* prev = nullptr;
};

// Generation stops at this many points: a spline laid out from level data
// with far-flung knots must not sample without end.
constexpr int32_t kSplineMaxPoints = 16384;

// The spline's auto-created attribute bit: its points are left as they are.
constexpr uint32_t kSplineAutoCreated = 0x2000000;

// Arc length of the cubic by midpoint subdivision (two levels at most).
float Spline_SegmentLength(const float* p0, const float* p1, const float* p2, const float* p3);
// The point at arc length d from the segment's start (w = 1.0).
void Spline_PointAtDistance(const float* p0, const float* p1, const float* p2, const float* p3, float d, float* out);

// Also a framework listener: a spline announced as created (after its
// knots were read) generates its points and centre at once.
class SplineHelper : public EdPlaceableHelper, public IFrameworkEventListener {
public:
    SplineHelper() : EdPlaceableHelper(kManagerSceneObject), IFrameworkEventListener(kSplineHelperEventMask) {}
    static constexpr uint32_t kSplineHelperEventMask = 0x8000;
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    // Destroys the spline's knots (with their destroy events), then the spline.
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    int32_t CountObjects(void*) override { return splines.count; }
    void* NextObject(void* current, void* argument) override;
    // After an edit: a spline recentres, a knot's place (flag 1) reorders its spline.
    void PropertyChanged(void* object, EdClassRecord* record, uint32_t changeFlags);
    bool Holds(const SplineObject* spline) const;
    // The held spline the object pointer stands for, or null.
    SplineObject* Find(const void* object) const;
    // Answers 1 to every event; only the create event (0x8001) is acted on.
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;
    // A created object: a held spline generates its points and centre.
    void ObjectCreated(const FrameworkEventCreateData& event);
    // Registers with the running framework's listener list unless it is there.
    void Listen();

    SplineList<SplineObject> splines;
    uint8_t autoInvalidate = 1;
    uint8_t busy = 0;
};

class KnotHelper : public EdClassInterface {
public:
    // The owning spline is the object being read (the stream's current owner).
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    void* GetParentObject(void* object) override;
    EdClassRecord* GetOwnerClass() override;
};

SplineHelper* SplineHelper_Get();
KnotHelper* KnotHelper_Get();

enum SplineKey : uint32_t {
    kSplineStep = 0x80000001,
    kSplineHeight = 0x80000002,
    kSplineDrop = 0x80000003,
    kSplineClosed = 0x80000004,
};

enum KnotKey : uint32_t {
    kKnotSpline = 0x80000001,
    kKnotRadius = 0x80000002,
    kKnotPos = 0x80000003,
    kKnotIn = 0x80000004,
    kKnotOut = 0x80000005,
    kKnotLevelFile = 0x80000006,
};

class EdRefSpline : public EdRef {
public:
    using EdRef::EdRef;
    void* GetDataPtr(void*) const override { return nullptr; }
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

class EdRefKnot : public EdRef {
public:
    using EdRef::EdRef;
    void* GetDataPtr(void* object) const override;
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};
