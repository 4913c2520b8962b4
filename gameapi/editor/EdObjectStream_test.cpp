// Editor object streams: object lists written and read back, streams built
// byte by byte in older layouts, saved-class matching and malformed input.
#include "gameapi/editor/EdObjectStream.h"

#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/editor/StubHelper.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using ed::test::MemoryFile;
using ed::test::RegistryScope;

// Embedded in Widget as a member rather than listed on its own, so its values must come back
// inside the widget's data. The test for unknown classes also embeds it, there behind a pointer,
// and then the parts are created through partHelper.
struct Part {
    int32_t value;
    float scale;
};

// The running layout that SetUp describes member by member. Saved classes in the hand-built
// streams use other offsets, orders and array lengths on purpose, so a value reaches the right
// field only if the reader matches members by name.
struct Widget {
    uint32_t attributes;
    int32_t count;
    float speed;
    char label[32];
    int32_t slots[3];
    Part part;
    int8_t mask;
};

// The component class of Widget. A leaf holds no pointer to its owner, so ownership lives only in
// the helper's parents list.
struct Leaf {
    int32_t id;
};

// Keeps its objects in creation order with the owner each was made under.
template <typename T>
class PoolHelper : public EdClassInterface {
public:
    // All arguments are ignored: the object starts value-initialised, so a member the stream does
    // not supply stays 0, which several tests check. The owner is taken from
    // EdObjectStream_CurrentOwner(), which is null outside a read, so objects a test makes
    // directly get a null parent.
    void* CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*) override
    {
        objects.push_back(T{});
        parents.push_back(EdObjectStream_CurrentOwner());
        return &objects.back();
    }
    // The owner argument is ignored here and in CountObjects, so a walk visits the whole pool.
    // GetParentObject is the one override that tells which widget a leaf belongs to.
    void* NextObject(void* current, void*) override { return ed::test::NextObjectIn(objects, current); }
    int32_t CountObjects(void*) override { return static_cast<int32_t>(objects.size()); }
    // Finds the object by address and returns the parent at the same index. An object that is not
    // in this pool gives null, the same answer as an object without an owner.
    void* GetParentObject(void* object) override
    {
        for (size_t i = 0; i < objects.size(); ++i)
            if (&objects[i] == object)
                return parents[i];
        return nullptr;
    }
    void AfterStream(void*, EdStream*) override { ++afterStream; }

    // A deque, because push_back leaves the addresses of existing elements valid. The returned
    // object pointers, the parent pointers and the references held by tests all depend on that; a
    // vector could move its elements while growing.
    std::deque<T> objects;
    // Runs parallel to objects: entry i is the owner of objects[i]. Code that adds to or clears
    // one must do the same to the other, or GetParentObject returns the wrong owner or reads past
    // the end.
    std::vector<void*> parents;
    int afterStream = 0;
};

struct LampParams {
    int32_t wattage;
    float warmth;
};

struct Lamp {
    int32_t id;
    int32_t wattage;
    float warmth;
    // Stays 0 when creation receives no parameter object, so a test can tell a lamp made without
    // parameters from one whose parameters happen to be zero.
    int created; // made from a parameter object
};

// Lamps travel with their wattage and warmth in the class's parameter object.
class LampHelper : public PoolHelper<Lamp> {
public:
    // The base call adds the lamp to the pool and records its owner; the parameters are copied
    // afterwards. A null parameter pointer is a valid case and leaves wattage, warmth and created
    // at 0.
    void* CreateObject(const void* parameters, int32_t size, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override
    {
        Lamp* lamp = static_cast<Lamp*>(PoolHelper<Lamp>::CreateObject(parameters, size, flags, extra, context));
        if (const auto* p = static_cast<const LampParams*>(parameters)) {
            lamp->wattage = p->wattage;
            lamp->warmth = p->warmth;
            lamp->created = 1;
        }
        return lamp;
    }
    // The writing half of the pair: it copies the lamp's two values into the class's parameter
    // object, and CreateObject copies them back out on reading. The return value 1 reports that
    // the parameters were filled.
    int FillParameters(void* object, void* parameters, uint32_t) override
    {
        const Lamp* lamp = static_cast<const Lamp*>(object);
        *static_cast<LampParams*>(parameters) = LampParams{lamp->wattage, lamp->warmth};
        return 1;
    }
};

// Gives each test a fresh registry with Part, Widget and Leaf, plus the helpers that hold their
// objects. WriteAll turns the pools into bytes, ClearPools empties them, and ReadAll fills them
// again, so a round trip has to clear between the two or the old objects would be counted with the
// new ones.
class ObjectStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        r = scope.get();
        // Part is registered before Widget because Widget's member below names it as its type.
        // Each helper receives its classRecord straight after AddClass, which is what returns the
        // record.
        part = EdClassRegistry_AddClass(r, "Part", &partHelper, 0, nullptr, nullptr, 1.0f);
        partHelper.classRecord = part;
        Add(part, "Int", "Value", offsetof(Part, value), 4, 0);
        Add(part, "Float", "Scale", offsetof(Part, scale), 4, 0);

