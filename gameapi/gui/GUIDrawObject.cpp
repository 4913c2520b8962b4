/*
 * Gives GUI draw objects their shared behaviour: a tree whose parents own their children, drawn by
 * walking down from a root with a matrix and a packed colour. Render combines these with the
 * object's own, calls the virtual Draw and passes the result on, so a Draw that changes the colour
 * affects its subtree. Small settings live as bit fields in flags, handled through Field and
 * WithField. Keyframe tracks point straight at an object's floats, which is why they are bound
 * after parsing and again after copying. Draw instances bring a library clip into the tree when
 * told they are about to play.
 */
#include "gameapi/gui/GUIDrawObject.h"

#include "gameapi/gui/GUIDrawObjectClipper.h"
#include "gameapi/gui/GUIKeyframes.h"
#include "gameapi/gui/GUIParser.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/PlayEngine.h"
#include "gameapi/gui/TreeParser.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <vector>
#include <cstring>
#include <vector>
#include <new>

// Raised by Render around an object that has the kDrawLayer flag, so while something is drawn this
// is the number of flagged objects on its path from the root, itself included.
int32_t gGUIDrawLayer = 0;

namespace {

const char* const kAlignNames[] = {"Left", "Right", "Centre", nullptr};
const char* const kAnchorNames[] = {"Sides", "Centre", nullptr};

uint32_t Field(uint32_t flags, uint32_t shift, uint32_t bits)
{
    return flags >> shift & ((1u << bits) - 1);
}

uint32_t WithField(uint32_t flags, uint32_t shift, uint32_t bits, uint32_t value)
{
    // Masking the shifted value cuts off what does not fit, so neighbouring fields stay intact:
    // value 5 in a 2-bit field at shift 6 gives 0x140 & 0xC0 = 0x40, stored as 1.
    uint32_t mask = ((1u << bits) - 1) << shift;
    return (flags & ~mask) | (value << shift & mask);
}

// The fields copied between draw objects: everything but the anchor (bits
// 6-7), the draw-layer bit (18) and bits 27-31.
constexpr uint32_t kCopiedFlags = 0x07FBFFFFu & ~(3u << GUIFlags::kAnchorShift);

// Sine and cosine of a 16-bit angle.
void SinCos16(int32_t angle, float* s, float* c)
{
    // The mask wraps any turn, negative ones too, into 0 to 65535: -16384 becomes 49152, or 270
    // degrees.
    double radians = double(angle & 0xFFFF) * (2.0 * M_PI / 65536.0);
    *s = float(std::sin(radians));
    *c = float(std::cos(radians));
}

int32_t ToAngle16(float degrees)
{
    return int32_t(degrees * 182.04445f);
}

} // namespace

void GUILocalised::RegisterProperties(ISerialiser* s)
{
    int32_t language = int32_t(languageMask), platforms = int32_t(platformMask);
    s->Int("Language", &language);
    s->Int("Platforms", &platforms);
    languageMask = uint32_t(language);
    platformMask = uint32_t(platforms);
}

bool GUILocalised::Passes() const
{
    // The remainder keeps the shift below 32. Both masks need their bit: platform 3 passes a
    // platform mask of 0x8, and a mask of 0 passes nowhere.
    uint32_t platform = uint32_t(PlayEngine::CurrentPlatform()) % 32;
    uint32_t language = uint32_t(RyLangGetCurrent()) % 32;
    return (platformMask >> platform & 1) && (languageMask >> language & 1);
}

void* GUIDrawObject::operator new(size_t size)
{
    return ::operator new(size, std::align_val_t(16));
}

void GUIDrawObject::operator delete(void* pointer)
{
    ::operator delete(pointer, std::align_val_t(16));
}

GUIDrawObject::GUIDrawObject(const char* typeName) : GUIObject(typeName) {}

GUIDrawObject::GUIDrawObject(CopyShell, const char* typeName) : GUIObject(typeName)
{
    // CopyFrom leaves the flag bits outside kCopiedFlags as it finds them, so starting from 0 is
    // what gives a copy a zero anchor field and no draw layer.
    flags = 0;
}

