#pragma once

// The base classes of every object a level places in the world: one virtual
// interface for the world matrix, position, name, visibility, collision,
// scene slot, display flags, self-destruction and bounding radius.

#include <cstdint>

// The editor class-object record a placeable was made from; its name always
// holds the placeable's name text.
struct EdClassObject {
    uint8_t* name; // heap short string, null when unnamed
};

class PlaceableBase {
public:
    virtual void GetMatrix(float* matrix);
    virtual void SetMatrix(const float* matrix);
    virtual void GetPosition(float* position);
    virtual void SetPosition(const float* position);
    virtual void SetMatrixTimed(const float* matrix, float timeStep, float second);
    virtual EdClassObject* GetClassObject();
    virtual const char* GetName() = 0;
    virtual int IsVisible();
    virtual void SetVisible(int visible);
    virtual int GetCollision();
    virtual void SetCollision(int enabled);
    virtual void SetSceneIndex(int32_t slot) = 0;
    virtual int32_t GetSceneIndex() = 0;
    virtual void SetClassObject(EdClassObject* object);

    // The names other callers use for the same operations.
    void SetMatrixEx(const float* matrix, float timeStep, float second) { SetMatrixTimed(matrix, timeStep, second); }
    EdClassObject* GetSceneNode() { return GetClassObject(); }
    void SetSceneNode(EdClassObject* object) { SetClassObject(object); }
    int IsCollisionEnabled() { return GetCollision(); }
    void SetCollisionEnabled(int enabled) { SetCollision(enabled); }
    void SetSceneSlot(int32_t slot) { SetSceneIndex(slot); }
    int32_t GetSceneSlot() { return GetSceneIndex(); }

protected:
    PlaceableBase() = default;
    ~PlaceableBase() = default;
};

class Placeable : public PlaceableBase {
public:
    // The scene slot index comes from word 1 of the creation record.
    explicit Placeable(int32_t sceneSlot = -1);
    Placeable(const Placeable&) = delete;
    Placeable& operator=(const Placeable&) = delete;

    EdClassObject* GetClassObject() override;
    const char* GetName() override;
    void SetSceneIndex(int32_t slot) override;
    int32_t GetSceneIndex() override;
    void SetClassObject(EdClassObject* object) override;
    // Clears the class object and frees the name.
    virtual ~Placeable();
    virtual void SetDisplayFlags(uint8_t flags);
    virtual int32_t GetDisplayFlags();
    virtual void DestroySelf();
    virtual void ResetState();
    // Replaces the name (null removes it) and keeps the class object's name equal.
    virtual void SetName(const char* text);
    virtual float GetRadius();
    virtual void ExtraHook();

    void SetLayer(uint8_t flags) { SetDisplayFlags(flags); }
    int32_t GetLayer() { return GetDisplayFlags(); }
    void Delete() { DestroySelf(); }
    void Reset() { ResetState(); }

    uint8_t displayFlags = 0;
    uint8_t classId = 0;
    uint8_t sceneSlot;
    uint8_t spareByte = 0;
    uint32_t spareWord = 0;
    uint8_t* name = nullptr;
    EdClassObject* classObject = nullptr;
    uint32_t spareWord2 = 0;
};

// The placeable of an object whose class is not registered: it keeps the
// matrix the level gives it, so the placement is written back unchanged.
class PlaceableStub : public Placeable {
public:
    explicit PlaceableStub(int32_t sceneSlot = -1);
    void GetMatrix(float* out) override;
    void SetMatrix(const float* in) override;

    float matrix[16];
};