        widget = EdClassRegistry_AddClass(r, "Widget", &widgetHelper, 0, nullptr, nullptr, 1.0f);
        widgetHelper.classRecord = widget;
        // Flag 1 marks this as the member that holds the object's attributes, the one
        // EdObject_GetAttributes looks for. The test of saved members relies on it to see the bit
        // set for a newer class version.
        Add(widget, "Int", "Attributes", offsetof(Widget, attributes), 4, 1);
        Add(widget, "Int", "Count", offsetof(Widget, count), 4, 0);
        Add(widget, "Float", "Speed", offsetof(Widget, speed), 4, 0);
        Add(widget, "String", "Label", offsetof(Widget, label), 32, 0);
        // For an array member the size is the number of elements, here 3, not the 12 bytes they
        // take. The string above gives its buffer size of 32 bytes, and the embedded Part below
        // gives 0.
        Add(widget, "Int[]", "Slots", offsetof(Widget, slots), 3, 0);
        Add(widget, "Part", "Part", offsetof(Widget, part), 0, 0);
        Add(widget, "Char", "Mask", offsetof(Widget, mask), 1, ED_REF_PLATFORM_MASK);

        leaf = EdClassRegistry_AddClass(r, "Leaf", &leafHelper, 0, nullptr, nullptr, 1.0f);
        leafHelper.classRecord = leaf;
        Add(leaf, "Int", "Id", offsetof(Leaf, id), 4, 0);
        // Makes leaves components of a widget. They are then written with their owner and do not
        // appear as items of the list that is read.
        EdClassRegistry_AddChildClass(widget, leaf, "Leaves", 0);
    }

    // The record is handed a raw pointer, while refs keeps ownership. Holding each EdRef by
    // unique_ptr keeps its address fixed when the vector grows, so the pointers given to the
    // records stay valid for the whole test.
    void Add(EdClassRecord* record, const char* type, const char* name, uint32_t offset, int32_t size,
             uint32_t flags)
    {
        refs.push_back(std::make_unique<EdRef>(r, type, name, offset, size, flags));
        EdClass_AddProperty(record, refs.back().get());
    }

    // Derives every value from count so a test can check them without a table: count 7 gives speed
    // 3.5, slots 70, 71 and 72, and part value 107. The label must fit 32 bytes with its
    // terminator. The returned reference stays valid when more widgets are made, but not after
    // ClearPools.
    Widget& MakeWidget(int32_t count, const char* label)
    {
        Widget* w = static_cast<Widget*>(widgetHelper.CreateObject(nullptr, 0, 0, 0, nullptr));
        w->count = count;
        w->speed = count * 0.5f;
        std::strcpy(w->label, label);
        for (int i = 0; i < 3; ++i)
            w->slots[i] = count * 10 + i;
        w->part = Part{count + 100, 2.5f};
        return *w;
    }

    // Fills both lists by hand instead of calling CreateObject, which would record a null owner
    // because no read is in progress.
    void AddLeaf(Widget* owner, int32_t id)
    {
        leafHelper.objects.push_back(Leaf{id});
        leafHelper.parents.push_back(owner);
    }

    // Writes the registry's objects and returns the stream's bytes.
    std::vector<uint8_t> WriteAll()
    {
        // The output stream lives in an inner scope so that it is destroyed before the bytes are
        // collected. The file's 65536 bytes have to hold everything a test writes.
        MemoryFile file(1 << 16);
        {
            EdFileOutputStream out(file.handle());
            EdSerialiseContext context;
            context.stream = &out;
            EXPECT_TRUE(ClassEditor_SerialiseAll(r, &context));
        }
        return file.Written();
    }

    // Returns the result of the load without asserting, because the malformed streams are expected
    // to fail. The caller supplies the context so it can look at error and skippedObjects
    // afterwards; skippedObjects is not reset here, so each read uses a new context.
    bool ReadAll(const std::vector<uint8_t>& bytes, ClassObjectList* list, EdSerialiseContext* context,
                 uint32_t streamFlags = 0)
    {
        MemoryFile file(bytes);
        EdFileInputStream in(file.handle());
        context->stream = &in;
        context->streamFlags = streamFlags;
        EdStreamOwner owner{};
        const bool ok = list->LoadFromStream(r, &owner, context);
        // The input stream is local to this call while the context outlives it, so the pointer is
        // cleared to keep it from dangling.
        context->stream = nullptr;
        return ok;
    }

    // Empties objects and parents together to keep their indexes in step. References and pointers
    // to earlier widgets and leaves are invalid afterwards. Parts are not touched, and neither is
    // the afterStream count.
    void ClearPools()
    {
        widgetHelper.objects.clear();
        widgetHelper.parents.clear();
        leafHelper.objects.clear();
        leafHelper.parents.clear();
    }

    // Declared first and therefore destroyed last: the refs and the helpers go away while the
    // registry still exists.
    RegistryScope scope;
    EdClassRegistry* r = nullptr;
    EdClassRecord* part = nullptr;
    EdClassRecord* widget = nullptr;
    EdClassRecord* leaf = nullptr;
    PoolHelper<Part> partHelper;
    PoolHelper<Widget> widgetHelper;
    PoolHelper<Leaf> leafHelper;
    std::vector<std::unique_ptr<EdRef>> refs;
};

// ---- a byte-level builder of streams -------------------------------------------