GUIDrawObject::~GUIDrawObject()
{
    // Children, then instances; the keyframes and the name go with the bases.
    PlayEngine::Forget(this);
    children.DeleteAll();
    instances.DeleteAll();
}

int32_t GUIDrawObject::VisibilityOverride() const
{
    int32_t raw = int32_t(Field(flags, GUIFlags::kOverrideShift, 2));
    // Two bits read as a signed number: 3 is -1, meaning no override, and 2 is -2.
    // SetVisibilityOverride stores -1 as 3 by its mask.
    return raw >= 2 ? raw - 4 : raw;
}

void GUIDrawObject::SetVisibilityOverride(int32_t value)
{
    flags = WithField(flags, GUIFlags::kOverrideShift, 2, uint32_t(value) & 3);
}

bool GUIDrawObject::IsVisible() const
{
    int32_t override = VisibilityOverride();
    return override == -1 ? visible != 0.0f : override != 0;
}

void GUIDrawObject::SetInputState(uint32_t state)
{
    flags = WithField(flags, GUIFlags::kInputShift, 3, state);
}

void GUIDrawObject::SetPendingInputState(uint32_t state)
{
    flags = WithField(flags, GUIFlags::kPendingInputShift, 3, state);
}

// colour[0] takes the lowest byte and alpha the top one, so {255, 128, 0, 255} gives 0xFF0080FF.
// Values wrap and are not clamped: 300 becomes 44.
uint32_t GUIDrawObject::ColourWord() const
{
    // Each channel truncated; alpha shifted in unmasked.
    return (uint32_t(int32_t(colour[0])) & 255) | (uint32_t(int32_t(colour[1])) & 255) << 8 |
           (uint32_t(int32_t(colour[2])) & 255) << 16 | uint32_t(int32_t(colour[3])) << 24;
}

// Turns a track's property number into the address of the float it drives, for example 14 into
// colour[1]; numbers without a float here give null. The address is inside this object, so a copy
// has to look up its own.
float* GUIDrawObject::PropertyTarget(int32_t property)
{
    if (property >= 0 && property <= 2)
        return &position[property];
    if (property >= 3 && property <= 5)
        return &scale[property - 3];
    if (property >= 6 && property <= 8)
        return &rotation[property - 6];
    if (property >= 13 && property <= 16)
        return &colour[property - 13];
    if (property == 38)
        return &visible;
    return nullptr;
}

void GUIDrawObject::BindTracks(bool captureBase)
{
    for (ISerialise* item = keyframes.First(); item; item = ISerialiseList::Next(item)) {
        auto* track = static_cast<GUISingleKeyframeList*>(item);
        if (float* target = PropertyTarget(track->property)) {
            track->target = target;
            // The base is read from the float as it is now, so it is captured when a loaded tree
            // is bound and not on a copy, whose source may be in mid-animation.
            if (captureBase)
                track->baseValue = *target;
        }
    }
}

void GUIDrawObject::CopyFrom(const ISerialise& source)
{
    GUIObject::CopyFrom(source);
    const auto& other = static_cast<const GUIDrawObject&>(source);
    languageMask = other.languageMask;
    platformMask = other.platformMask;
    flags = (flags & ~kCopiedFlags) | (other.flags & kCopiedFlags);
    visible = other.visible;

    children.DeleteAll();
    // Copies nest no deeper than a tree the parser reads; a deeper one is a
    // copy of itself and stops with no children.
    static thread_local int32_t depth = 0;
    if (depth < TreeParser::kMaxBlockDepth) {
        ++depth;
        for (ISerialise* child = other.children.First(); child; child = ISerialiseList::Next(child)) {
            // Children for another language or platform are left out of the copy for good; a later
            // language change cannot bring them back into it.
            if (!static_cast<GUIDrawObject*>(child)->Passes())
                continue;
            if (ISerialise* copy = GUIParser::Copy(child))
                children.Adopt(copy);
        }
        --depth;
    }
    GUIParser::CopyList(&instances, other.instances);

    memcpy(position, other.position, sizeof position);
    memcpy(scale, other.scale, sizeof scale);
    memcpy(rotation, other.rotation, sizeof rotation);
    memcpy(colour, other.colour, sizeof colour);
    // The tracks now have to drive this object's floats and not the source's; false keeps each
    // baseValue as it stands.
    BindTracks(false);
}

