// Editor object streams read into a small registry: the class list, saved
// members matched to running ones, object lists with components.
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdStream.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace {

// Reads each input as a saved object list into a class registry that is built once and kept.
// Registry() describes the structs here by property name, type and offset, and gives each class a
// Pool that supplies its objects. The entry point wraps the input in a memory file and stream,
// lets the list load from it, then closes the file and empties the pools, so objects last for one
// input while the class records stay.
struct Part {
    int32_t value;
    float scale;
};

struct Widget {
    uint32_t attributes;
    int32_t count;
    char label[32];
    int32_t slots[3];
    Part part;
};

template <typename T>
class Pool : public EdClassInterface {
public:
    void* CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*) override
    {
        // The cap bounds the memory one input can claim; past 4096 objects the caller gets null.
        if (objects.size() >= 4096)
            return nullptr;
        objects.push_back(T{});
        return &objects.back();
    }
    // A deque doesn't move its elements when it grows at the back, so pointers from CreateObject
    // stay valid until the pool is cleared.
    std::deque<T> objects;
};

Pool<Part> gParts;
Pool<Widget> gWidgets;
// Leaves reuse the Part struct but register only its value field.
Pool<Part> gLeaves;
Part gWidgetParameters; // widgets travel with a Part as their parameter object

EdClassRegistry* Registry()
{
    static bool ready = false;
    EdClassRegistry* r = &gEdClassRegistry;
    if (ready)
        return r;
    ready = true;
    RyMemInit();
    EdClassRegistry_Init(r, 16, 32, 32, 16, 16);
    EdClassRegistry_AddBuiltinTypes(r);
    EdClassRecord* part = EdClassRegistry_AddClass(r, "Part", &gParts, 0, nullptr, nullptr, 1.0f);
    gParts.classRecord = part;
    EdClass_AddProperty(part, new EdRef(r, "Int", "Value", 0, 4, 0));
    // Offset 4 is scale, which follows the four-byte value.
    EdClass_AddProperty(part, new EdRef(r, "Float", "Scale", 4, 4, 0));
    EdClassRecord* widget = EdClassRegistry_AddClass(r, "Widget", &gWidgets, 0, nullptr, nullptr, 1.0f);
    gWidgets.classRecord = widget;
    EdClass_AddProperty(widget, new EdRef(r, "Int", "Attributes", offsetof(Widget, attributes), 4, 1));
    EdClass_AddProperty(widget, new EdRef(r, "Int", "Count", offsetof(Widget, count), 4, 0));
    EdClass_AddProperty(widget, new EdRef(r, "String", "Label", offsetof(Widget, label), 32, 0));
    // The array passes its element count, 3, where the plain numbers pass a size of 4 bytes.
    EdClass_AddProperty(widget, new EdRef(r, "Int[]", "Slots", offsetof(Widget, slots), 3, 0));
    EdClass_AddProperty(widget, new EdRef(r, "Part", "Part", offsetof(Widget, part), 0, 0));
    EdClassRecord* leaf = EdClassRegistry_AddClass(r, "Leaf", &gLeaves, 0, nullptr, nullptr, 1.0f);
    gLeaves.classRecord = leaf;
    EdClass_AddProperty(leaf, new EdRef(r, "Int", "Value", 0, 4, 0));
    EdClassRegistry_AddChildClass(widget, leaf, "Leaves", 0);
    widget->parameterClass = part;
    widget->parameterObject = &gWidgetParameters;
    EdClassRegistry_AddAlias(r, "OldCount", "Count");
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20)) return 0;
    EdClassRegistry* r = Registry();
    std::vector<uint8_t> bytes(data, data + size);
    uint32_t handle = RyFileMemOpen(bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    if (!handle) return 0;
    {
        // The inner scope destroys the list, context and stream before the file closes and the
        // pools holding the objects are emptied.
        EdFileInputStream in(handle);
        EdSerialiseContext context;
        context.stream = &in;
        ClassObjectList list;
        EdStreamOwner owner{};
        list.LoadFromStream(r, &owner, &context);
    }
    RyFileClose(handle);
    gParts.objects.clear();
    gWidgets.objects.clear();
    gLeaves.objects.clear();
    return 0;
}