struct Bytes {
    // The calls below append to this buffer and return the object, so a layout can be written as
    // one chain in stream order.
    std::vector<uint8_t> data;
    Bytes& U8(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    Bytes& I16(int16_t v) { return Raw(&v, 2); }
    Bytes& U32(uint32_t v) { return Raw(&v, 4); }
    Bytes& F32(float v) { return Raw(&v, 4); }
    // Copies the value as it lies in memory, so the little-endian layout depends on the test
    // running on a little-endian machine. The source must not lie inside this object's own data,
    // since the insert may reallocate it.
    Bytes& Raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
    // The length counts the terminating zero, and the zero is stored too: "Int" becomes the length
    // 4 followed by four bytes, and an empty string has length 1.
    Bytes& Str(const std::string& s)
    {
        U32(static_cast<uint32_t>(s.size() + 1));
        Raw(s.c_str(), s.size() + 1);
        return *this;
    }
    // The size counts the whole chunk, including its own four bytes and the name. A "StreamInfo"
    // chunk with one u32 has 4 for the size, 4 + 11 for the name and 4 for the body, 23 in total.
    // Since the body is passed in complete, nested chunks are built from the inside out.
    Bytes& Chunk(const std::string& name, const Bytes& body)
    {
        Bytes head;
        head.Str(name);
        U32(static_cast<uint32_t>(4 + head.data.size() + body.data.size()));
        Raw(head.data.data(), head.data.size());
        Raw(body.data.data(), body.data.size());
        return *this;
    }
    Bytes& Add(const Bytes& other) { return Raw(other.data.data(), other.data.size()); }
};

// One saved member description. The type is an ordinal in the stream's own type list, or in its
// class list when the flags contain ED_REF_CLASS. The offset is the one in the saved class and
// need not agree with the running class.
Bytes Member(int32_t type, const std::string& name, uint32_t offset, int32_t size, uint32_t flags)
{
    Bytes b;
    b.U32(static_cast<uint32_t>(type)).Str(name).U32(offset).U32(static_cast<uint32_t>(size)).U32(flags);
    return b;
}

// Type list ordinals: 0 Int, 1 String, 2 Float.
Bytes Header(uint32_t version)
{
    Bytes b;
    b.Chunk("StreamInfo", Bytes().U32(version));
    Bytes types;
    types.U32(3);
    // The order of these three chunks defines the ordinals that Member uses, and the count above
    // must match them. String has the size -1 because its length varies.
    types.Chunk("Type", Bytes().Str("Int").U32(4));
    types.Chunk("Type", Bytes().Str("String").U32(static_cast<uint32_t>(-1)));
    types.Chunk("Type", Bytes().Str("Float").U32(4));
    b.Chunk("TypeList", types);
    return b;
}

// Builds the class layout of the newer streams: the name, then a "Version" chunk, then a "Types"
// chunk that starts with the member count. The float version is stored by its bits, so 1.0 is
// written as 0x3F800000.
Bytes ClassChunk(const std::string& name, float version, const std::vector<Bytes>& members)
{
    Bytes types;
    types.U32(static_cast<uint32_t>(members.size()));
    for (const Bytes& m : members)
        types.Add(m);
    uint32_t bits;
    std::memcpy(&bits, &version, 4);
    Bytes body;
    body.Str(name).Chunk("Version", Bytes().U32(bits)).Chunk("Types", types);
    return Bytes().Chunk("Class", body);
}

// Builds one object of an "OLST" list with attributes 0. The data must follow the saved member
// order, as nothing inside the object names its members.
Bytes Object(uint8_t mask, const Bytes& data, const char* tag = "MOBJ")
{
    return Bytes().Chunk(tag, Bytes().U32(0).U8(mask).Add(data));
}

// ---- tests ----------------------------------------------------------------------

TEST_F(ObjectStreamTest, WrittenObjectsReadBackWithMembersAndComponents)
{
    Widget& a = MakeWidget(7, "alpha");
    Widget& b = MakeWidget(9, "beta");
    // Two leaves go to the first widget and one to the second, so a reader that attached every
    // component to the same owner, or to the last one, would fail the parent checks.
    AddLeaf(&a, 1);
    AddLeaf(&a, 2);
    AddLeaf(&b, 3);
    const std::vector<uint8_t> bytes = WriteAll();
    ClearPools();

    ClassObjectList list;
    EdSerialiseContext context;
    ASSERT_TRUE(ReadAll(bytes, &list, &context)) << context.error;
    ASSERT_EQ(widgetHelper.objects.size(), 2u);
    ASSERT_EQ(list.count, 2); // components are not list items
    const int32_t counts[2] = {7, 9};
    const char* labels[2] = {"alpha", "beta"};
    for (int i = 0; i < 2; ++i) {
        const Widget& w = widgetHelper.objects[static_cast<size_t>(i)];
        EXPECT_EQ(w.count, counts[i]);
        EXPECT_FLOAT_EQ(w.speed, counts[i] * 0.5f);
        EXPECT_STREQ(w.label, labels[i]);
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(w.slots[s], counts[i] * 10 + s);
        EXPECT_EQ(w.part.value, counts[i] + 100);
        EXPECT_FLOAT_EQ(w.part.scale, 2.5f);
    }
    ASSERT_EQ(leafHelper.objects.size(), 3u);
    EXPECT_EQ(leafHelper.objects[0].id, 1);
    EXPECT_EQ(leafHelper.parents[0], &widgetHelper.objects[0]);
    EXPECT_EQ(leafHelper.parents[1], &widgetHelper.objects[0]);
    EXPECT_EQ(leafHelper.objects[2].id, 3);
    EXPECT_EQ(leafHelper.parents[2], &widgetHelper.objects[1]);
    // The counter has run since before the write, so 2 means that only the read reported, once for
    // each widget.
    EXPECT_EQ(widgetHelper.afterStream, 2);

    // Writing the loaded objects again gives the same bytes.
    EXPECT_EQ(WriteAll(), bytes);
}

struct Crate {
    int32_t id;
};

// Lets only even crates be written, after the test every helper inherits.
class EvenCrateHelper : public PoolHelper<Crate> {
public:
    // Counts the question before deciding, so odd crates are counted too. Because of the && an odd
    // id is refused without reaching the inherited test, while an even one still has to pass it.
    int MatchesQuery(void* object, const void* query) override
    {
        ++asked;
        return static_cast<const Crate*>(object)->id % 2 == 0 && EdClassInterface::MatchesQuery(object, query);
    }
    int asked = 0;
};

TEST_F(ObjectStreamTest, TheHelpersQueryTestDecidesWhichObjectsAreWritten)
{
    EvenCrateHelper crates;
    EdClassRecord* crate = EdClassRegistry_AddClass(r, "Crate", &crates, 0, nullptr, nullptr, 1.0f);
    Add(crate, "Int", "Id", offsetof(Crate, id), 4, 0);
    for (int32_t id : {1, 2, 3, 4}) {
        crates.objects.push_back(Crate{id});
        crates.parents.push_back(nullptr);
    }
    // Widget's helper does not override MatchesQuery, so this object is refused by the inherited
    // test alone, through its attributes. The second widget has none set and is written.
    MakeWidget(5, "hidden").attributes = 0x10000000u;
    MakeWidget(6, "shown");
    const std::vector<uint8_t> bytes = WriteAll();
    // At least 4 rather than exactly 4: every crate has to be asked about, but the writer may ask
    // more than once for the same one.
    EXPECT_GE(crates.asked, 4);
    crates.objects.clear();
    crates.parents.clear();
    ClearPools();

    ClassObjectList list;
    EdSerialiseContext context;
    ASSERT_TRUE(ReadAll(bytes, &list, &context)) << context.error;
    ASSERT_EQ(crates.objects.size(), 2u);
    EXPECT_EQ(crates.objects[0].id, 2);
    EXPECT_EQ(crates.objects[1].id, 4);
    ASSERT_EQ(widgetHelper.objects.size(), 1u);
    EXPECT_STREQ(widgetHelper.objects[0].label, "shown");
}

TEST_F(ObjectStreamTest, ParameterObjectsTravelBeforeTheirObjectsAndReachTheCreation)
{
    PoolHelper<LampParams> paramsHelper;
    LampHelper lampHelper;
    LampParams parameters{};
    EdClassRecord* params = EdClassRegistry_AddClass(r, "LampParams", &paramsHelper, 0, nullptr, nullptr, 1.0f);
    paramsHelper.classRecord = params;
    Add(params, "Int", "Wattage", offsetof(LampParams, wattage), 4, 0);
    Add(params, "Float", "Warmth", offsetof(LampParams, warmth), 4, 0);
    EdClassRecord* lamp = EdClassRegistry_AddClass(r, "Lamp", &lampHelper, 0, nullptr, nullptr, 1.0f);
    lampHelper.classRecord = lamp;
    // Only Id is registered as a member of Lamp. Wattage and warmth can therefore come back only
    // through the parameter object, which is what the checks below depend on.
    Add(lamp, "Int", "Id", offsetof(Lamp, id), 4, 0);
    lamp->parameterClass = params;
    lamp->parameterObject = &parameters;

    lampHelper.objects = {Lamp{1, 40, 0.25f, 0}, Lamp{2, 60, 0.75f, 0}};
    lampHelper.parents = {nullptr, nullptr};
    const std::vector<uint8_t> bytes = WriteAll();
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("Params"), std::string::npos); // the class list names the parameter class
    EXPECT_NE(text.find("PRM"), std::string::npos);