void GUIDrawObject::RegisterProperties(ISerialiser* s)
{
    GUIObject::RegisterProperties(s);
    s->BeginGroup("Advanced", 0);
    s->BeginGroup("Alignment", 1);
    int32_t value = int32_t(HorizontalAlign());
    s->Enum("HorizontalAlign", &value, kAlignNames);
    flags = WithField(flags, GUIFlags::kHAlignShift, 3, uint32_t(value));
    value = int32_t(VerticalAlign());
    s->Enum("VerticalAlign", &value, kAlignNames);
    flags = WithField(flags, GUIFlags::kVAlignShift, 3, uint32_t(value));
    s->BeginGroup("Rendering", 1);
    s->Float("Visible", &visible);
    s->BeginGroup("Alignment", 1);
    value = int32_t(HorizontalAnchor());
    s->Enum("HorizontalAnchor", &value, kAnchorNames);
    flags = WithField(flags, GUIFlags::kAnchorShift, 2, uint32_t(value));
    GUILocalised::RegisterProperties(s);
    s->BeginGroup("Advanced", 0);
    s->BeginGroup("Rendering", 1);
    uint8_t multiply = (flags & GUIFlags::kMultiplyColour) != 0;
    s->Bool("MultiplyColByParent", &multiply);
    flags = multiply ? flags | GUIFlags::kMultiplyColour : flags & ~GUIFlags::kMultiplyColour;
    s->Vector3("Position", position);
    s->Vector3("Rotation", rotation);
    s->Vector3("Scale", scale);
    uint32_t word = ColourWord();
    s->Colour("Colour", &word);
    // Colour goes through the packed word even when the serialiser changes nothing, so fractions
    // are lost here: 127.9 comes back as 127.
    for (int i = 0; i < 4; ++i)
        colour[i] = float(word >> (8 * i) & 255);
    s->BeginGroup("Advanced", 0);
    s->BeginGroup("Rendering", 1);
    value = RenderOrder();
    s->Int("RenderOrder", &value);
    flags = WithField(flags, GUIFlags::kRenderOrderShift, 8, uint32_t(value));
    s->BeginGroup("Basic", 0);
}

void GUIDrawObject::Bind(ParseNode* node)
{
    GUIObject::Bind(node);
    GUIList_Bind(node, "objects", &children, GUIList_Holds<GUIDrawObject>);
    GUIList_Bind(node, "instances", &instances, GUIList_Holds<GUIInstance>);
    if (TreeParser_TreeLoaded())
        BindTracks(true);
}

void GUIDrawObject::SetFrame(float frame)
{
    keyframes.currentFrame = frame;
    for (ISerialise* child = children.First(); child; child = ISerialiseList::Next(child))
        static_cast<GUIDrawObject*>(child)->SetFrame(frame);
}

void GUIDrawObject::GetLocalMatrix(float* out) const
{
    memcpy(out, RyMtxIdentity, 16 * sizeof(float));
    // Points are row vectors, so the steps act in this order: scale, then turns about x, y and z.
    // With scale 2 on x and 90 degrees about z, the point (1, 0, 0) goes to (2, 0, 0) and then (0,
    // 2, 0).
    RyMtxScaleAxes(out, scale);
    for (int axis = 0; axis < 3; ++axis) {
        float s, c;
        SinCos16(ToAngle16(rotation[axis]), &s, &c);
        for (int row = 0; row < 4; ++row) {
            float* r = out + 4 * row;
            float x = r[0], y = r[1], z = r[2];
            if (axis == 0) {
                r[1] = c * y - s * z;
                r[2] = s * y + c * z;
            } else if (axis == 1) {
                r[0] = c * x + s * z;
                r[2] = c * z - s * x;
            } else {
                r[0] = c * x - s * y;
                r[1] = s * x + c * y;
            }
        }
    }
    // Written after the turns so that position is not itself scaled or rotated.
    out[12] = position[0];
    out[13] = position[1];
    out[14] = position[2];
    out[15] = 1.0f;
}

