#pragma once

// The drawable GUI object: transform, colour, alignment, visibility and the
// flags word, its children and instances, the recursive draw and the copy by
// which library objects are instanced; and the small holder classes.

#include "gameapi/gui/GUIObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Shown while the current language's and platform's bits are set.
struct GUILocalised {
    uint32_t languageMask = 0xFFFFFFFFu;
    uint32_t platformMask = 0xFFFFFFFFu;

    void RegisterProperties(ISerialiser* serialiser);
    // The current platform's and language's bits (taken modulo 32) are set.
    bool Passes() const;
};

// A draw object's instances of library objects.
class InstanceList : public ISerialiseList {
public:
    using ISerialiseList::ISerialiseList;
};

// Bit fields of the flags word.
namespace GUIFlags {
constexpr uint32_t kHAlignShift = 0, kVAlignShift = 3, kAnchorShift = 6;
constexpr uint32_t kMultiplyColour = 1u << 8;
constexpr uint32_t kOverrideShift = 9; // signed 2 bits: -1 use Visible, 0 hidden, 1 shown
constexpr uint32_t kInputShift = 11, kPendingInputShift = 14;
constexpr uint32_t kShown = 1u << 17;
constexpr uint32_t kDrawLayer = 1u << 18;
constexpr uint32_t kRenderOrderShift = 19;
constexpr uint32_t kDefaults = 0x7FA9652;
} // namespace GUIFlags

enum GUIInputState : uint32_t { kGUIInputDisabled = 0, kGUIInputQueued = 1, kGUIInputEnabled = 2 };

class alignas(16) GUIDrawObject : public GUIObject, public GUILocalised {
public:
    ~GUIDrawObject() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    void Bind(ParseNode* node) override;
    virtual void SetFrame(float frame);
    virtual void Render(const float* parentMatrix, uint32_t parentColour);
    // Draws the object alone; may change the colour its children get.
    virtual void Draw(const float* worldMatrix, uint32_t& colour);
    // Renders every child with the matrix and colour, those not for this
    // platform and language passed over unless `everyChild`.
    void RenderChildren(const float* matrix, uint32_t colour, bool everyChild = false);
    // The matrix the children are rendered with after the object's draw.
    virtual const float* ChildrenMatrix(const float* worldMatrix) { return worldMatrix; }

    static void* operator new(size_t size);
    static void operator delete(void* pointer);

    uint32_t HorizontalAlign() const { return flags & 7; }
    uint32_t VerticalAlign() const { return flags >> GUIFlags::kVAlignShift & 7; }
    uint32_t HorizontalAnchor() const { return flags >> GUIFlags::kAnchorShift & 3; }
    int32_t VisibilityOverride() const;
    void SetVisibilityOverride(int32_t value);
    bool IsVisible() const;
    uint32_t InputState() const { return flags >> GUIFlags::kInputShift & 7; }
    uint32_t PendingInputState() const { return flags >> GUIFlags::kPendingInputShift & 7; }
    void SetInputState(uint32_t state);
    void SetPendingInputState(uint32_t state);
    int32_t RenderOrder() const { return int8_t(flags >> GUIFlags::kRenderOrderShift & 0xFF); }
    uint32_t ColourWord() const;
    // Scale, then rotation about x, y and z, then the position.
    void GetLocalMatrix(float* out) const;
    // The field an animatable-property number names, or null; classes with
    // more animatable fields add theirs.
    virtual float* PropertyTarget(int32_t property);
    // Points every track whose property this object has at it; with
    // `captureBase` its current value becomes the track's base.
    void BindTracks(bool captureBase);

    InstanceList instances{this};
    ISerialiseList children{this};
    alignas(16) float position[4] = {0, 0, 0, 1};
    alignas(16) float scale[4] = {1, 1, 1, 1};
    alignas(16) float rotation[4] = {0, 0, 0, 1};
    alignas(16) float colour[4] = {255, 255, 255, 255};
    float visible = 1.0f;
    uint32_t flags = GUIFlags::kDefaults;

protected:
    explicit GUIDrawObject(const char* typeName);
    struct CopyShell {};
    // The empty parts of a copy; the flags start at 0 and the copy constructor
    // of the concrete class then applies its CopyFrom.
    GUIDrawObject(CopyShell, const char* typeName);
};

class GUIGroup : public GUIDrawObject {
public:
    GUIGroup();
    GUIGroup(const GUIGroup& other);
};

class GUIDrawInstance : public GUIDrawObject {
public:
    GUIDrawInstance();
    GUIDrawInstance(const GUIDrawInstance& other);
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    // "abouttoplay" shows the first instance's clip below this object: the
    // library clip itself, or with CopyInstance a private copy.
    int32_t HandleEvent(uint32_t code, void* data) override;

    uint32_t instanceFlags = 0;
};

class GUIPage;

// A project's collection of pages.
class PageCollection : public GUIObject {
public:
    PageCollection();
    ~PageCollection() override;
    // The other's pages copied in order, in place of this one's.
    void CopyFrom(const ISerialise& other) override;
    void Bind(ParseNode* node) override;

    ISerialiseList pages{this};
    int32_t releaseCountdown = 0;
};

// Stands for a library object by name; the GUI thing resolves its target.
class GUIInstance : public ISerialise {
public:
    GUIInstance();
    GUIInstance(const GUIInstance& other);
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;

    ISerialise* target = nullptr;
    GUIFixedStringN<32> clip;
};

// The framework's show and hide of a hosted draw object: shown is override 1
// with the shown bit, hidden override 0 without it.
void FrameworkGUIObject_SetShown(GUIDrawObject* object, bool shown);

// The GUI draw layer counter: one higher while a draw-layer subtree draws.
extern int32_t gGUIDrawLayer;

// The GUI thing's FindDrawObject; null without a GUI thing.
GUIDrawObject* GUI_FindDrawObject(const char* name);
// Takes the object out of its parent's children (it is then nobody's).
void GUIDrawObject_Detach(GUIDrawObject* object);
// Makes the object the last child of the parent, taken from where it was.
void GUIDrawObject_MoveUnder(GUIDrawObject* object, GUIDrawObject* parent);
// Breadth first from the root itself; the first object of that name
// (case-insensitive).
GUIDrawObject* GUIDrawObject_FindInTree(GUIDrawObject* root, const char* name);
inline GUIDrawObject* GUIDrawObject_FindByName(GUIDrawObject* root, const char* name)
{
    return GUIDrawObject_FindInTree(root, name);
}
// The first object of the tree, in the same walk, that the test accepts.
GUIDrawObject* GUIDrawObject_SearchTree(GUIDrawObject* root, bool (*accepts)(const GUIDrawObject*, const void*),
                                        const void* context);