    struct Case {
        const char* name;
        bool runningClassHasParameters;
        int created;
        int32_t wattages[2];
    } cases[] = {
        {"read into the parameter object", true, 1, {40, 60}},
        {"stepped over by a class without one", false, 0, {0, 0}},
    };
    // Both cases read the same bytes. In the second the running class has no parameter class, so
    // the saved parameters must be stepped over by their exact size; otherwise the ids that follow
    // would be read from the wrong place.
    for (const Case& c : cases) {
        lampHelper.objects.clear();
        lampHelper.parents.clear();
        lamp->parameterClass = c.runningClassHasParameters ? params : nullptr;
        ClassObjectList list;
        EdSerialiseContext context;
        ASSERT_TRUE(ReadAll(bytes, &list, &context)) << c.name << ": " << context.error;
        ASSERT_EQ(lampHelper.objects.size(), 2u) << c.name;
        for (size_t i = 0; i < 2; ++i) {
            const Lamp& l = lampHelper.objects[i];
            EXPECT_EQ(l.id, int32_t(i + 1)) << c.name;
            EXPECT_EQ(l.created, c.created) << c.name;
            EXPECT_EQ(l.wattage, c.wattages[i]) << c.name;
        }
        EXPECT_EQ(paramsHelper.objects.size(), 0u); // the parameter object is the class's own
    }
    // One parameter object serves all lamps and is overwritten for each, so it ends with the
    // values of lamp 2. A helper has to copy what it needs during CreateObject, not keep the
    // pointer.
    EXPECT_FLOAT_EQ(parameters.warmth, 0.75f); // the last object's parameters
    lamp->parameterClass = params;
    // Read back with its parameters, the list writes the same bytes again.
    lampHelper.objects.clear();
    lampHelper.parents.clear();
    ClassObjectList list;
    EdSerialiseContext context;
    ASSERT_TRUE(ReadAll(bytes, &list, &context));
    EXPECT_FLOAT_EQ(lampHelper.objects[1].warmth, 0.75f);
    EXPECT_EQ(WriteAll(), bytes);
}