void GUIDrawObject::Render(const float* parentMatrix, uint32_t parentColour)
{
    if (!IsVisible())
        return;
    uint32_t word;
    if (flags & GUIFlags::kMultiplyColour) {
        word = 0;
        for (int i = 0; i < 4; ++i) {
            uint32_t own = uint32_t(int32_t(colour[i])) & 255;
            // Whole-number product per channel, with 255 as one: 128 * 128 / 255 = 64.
            word |= (own * (parentColour >> (8 * i) & 255) / 255) << (8 * i);
        }
    } else {
        word = ColourWord();
    }
    // Kept in a local so that the count goes down exactly when it went up, even if Draw changes
    // flags.
    bool layer = (flags & GUIFlags::kDrawLayer) != 0;
    if (layer)
        ++gGUIDrawLayer;
    float local[16], world[16];
    GetLocalMatrix(local);
    RyMtxMul(world, local, parentMatrix);
    PlayEngine::TrackMatrix(this, world);
    float low, high;
    // The clip window, edges included, stops this object's Draw alone. The children are still
    // rendered, since they may lie inside it.
    if (!GUIDrawObjectClipper_ActiveWindow(&low, &high) || (world[13] >= low && world[13] <= high))
        Draw(world, word);
    RenderChildren(ChildrenMatrix(world), word);
    if (layer)
        --gGUIDrawLayer;
}

void GUIDrawObject::Draw(const float*, uint32_t&) {}

// everyChild lifts the language and platform test, not visibility, which Render checks itself. The
// next child is read after the current one has rendered, so a child must not leave the list during
// its own Render.
void GUIDrawObject::RenderChildren(const float* matrix, uint32_t colour, bool everyChild)
{
    for (ISerialise* child = children.First(); child; child = ISerialiseList::Next(child)) {
        auto* object = static_cast<GUIDrawObject*>(child);
        if (everyChild || object->Passes())
            object->Render(matrix, colour);
    }
}

GUIGroup::GUIGroup() : GUIDrawObject("group") {}

GUIGroup::GUIGroup(const GUIGroup& other) : GUIDrawObject(CopyShell{}, "group")
{
    CopyFrom(other);
}

GUIDrawInstance::GUIDrawInstance() : GUIDrawObject("DrawInstance") {}

GUIDrawInstance::GUIDrawInstance(const GUIDrawInstance& other) : GUIDrawObject(CopyShell{}, "DrawInstance")
{
    CopyFrom(other);
}

void GUIDrawInstance::CopyFrom(const ISerialise& source)
{
    GUIDrawObject::CopyFrom(source);
    instanceFlags = static_cast<const GUIDrawInstance&>(source).instanceFlags;
}

void GUIDrawInstance::RegisterProperties(ISerialiser* s)
{
    GUIDrawObject::RegisterProperties(s);
    s->BeginGroup("DrawInstance", 1);
    ISerialiser_BitBool(s, "CopyInstance", &instanceFlags, 1u);
}

namespace {

// The list that holds the object: its parent's children, or a collection's pages.
ISerialiseList* HoldingList(ISerialise* object)
{
    if (auto* drawParent = dynamic_cast<GUIDrawObject*>(object->parent))
        return &drawParent->children;
    if (auto* collection = dynamic_cast<PageCollection*>(object->parent))
        return &collection->pages;
    return nullptr;
}

} // namespace

int32_t GUIDrawInstance::HandleEvent(uint32_t code, void* data)
{
    if (code == kGUIEventDisplayFinished)
        PlayEngine::ReleaseFocus(this);
    // A callback that returns less than 1 ends the event here, though focus has already been
    // released above.
    if (eventFunction.function && eventFunction.function(this, code, data) < 1)
        return 0;
    auto* instance = static_cast<GUIInstance*>(instances.First());
    auto* target = instance ? dynamic_cast<GUIClip*>(instance->target) : nullptr;
    if (code != kGUIEventAboutToPlay || !target)
        return 1;
    if (!(instanceFlags & 1u)) {
        // The library clip itself moves here: every draw instance of it shares one clip.
        if (target->parent == this)
            return 1;
        // The clip must leave its old list before it joins this one, or two owners would both
        // delete it.
        if (ISerialiseList* holder = HoldingList(target))
            holder->Unlink(target);
        children.Adopt(target);
    } else {
        // The old copy goes first, so replaying does not pile up clips. The new one is a plain
        // GUIClip even when the target is a GUIPage.
        children.DeleteAll();
        children.Adopt(new GUIClip(*target));
    }
    return 1;
}

