/*
 * Supplies the default behaviour of placed objects. The base keeps no matrix: it reports the
 * identity and ignores sets, and its position calls go through the virtual matrix calls, so a
 * class that overrides those two gets working positions as well. Placeable adds the name, slot and
 * flags, and PlaceableStub adds a stored matrix.
 */
#include "gameapi/scene/Placeable.h"

#include "gameapi/framework/ShortString.h"

#include <cstring>

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

void PlaceableBase::GetMatrix(float* matrix)
{
    if (matrix)
        std::memcpy(matrix, kIdentity, sizeof kIdentity);
}

void PlaceableBase::SetMatrix(const float*) {}

// Copies all four floats of the last matrix row, so the destination needs room for four, while
// SetPosition reads three and sets the fourth to 1.
void PlaceableBase::GetPosition(float* position)
{
    float m[16];
    GetMatrix(m);
    if (position)
        std::memcpy(position, &m[12], 4 * sizeof(float));
}

void PlaceableBase::SetPosition(const float* position)
{
    if (!position)
        return;
    float m[16];
    GetMatrix(m);
    m[12] = position[0];
    m[13] = position[1];
    m[14] = position[2];
    m[15] = 1.0f;
    SetMatrix(m);
}

void PlaceableBase::SetMatrixTimed(const float* matrix, float, float) { SetMatrix(matrix); }

EdClassObject* PlaceableBase::GetClassObject() { return nullptr; }

int PlaceableBase::IsVisible() { return 1; }

void PlaceableBase::SetVisible(int) {}

int PlaceableBase::GetCollision() { return 1; }

void PlaceableBase::SetCollision(int) {}

void PlaceableBase::SetClassObject(EdClassObject*) {}

Placeable::Placeable(int32_t slot) : sceneSlot(static_cast<uint8_t>(slot)) {}

// The class object is only let go, not freed; the name belongs to the placeable.
Placeable::~Placeable()
{
    classObject = nullptr;
    ShortString_Free(&name);
}

EdClassObject* Placeable::GetClassObject() { return classObject; }

const char* Placeable::GetName() { return name ? ShortString_Text(name) : "No_Name"; }

void Placeable::SetSceneIndex(int32_t slot) { sceneSlot = static_cast<uint8_t>(slot); }

// The slot is stored in one byte and read back signed, so -1 is kept as 255 and returns as -1.
// Slots above 127 would come back negative.
int32_t Placeable::GetSceneIndex() { return static_cast<int8_t>(sceneSlot); }

void Placeable::SetClassObject(EdClassObject* object) { classObject = object; }

void Placeable::SetDisplayFlags(uint8_t flags) { displayFlags = flags; }

int32_t Placeable::GetDisplayFlags() { return static_cast<int8_t>(displayFlags); }

void Placeable::DestroySelf() {}

void Placeable::ResetState() {}

// The old name is freed before the text is copied, so the text must not point into it. The class
// object gets its own copy, which lets either name be freed alone.
void Placeable::SetName(const char* text)
{
    ShortString_Free(&name);
    if (text)
        ShortString_Append(&name, text, static_cast<int32_t>(std::strlen(text)), 1);
    if (classObject) {
        ShortString_Free(&classObject->name);
        if (name)
            classObject->name = ShortString_Create(ShortString_Text(name));
    }
}

float Placeable::GetRadius() { return 1.0f; }

void Placeable::ExtraHook() {}

PlaceableStub::PlaceableStub(int32_t slot) : Placeable(slot)
{
    std::memcpy(matrix, kIdentity, sizeof matrix);
}

void PlaceableStub::GetMatrix(float* out)
{
    if (out)
        std::memcpy(out, matrix, sizeof matrix);
}

void PlaceableStub::SetMatrix(const float* in)
{
    if (in)
        std::memcpy(matrix, in, sizeof matrix);
}