TEST_F(ObjectStreamTest, EmbeddedClassIsListedAfterItsUser)
{
    MakeWidget(1, "x");
    const std::vector<uint8_t> bytes = WriteAll();
    const std::string text(bytes.begin(), bytes.end());
    const size_t widgetAt = text.find("Widget");
    const size_t partAt = text.find("Part", text.find("ClassList"));
    ASSERT_NE(widgetAt, std::string::npos);
    ASSERT_NE(partAt, std::string::npos);
    EXPECT_LT(widgetAt, partAt);
    // Leaf is not used by any object and is not listed.
    EXPECT_EQ(text.find("Leaf\0", 0), std::string::npos);
}

TEST_F(ObjectStreamTest, SavedMembersMatchTheRunningClass)
{
    // Lets the saved member name "OldCount" find the running member Count, so the 42 in the data
    // below ends up in Widget::count.
    EdClassRegistry_AddAlias(r, "OldCount", "Count");
    // Saved Widget: an extra string, Count under its old name, Slots of 5 and
    // a member the running class lacks after them; version 2.0.
    Bytes stream = Header(20);
    Bytes classes;
    classes.U32(1);
    classes.Add(ClassChunk("Widget", 2.0f,
                           {Member(0, "Attributes", 0, 4, 1), Member(1, "Gone", 0, 16, 0),
                            Member(0, "OldCount", 4, 4, 0), Member(0, "Slots", 8, 5, ED_REF_ARRAY),
                            Member(2, "Vanished", 28, 4, 0), Member(2, "Speed", 32, 4, 0)}));
    stream.Chunk("ClassList", classes);
    stream.U32(1);
    Bytes data;
    // The values follow the saved members: attributes 0, the text for "Gone", 42 for "OldCount",
    // then an element count of 5 with 1 to 5, 9.0 for "Vanished" and 1.25 for "Speed". The running
    // Slots holds three, so 4 and 5 must be consumed but not stored. Speed comes out as 1.25 only
    // if every dropped value was stepped over by its full size.
    data.U32(0).Str("skipped text").U32(42).I16(5);
    for (int i = 0; i < 5; ++i)
        data.U32(static_cast<uint32_t>(i + 1));
    data.F32(9.0f).F32(1.25f);
    stream.Chunk("OLST", Bytes().I16(0).I16(1).Add(Object(0, data)));

    ClassObjectList list;
    EdSerialiseContext context;
    ASSERT_TRUE(ReadAll(stream.data, &list, &context)) << context.error;
    ASSERT_EQ(widgetHelper.objects.size(), 1u);
    const Widget& w = widgetHelper.objects[0];
    EXPECT_EQ(w.count, 42);
    EXPECT_EQ(w.slots[0], 1);
    EXPECT_EQ(w.slots[2], 3);
    EXPECT_FLOAT_EQ(w.speed, 1.25f);
    // The saved attributes were 0, so this bit was added by the read, because the saved version
    // 2.0 is above the running 1.0.
    EXPECT_EQ(w.attributes & 2u, 2u); // written by a newer class version
}

TEST_F(ObjectStreamTest, MasksUnknownClassesAndScriptListsAreSkipped)
{
    Bytes stream = Header(20);
    Bytes classes;
    classes.U32(3);
    classes.Add(ClassChunk("Ghost", 1.0f, {Member(0, "A", 0, 4, 0)}));
    classes.Add(ClassChunk("aiscript", 1.0f, {Member(0, "A", 0, 4, 0)}));
    classes.Add(ClassChunk("Widget", 1.0f, {Member(0, "Count", 4, 4, 0)}));
    stream.Chunk("ClassList", classes);
    stream.U32(3);
    stream.Chunk("OLST", Bytes().I16(0).I16(2).Add(Object(0, Bytes().U32(1))).Add(Object(0, Bytes().U32(2))));
    stream.Chunk("OLST", Bytes().I16(1).I16(1).Add(Object(0, Bytes().U32(3))));
    // The running platform's mask is 16. Mask 0x01 does not contain it, so 10 and 13 are skipped;
    // mask 0 means no restriction and 0x10 matches, so 11 and 12 are read.
    stream.Chunk("OLST", Bytes()
                             .I16(2)
                             .I16(4)
                             .Add(Object(0x01, Bytes().U32(10)))
                             .Add(Object(0x00, Bytes().U32(11)))
                             .Add(Object(0x10, Bytes().U32(12)))
                             .Add(Object(0x01, Bytes().U32(13))));

    auto aiscript = std::make_unique<PoolHelper<Leaf>>();
    // The class is registered, in different letter case, so that the empty pool checked below
    // comes from the script list being skipped and not from the program lacking the class.
    EdClassRecord* script = EdClassRegistry_AddClass(r, "AIScript", aiscript.get(), 0, nullptr, nullptr, 1.0f);
    aiscript->classRecord = script;
    Add(script, "Int", "A", 0, 4, 0);

    ClassObjectList list;
    EdSerialiseContext context;
    ASSERT_TRUE(ReadAll(stream.data, &list, &context)) << context.error;
    EXPECT_TRUE(aiscript->objects.empty());
    ASSERT_EQ(widgetHelper.objects.size(), 2u);
    EXPECT_EQ(widgetHelper.objects[0].count, 11);
    EXPECT_EQ(widgetHelper.objects[1].count, 12);
    // Counts only the two widgets with mask 0x01. The objects of Ghost and of the script class are
    // passed over with their lists and are not included.
    EXPECT_EQ(context.skippedObjects, 2);
    EXPECT_EQ(list.count, 2);
}