PageCollection::PageCollection() : GUIObject("collection") {}

PageCollection::~PageCollection()
{
    pages.DeleteAll();
}

void PageCollection::Bind(ParseNode* node)
{
    GUIList_Bind(node, "Pages", &pages, GUIList_Holds<GUIPage>);
}

void PageCollection::CopyFrom(const ISerialise& source)
{
    GUIObject::CopyFrom(source);
    pages.DeleteAll();
    const auto& other = static_cast<const PageCollection&>(source);
    for (ISerialise* page = other.pages.First(); page; page = ISerialiseList::Next(page))
        pages.Adopt(new GUIPage(*static_cast<const GUIPage*>(page)));
}

GUIInstance::GUIInstance() : ISerialise("Instance") {}

GUIInstance::GUIInstance(const GUIInstance& other) : ISerialise()
{
    CopyFrom(other);
}

void GUIInstance::CopyFrom(const ISerialise& source)
{
    ISerialise::CopyFrom(source);
    const auto& other = static_cast<const GUIInstance&>(source);
    target = other.target;
    GUIFixedString_Assign(&clip, other.clip.Text());
}

void GUIInstance::RegisterProperties(ISerialiser* s)
{
    s->BeginGroup("Basic", 0);
    s->String("Name", &name);
    s->FixedString("Clip", &clip);
}

void FrameworkGUIObject_SetShown(GUIDrawObject* object, bool shown)
{
    if (!object)
        return;
    // Both 0 and 1 are overrides, so from here the visible float is ignored until the override is
    // set to -1 again.
    object->SetVisibilityOverride(shown ? 1 : 0);
    object->flags = shown ? object->flags | GUIFlags::kShown : object->flags & ~GUIFlags::kShown;
}

GUIDrawObject* GUIDrawObject_SearchTree(GUIDrawObject* root, bool (*accepts)(const GUIDrawObject*, const void*),
                                        const void* context)
{
    if (!root)
        return nullptr;
    // A queue that grows: a wide tree loses no branch of the search.
    std::vector<GUIDrawObject*> queue{root};
    // Breadth first: the match nearest the root wins. An index survives the growth of the vector,
    // where an iterator would not. Nothing marks visited objects, so the tree must hold no loop,
    // or a search without a match would not end.
    for (size_t head = 0; head < queue.size(); ++head) {
        GUIDrawObject* object = queue[head];
        if (accepts(object, context))
            return object;
        for (ISerialise* child = object->children.First(); child; child = ISerialiseList::Next(child))
            queue.push_back(static_cast<GUIDrawObject*>(child));
    }
    return nullptr;
}

void GUIDrawObject_Detach(GUIDrawObject* object)
{
    if (!object)
        return;
    if (auto* parent = dynamic_cast<GUIDrawObject*>(object->parent))
        parent->children.Unlink(object);
    object->parent = nullptr;
}

void GUIDrawObject_MoveUnder(GUIDrawObject* object, GUIDrawObject* parent)
{
    if (!object || !parent)
        return;
    // The object leaves its old parent's list first, as a child held by two lists would be deleted
    // twice. The new parent must not be the object itself or lie below it, or the tree would loop.
    GUIDrawObject_Detach(object);
    parent->children.Adopt(object);
}

GUIDrawObject* GUIDrawObject_FindInTree(GUIDrawObject* root, const char* name)
{
    if (!name)
        return nullptr;
    return GUIDrawObject_SearchTree(
        root, [](const GUIDrawObject* object, const void* text) {
            return GUIName_Equals(object->Name(), static_cast<const char*>(text));
        },
        name);
}