TEST_F(ObjectStreamTest, OlderLayoutsByVersion)
{
    struct Case {
        uint32_t version;
        bool arrayCount;
    };
    // Version 16 stores an element count before the array, here 2 with 70 and 71. Version 15
    // stores no count and a single element, although the saved member declares 3, so slots[1]
    // keeps the 0 it was created with.
    for (const Case c : {Case{16, true}, Case{15, false}}) {
        ClearPools();
        Bytes stream = Header(c.version);
        Bytes classes;
        classes.U32(1);
        classes.Add(ClassChunk("Widget", 1.0f, {Member(0, "Count", 4, 4, 0), Member(0, "Slots", 8, 3, ED_REF_ARRAY)}));
        stream.Chunk("ClassList", classes);
        stream.U32(1);
        Bytes data;
        data.U32(5);
        if (c.arrayCount)
            data.I16(2).U32(70).U32(71);
        else
            data.U32(70);
        // In these versions an object is an "Object" chunk that holds the attributes, the mask, a
        // "Params" chunk, empty here, and a second "Object" chunk with the member data. Its list
        // names the class by string instead of by ordinal.
        Bytes object = Bytes().Chunk("Object", Bytes().U32(0).U8(0).Chunk("Params", Bytes()).Chunk("Object", data));
        stream.Chunk("ObjectList", Bytes().Str("Widget").U32(1).Add(object));

        ClassObjectList list;
        EdSerialiseContext context;
        ASSERT_TRUE(ReadAll(stream.data, &list, &context)) << c.version << " " << context.error;
        ASSERT_EQ(widgetHelper.objects.size(), 1u) << c.version;
        const Widget& w = widgetHelper.objects[0];
        EXPECT_EQ(w.count, 5) << c.version;
        EXPECT_EQ(w.slots[0], 70) << c.version;
        EXPECT_EQ(w.slots[1], c.arrayCount ? 71 : 0) << c.version;
    }
}

struct Sign {
    char name[32];
    int32_t value;
};

// Streams below version 12: objects without a chunk (below 6), the mask as a
// word (6) or a byte (7 and later), and named objects updated in place.
TEST_F(ObjectStreamTest, StreamsBelowVersionTwelve)
{
    PoolHelper<Sign> signs;
    EdClassRecord* sign = EdClassRegistry_AddClass(r, "Sign", &signs, 0, nullptr, nullptr, 1.0f);
    signs.classRecord = sign;
    Add(sign, "String", "Name", offsetof(Sign, name), 32, ED_REF_NAME);
    Add(sign, "Int", "Value", offsetof(Sign, value), 4, 0);
    const Bytes descriptors =
        Bytes().U32(2).Add(Member(1, "Name", 0, 32, ED_REF_NAME)).Add(Member(0, "Value", 32, 4, 0));
    auto data = [](const char* name, uint32_t value) { return Bytes().Chunk("Object", Bytes().Str(name).U32(value)); };
    // The attribute bit that says a name precedes the object's data, by which an existing object
    // is looked up.
    const uint32_t named = 1u << 25;
    struct Case {
        uint32_t version;
        std::vector<std::string> made; // names of the objects created
        int skipped;
    };
    // The versions lie on both sides of each layout change: 4 adds the list count and the class
    // name, 6 the object chunk and the mask, 7 shortens the mask to a byte, and 8 puts the members
    // in a "Types" chunk. Below 6 no mask exists, so "b" is created and nothing is skipped.
    for (const Case& c :
         {Case{3, {"a", "b"}, 0}, Case{5, {"a", "b"}, 0}, Case{6, {"a"}, 1}, Case{8, {"a"}, 1}, Case{11, {"a"}, 1}}) {
        SCOPED_TRACE(c.version);
        signs.objects.clear();
        signs.parents.clear();
        // Taken anew in each round because the clear above ends the previous object's life. It
        // stays valid during the read, when further signs are appended to the deque.
        Sign& existing = *static_cast<Sign*>(signs.CreateObject(nullptr, 0, 0, 0, nullptr));
        std::strcpy(existing.name, "Old");
        existing.value = 1;
        Bytes stream = Header(c.version);
        Bytes body = Bytes().Str("Sign");
        if (c.version >= 8)
            body.Chunk("Types", descriptors);
        else
            body.Add(descriptors);
        stream.Chunk("ClassList", Bytes().U32(1).Chunk("Class", body));
        if (c.version >= 4)
            stream.U32(1);
        Bytes objects;
        auto object = [&](uint32_t attributes, uint32_t mask, const Bytes& rest) {
            Bytes o = Bytes().U32(attributes);
            if (c.version == 6)
                o.U32(mask ? mask << 24 : 0);
            else if (c.version >= 7)
                o.U8(uint8_t(mask));
            o.Add(rest);
            objects.Add(c.version >= 6 ? Bytes().Chunk("Object", o) : o);
        };
        object(0, 0x10, data("a", 10));                                  // made
        object(0, c.version >= 6 ? 0x01 : 0, data("b", 20));            // another platform's below 6 is read
        // The lookup name "old" differs in case from the existing "Old", so the search must ignore
        // case. The object is then updated from 1 to 30 and no new one is made.
        object(named, 0, Bytes().Str("old").Add(data("Old", 30)));      // the existing object, updated
        // Below version 4 one list per saved class, without its name.
        stream.Chunk("ObjectList", (c.version >= 4 ? Bytes().Str("Sign") : Bytes()).U32(3).Add(objects));

        ClassObjectList list;
        EdSerialiseContext context;
        ASSERT_TRUE(ReadAll(stream.data, &list, &context)) << context.error;
        std::vector<std::string> made;
        // Starts at 1 because entry 0 is the sign that existed before the read.
        for (size_t i = 1; i < signs.objects.size(); ++i)
            made.push_back(signs.objects[i].name);
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(context.skippedObjects, c.skipped);
        EXPECT_EQ(existing.value, 30);
        // The updated sign becomes a list item as well, hence one more than the objects created.
        EXPECT_EQ(list.count, int32_t(c.made.size()) + 1);
    }
}

TEST_F(ObjectStreamTest, MalformedStreamsAreRefusedWithoutReadingPastThem)
{
    Widget& a = MakeWidget(3, "gamma");
    AddLeaf(&a, 8);
    MakeWidget(4, "delta");
    const std::vector<uint8_t> good = WriteAll();

    // Every cut of a valid stream: no crash; objects already read stay valid.
    for (size_t cut = 0; cut < good.size(); cut += 3) {
        ClearPools();
        ClassObjectList list;
        EdSerialiseContext context;
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_FALSE(ReadAll(bytes, &list, &context)) << cut;
        EXPECT_LE(list.count, 2);
    }

    struct Hostile {
        const char* what;
        Bytes stream;
    };
    // Each stream has correct chunk sizes and one bad number, so the refusal must come from
    // checking that number: 100000 classes with none following, class ordinal 7 with one class,
    // 30000 objects with none present, type ordinal 9 with three types, and an element count of
    // -4. Each must also leave a reason in error.
    std::vector<Hostile> cases;
    {
        Bytes s = Header(20);
        s.Chunk("ClassList", Bytes().U32(100000));
        cases.push_back({"class count", s});
    }
    {
        Bytes s = Header(20);
        Bytes classes;
        classes.U32(1).Add(ClassChunk("Widget", 1.0f, {Member(0, "Count", 4, 4, 0)}));
        s.Chunk("ClassList", classes).U32(1).Chunk("OLST", Bytes().I16(7).I16(1).Add(Object(0, Bytes().U32(1))));
        cases.push_back({"ordinal", s});
    }
    {
        Bytes s = Header(20);
        Bytes classes;
        classes.U32(1).Add(ClassChunk("Widget", 1.0f, {Member(0, "Count", 4, 4, 0)}));
        s.Chunk("ClassList", classes).U32(1).Chunk("OLST", Bytes().I16(0).I16(30000));
        cases.push_back({"object count", s});
    }
    {
        Bytes s = Header(20);
        Bytes classes;
        classes.U32(1).Add(ClassChunk("Widget", 1.0f, {Member(9, "Count", 4, 4, 0)}));
        s.Chunk("ClassList", classes).U32(1).Chunk("OLST", Bytes().I16(0).I16(1).Add(Object(0, Bytes().U32(1))));
        cases.push_back({"type ordinal", s});
    }
    {
        Bytes s = Header(20);
        Bytes classes;
        classes.U32(1).Add(ClassChunk("Widget", 1.0f, {Member(0, "Slots", 8, 3, ED_REF_ARRAY)}));
        s.Chunk("ClassList", classes).U32(1).Chunk("OLST", Bytes().I16(0).I16(1).Add(Object(0, Bytes().I16(-4))));
        cases.push_back({"element count", s});
    }
    for (const Hostile& h : cases) {
        ClearPools();
        ClassObjectList list;
        EdSerialiseContext context;
        EXPECT_FALSE(ReadAll(h.stream.data, &list, &context)) << h.what;
        EXPECT_NE(context.error[0], '\0') << h.what;
    }
}

TEST_F(ObjectStreamTest, StubsKeepClassesTheProgramLacks)
{
    // The built-in type list, so saved type indexes are the running ids.
    static const std::pair<const char*, int32_t> kTypes[] = {
        {"Char", 1},  {"Short", 2},  {"Int", 4},         {"Int64", 8},          {"Float", 4}, {"String", -1},
        {"Colour3", 12}, {"RyHSpecial", 8}, {"Vec3", 12}, {"Vec4", 16}, {"Mtx", 64}, {"Ptr", 4},
        {"ClassObject", 12}, {"ClassObjectRef", 12}, {"Half", 2}, {"Data", -1}};
    Bytes stream;
    stream.Chunk("StreamInfo", Bytes().U32(20));
    Bytes types;
    types.U32(16);
    for (const auto& t : kTypes)
        types.Chunk("Type", Bytes().Str(t.first).U32(static_cast<uint32_t>(t.second)));
    stream.Chunk("TypeList", types);
    Bytes classes;
    classes.U32(2);
    classes.Add(ClassChunk("Ghost", 1.0f,
                           {Member(ED_TYPE_INT, "A", 0, 4, 0), Member(ED_TYPE_STRING, "Name", 4, 32, 0),
                            Member(ED_TYPE_INT, "Arr", 36, 3, ED_REF_ARRAY),
                            Member(1, "Inner", 48, 0, ED_REF_CLASS | ED_REF_POINTER)}));
    classes.Add(ClassChunk("Part", 1.0f, {Member(ED_TYPE_INT, "Value", 0, 4, 0), Member(ED_TYPE_FLOAT, "Scale", 4, 4, 0)}));
    stream.Chunk("ClassList", classes);
    stream.U32(1);
    Bytes objects = Bytes().I16(0).I16(2);
    for (int i = 0; i < 2; ++i) {
        Bytes data;
        // The members of Ghost in saved order: A is 100 or 101, then the name, then the count 3
        // and its elements. The embedded Part follows directly with its two values and has no
        // header of its own.
        data.U32(static_cast<uint32_t>(100 + i)).Str(i ? "second" : "first").I16(3).U32(1).U32(2).U32(3);
        data.U32(static_cast<uint32_t>(7 + i)).F32(0.5f);
        objects.Add(Object(0, data));
    }
    stream.Chunk("OLST", objects);

    // Stubs off: the list is skipped.
    {
        ClassObjectList list;
        EdSerialiseContext context;
        ASSERT_TRUE(ReadAll(stream.data, &list, &context)) << context.error;
        EXPECT_EQ(list.count, 0);
        // The read succeeds without registering anything, so the same bytes can be read again
        // below with stubs switched on and the class still absent.
        EXPECT_EQ(EdClassRegistry_FindClass(r, "Ghost"), nullptr);
    }
    ClassObjectList list;
    EdSerialiseContext context;
    ASSERT_TRUE(ReadAll(stream.data, &list, &context, ED_STREAM_MAKE_STUBS)) << context.error;
    EdClassRecord* ghost = EdClassRegistry_FindClass(r, "Ghost");
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(list.count, 2);
    ASSERT_EQ(ghost->helper->CountObjects(nullptr), 2);
    char name[32];
    EdRef* nameRef = nullptr;
    for (EdRef* ref = ghost->firstProperty; ref; ref = ref->next)
        if (std::strcmp(ref->name, "Name") == 0)
            nameRef = ref;
    ASSERT_NE(nameRef, nullptr);
    nameRef->GetValue(list.last->object, ED_TYPE_STRING, name, sizeof name);
    EXPECT_STREQ(name, "second");
    // Part is known to the program, so the embedded objects are made by its own helper even though
    // their owner is a stub.
    EXPECT_EQ(partHelper.objects.size(), 2u); // the embedded parts
    EXPECT_EQ(partHelper.objects[1].value, 8);

    // Written back, the class carries the same member descriptions and the
    // objects the same bytes.
    MemoryFile file(1 << 14);
    {
        EdFileOutputStream out(file.handle());
        EdSerialiseContext write;
        write.stream = &out;
        // LoadFromStream works in the direction of the stream it is given, so with an output
        // stream this call writes the list.
        ASSERT_TRUE(list.LoadFromStream(r, nullptr, &write));
    }
    const std::vector<uint8_t> again = file.Written();
    auto classChunk = [](const std::vector<uint8_t>& bytes) {
        const std::string text(bytes.begin(), bytes.end());
        // Looks for the length 6 followed by "Ghost" and its zero. The 14 bytes before it are the
        // chunk size (4) and the name "Class" with its length (4 + 6), so at - 14 is where the
        // chunk begins. The size counts itself, so it is also the length to cut out.
        const size_t at = text.find(std::string("\x06\0\0\0Ghost\0", 10));
        if (at == std::string::npos || at < 14)
            return std::string();
        uint32_t size;
        std::memcpy(&size, bytes.data() + at - 14, 4);
        return text.substr(at - 14, size);
    };
    const std::string before = classChunk(stream.data);
    ASSERT_FALSE(before.empty());
    // Inner's type is a class ordinal inside these bytes, so they are equal only if Part is listed
    // at position 1 again.
    EXPECT_EQ(classChunk(again), before);
    // Leaves out the first four bytes, the class ordinal and the object count, and compares from
    // the first "MOBJ" chunk on.
    const std::string olstBefore(objects.data.begin() + 4, objects.data.end());
    const std::string text(again.begin(), again.end());
    EXPECT_NE(text.find(olstBefore), std::string::npos);
    EdStubs_FreeAll();
}

} // namespace
