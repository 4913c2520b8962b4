// Record accessors and module services: action-table words, class helpers,
// shared level data, parameter records, segment geometry, character records,
// the target marker, engine checks, the class registry's search, display
// refreshes and the particle refresh job on the real background thread.
#include "gameapi/framework/FrameworkRecordAccess.h"

#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/scene/Placeable.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/ryfile/ryfilerequest.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/rytexanimset.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include "Pellum/Win32Thread.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Sets the character system's action count for a test and puts it back.
class ActionCountScope {
public:
    explicit ActionCountScope(int32_t count)
    {
        // Must be noted before the create call below, after which the globals exist either way.
        created_ = !gCharSysGlobals;
        CharSys_CreateGlobals();
        previous_ = gCharSysGlobals->actionCount;
        gCharSysGlobals->actionCount = count;
    }
    ~ActionCountScope()
    {
        // Puts the old count back first, then destroys the globals only if this scope brought them
        // into being, so globals made by others stay as they were.
        gCharSysGlobals->actionCount = previous_;
        if (created_)
            CharSys_DestroyGlobals();
    }

private:
    bool created_ = false;
    int32_t previous_ = 0;
};

TEST(RecordAllocators, WordArraysFollowTheActionCount)
{
    {
        // Held in a block of its own so that the old count is back before the loop below sets
        // others.
        ActionCountScope scope(5);
        // Starts at -1, a value no case expects, so a call that forgot to write the count would
        // show.
        int32_t count = -1;
        int32_t* words = WordArray_Alloc(&count);
        ASSERT_NE(words, nullptr);
        EXPECT_EQ(count, 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(words[i], 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(words) % 4, 0u);
        RyMemFree(0, words);
    }
    // Both settings must give null and a written count of 0.
    for (int32_t n : {0, -3}) {
        ActionCountScope scope(n);
        int32_t count = -1;
        EXPECT_EQ(WordArray_Alloc(&count), nullptr);
        EXPECT_EQ(count, 0); // a negative setting counts as none
    }
}

TEST(RecordAllocators, HelpersCollectTheLowFlagBitsOfTheClassAndItsBase)
{
    // Longer than the 64-byte name field: 63 characters and the terminator remain.
    const std::string longName(100, 'n');
    // Only the low two bits, 0x3, lie inside the 11-bit mask; the high half is there to be
    // dropped.
    ClassDescription base{"Base", 0xFFFF0003u, nullptr, nullptr};
    const struct {
        const char* name;
        const ClassDescription* base;
        uint32_t flags;
        uint32_t expected;
    } cases[] = {
        {"Plain", nullptr, 0x00000140u, 0x00000148u},   // own bits joined to the helper's
        {"High", nullptr, 0xFFFFF800u, 0x00000008u},    // bits above the low 11 never reach it
        {"Derived", &base, 0x00000400u, 0x0000040Bu},   // the base class's bits too
        {longName.c_str(), nullptr, 0, 0x00000008u},    // a long name is cut
    };
    for (const auto& c : cases) {
        NamedClassHelper helper;
        // A bit set beforehand tells joining from overwriting: each expected value contains 0x8.
        helper.classFlags = 0x8;
        ClassDescription d{c.name, c.flags, c.base, nullptr};
        ClassHelper_Attach(&helper, &d);
        EXPECT_EQ(helper.classFlags, c.expected) << c.name;
        // Short names pass through substr unchanged, so one check serves both the cut and the
        // uncut cases.
        EXPECT_EQ(std::string(helper.className), std::string(c.name).substr(0, CLASS_HELPER_NAME_BYTES - 1));
        EXPECT_EQ(d.helper, &helper);
    }
    // With no helper the description must stay as it was, its helper pointer included.
    ClassDescription untouched{"X", 1, nullptr, nullptr};
    ClassHelper_Attach(nullptr, &untouched);
    EXPECT_EQ(untouched.helper, nullptr);
}

TEST(RecordAllocators, PropertyReferencesAreBuiltInTheCallersStorage)
{
    ed::test::RegistryScope scope;
    // Raw bytes need the class's alignment spelled out, since a plain char array promises none.
    alignas(EdRef) unsigned char storage[sizeof(EdRef)];
    EdRef* ref = EdRef_Construct(storage, "Int", "Count", 12, 4, ED_REF_NO_SEARCH, nullptr, 7);
    // Equal addresses show that the object was built in place and not allocated elsewhere.
    ASSERT_EQ(static_cast<void*>(ref), static_cast<void*>(storage));
    EXPECT_EQ(ref->typeIndex, ED_TYPE_INT);
    EXPECT_STREQ(ref->name, "Count");
    EXPECT_EQ(ref->memberOffset, 12u);
    EXPECT_EQ(ref->size, 4);
    EXPECT_EQ(ref->flags, ED_REF_NO_SEARCH);
    EXPECT_EQ(ref->extra, 7u);
    // Ended by hand because the bytes belong to the stack; delete would try to free them.
    ref->~EdRef();
    EXPECT_EQ(EdRef_Construct(nullptr, "Int", "Count", 0, 4, 0, nullptr, 0), nullptr);
}

// ---- the shared level data

SharedLevelData* MakeSharedData(int32_t useCount, int32_t recordCount, int32_t tableSize, bool large)
{
    // The scene is not set here, so the release can skip it only because the allocator hands out
    // zeroed memory.
    auto* d = static_cast<SharedLevelData*>(RyMemAlloc(0, sizeof(SharedLevelData), 4, "test"));
    d->useCount = useCount;
    d->recordCount = recordCount;
    d->recordCapacity = tableSize;
    d->records = static_cast<SharedLevelRecord*>(RyMemAlloc(0, sizeof(SharedLevelRecord) * tableSize, 4, "test"));
    // Records past the count only have arrays of their own in a large table.
    for (int32_t i = 0; i < tableSize; ++i)
        d->records[i].entries = large || i < recordCount ? RyMemAlloc(0, 48, 4, "test") : nullptr;
    return d;
}

// Runs each table through two releases, one per user, and a third with nothing left to release.
TEST(SharedLevelData, TheLastUserFreesEveryTableRecord)
{
    // Every block goes back: the heap's free bytes return to where they were.
    RyMemInit();
    RyMemHeap* heap = RyMemHeapForNumber(0);
    ASSERT_NE(heap, nullptr);
    // With the flag set and 150 slots, the walk must reach all 150 although the count says 3. With
    // 2 of 5 the last three slots have no arrays, so stopping at 2 loses nothing.
    const struct {
        uint8_t large;
        int32_t count;
        int32_t table;
    } cases[] = {
        {0, 3, 3},
        {1, 3, SHARED_LEVEL_LARGE_TABLE},
        {0, 0, 0},
        {0, 2, 5},
        {1, 3, 3}, // the flag set after a small table was made: no read past it
    };
    for (const auto& c : cases) {
        sharedLevelLargeTables = c.large;
        // Taken before the block is made, so an entry, table or block left behind makes the later
        // figure smaller.
        const uint32_t freeBefore = heap->stats.freeBytes;
        sharedLevelData = MakeSharedData(2, c.count, c.table, c.large);
        SharedLevelData_Release();
        // An assert, because the next line reads through the pointer.
        ASSERT_NE(sharedLevelData, nullptr);
        EXPECT_EQ(sharedLevelData->useCount, 1);
        SharedLevelData_Release();
        EXPECT_EQ(sharedLevelData, nullptr);
        EXPECT_EQ(heap->stats.freeBytes, freeBefore) << c.count << " of " << c.table;
        SharedLevelData_Release(); // nothing left: nothing happens
    }
    // The flag is global and would otherwise change how later tests release their data.
    sharedLevelLargeTables = 0;
}

// ---- parameter records

TEST(ParamRecords, WordsOfTheLineFillTheFieldsInOrder)
{
    // The third line stops at the semicolon, so just the first field is read. The last holds an
    // empty quoted word, which ends the fill before any field is set.
    const struct {
        const char* text;
        ParamRecord expected;
    } cases[] = {
        {"12 7 2.5 50 60 0.5\n", {12, 7, 2.5f, 50.0f, 60.0f, 0.5f}},
        {"3 -4 0.25\n", {3, -4, 0.25f, 100.0f, 100.0f, 1.0f}},
        {"9 ; the rest is a comment\n", {9, 0, 1.0f, 100.0f, 100.0f, 1.0f}},
        {"\"\"\n", {0, 0, 1.0f, 100.0f, 100.0f, 1.0f}},
    };
    // Zeroed, so the first create finds a null record to replace.
    ParamRecordOwner owner{};
    for (const auto& c : cases) {
        // The parser gets a writable buffer of its own, which stays alive until the parser is
        // closed.
        std::string text = c.text;
        RyParser* parser = RyParOpenMem("params", text.data(), uint32_t(text.size()));
        ASSERT_NE(parser, nullptr);
        // Words can be read only once the parser has moved onto a line.
        ASSERT_GT(RyParNextLine(parser), 0);
        // Cleared each time round, so the mark seen below comes from this create and not the one
        // before.
        owner.set = 0;
        ParamRecord* r = ParamRecord_Create(&owner, parser); // replaces (and frees) the last one
        // Closed before the checks, since the record holds plain numbers and nothing of the
        // parser's text.
        RyParCloseFile(parser);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(owner.record, r);
        EXPECT_EQ(owner.set, 1);
        EXPECT_EQ(r->a, c.expected.a) << c.text;
        EXPECT_EQ(r->b, c.expected.b) << c.text;
        EXPECT_EQ(r->c, c.expected.c) << c.text;
        EXPECT_EQ(r->d, c.expected.d) << c.text;
        EXPECT_EQ(r->e, c.expected.e) << c.text;
        EXPECT_EQ(r->f, c.expected.f) << c.text;
    }
    // Also replaces the record of the last case, so its values must not show through in the
    // defaults.
    ParamRecord* defaults = ParamRecord_Create(&owner, nullptr);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->a, 0);
    EXPECT_EQ(defaults->d, 100.0f);
    EXPECT_EQ(defaults->f, 1.0f);
    ParamRecord_Free(&owner);
    EXPECT_EQ(owner.record, nullptr);
    EXPECT_EQ(owner.set, 0);
    EXPECT_EQ(ParamRecord_Create(nullptr, nullptr), nullptr);
}

// ---- segment objects

class TestAnchor : public SegmentAnchor {
public:
    // The w of 0.5 marks a position as the anchor's, as stored points come back with w = 1.
    TestAnchor(uint8_t k, float x, float y, float z) : point{x, y, z, 0.5f} { kind = k; }
    void GetPosition(float* out) override { std::memcpy(out, point, sizeof point); }
    SegmentAnchor* GetLinked() override { return linked; }
    float point[4];
    // Not owned: tests link anchors that live side by side on the stack.
    SegmentAnchor* linked = nullptr;
};

SegmentObject Segment(SegmentAnchor* attached, uint8_t mode = 0)
{
    // The stored w of 9 must never appear in a result, because own points are given back with w =
    // 1. Words 11 and 22 differ so that a mix-up of the two shows.
    return SegmentObject{attached, {1, 2, 3, 9}, {4, 5, 6, 9}, mode, nullptr, 11, 22};
}

void ExpectPoint(const float* p, float x, float y, float z, float w, const char* what)
{
    EXPECT_FLOAT_EQ(p[0], x) << what;
    EXPECT_FLOAT_EQ(p[1], y) << what;
    EXPECT_FLOAT_EQ(p[2], z) << what;
    EXPECT_FLOAT_EQ(p[3], w) << what;
}

TEST(SegmentObjects, EndsFollowPointAnchorsElseTheirOwnPoints)
{
    // The kind-0 anchor has a position too, but 70, 80, 90 must not turn up as a start point.
    TestAnchor startPoint(1, 10, 20, 30), endPoint(1, 40, 50, 60), other(0, 70, 80, 90);
    // Both link to the same far anchor, which shows that the near anchor's kind has no effect on
    // the end point.
    startPoint.linked = &endPoint;
    other.linked = &endPoint;
    TestAnchor lonePoint(1, 7, 7, 7);
    const struct {
        const char* what;
        SegmentAnchor* attached;
        float start[4];
        float end[4];
        int32_t kind1;
    } cases[] = {
        {"unattached", nullptr, {1, 2, 3, 1}, {4, 5, 6, 1}, 0},
        {"point anchors at both ends", &startPoint, {10, 20, 30, 0.5f}, {40, 50, 60, 0.5f}, 1},
        {"another kind, linked to a point", &other, {1, 2, 3, 1}, {40, 50, 60, 0.5f}, 1},
        {"a point linked to nothing", &lonePoint, {7, 7, 7, 0.5f}, {4, 5, 6, 1}, 1},
    };
    for (const auto& c : cases) {
        SegmentObject s = Segment(c.attached);
        float start[4], end[4];
        Object_GetStartPoint(&s, start);
        Object_GetEndPoint(&s, end);
        ExpectPoint(start, c.start[0], c.start[1], c.start[2], c.start[3], c.what);
        ExpectPoint(end, c.end[0], c.end[1], c.end[2], c.end[3], c.what);
        EXPECT_EQ(Object_IsKind1(&s), c.kind1) << c.what;
    }
    // Neither this anchor nor a link of its own is a point, the one attached case that must give
    // 0.
    TestAnchor neither(0, 0, 0, 0);
    SegmentObject s = Segment(&neither);
    EXPECT_EQ(Object_IsKind1(&s), 0);
    EXPECT_EQ(Object_IsKind1(nullptr), 0);
}

TEST(SegmentObjects, RidersStandBesideStillSegmentsAwayFromTheOwner)
{
    // The owners are of kind 0 on purpose: the owner's position is used whatever its kind, unlike
    // that of an attached anchor.
    TestAnchor ownerAhead(0, 1, 0, 5), ownerBehind(0, 1, 0, -5), point(1, 8, 8, 8);
    // A segment along x from the origin: its side is along z.
    SegmentObject still{nullptr, {0, 0, 0, 1}, {2, 0, 0, 1}, 0x30, nullptr, 0, 0};
    // The anchor at 8 and the stored start at 3 tell the two sources of an animated segment's
    // position apart.
    SegmentObject animated{&point, {3, 3, 3, 1}, {4, 4, 4, 1}, 0x02, nullptr, 0, 0};
    SegmentObject animatedFree{nullptr, {3, 3, 3, 1}, {4, 4, 4, 1}, 0x01, nullptr, 0, 0};
    // Upright or empty segments have no side: the rider keeps its position.
    SegmentObject upright{nullptr, {0, 0, 0, 1}, {0, 5, 0, 1}, 0, nullptr, 0, 0};
    SegmentObject empty{nullptr, {1, 1, 1, 1}, {1, 1, 1, 1}, 0, nullptr, 0, 0};
    // With distance 3 and a rider at z 20, the side away from the owner gives 20 - 3 = 17 or 20 +
    // 3 = 23. Without an owner the cross product's own direction, +z, stands and gives 23.
    const struct {
        const char* what;
        SegmentObject* segment;
        SegmentAnchor* owner;
        float expected[4];
    } cases[] = {
        {"no segment", nullptr, nullptr, {10, 1, 20, 1}},
        {"owner on the +z side", &still, &ownerAhead, {10, 1, 17, 1}},
        {"owner on the -z side", &still, &ownerBehind, {10, 1, 23, 1}},
        {"no owner", &still, nullptr, {10, 1, 23, 1}},
        {"animated, attached to a point", &animated, nullptr, {8, 8, 8, 0.5f}},
        {"animated, unattached", &animatedFree, nullptr, {3, 3, 3, 1}},
        {"upright", &upright, &ownerAhead, {10, 1, 20, 1}},
        {"empty", &empty, nullptr, {10, 1, 20, 1}},
    };
    for (const auto& c : cases) {
        // Set for each case because three of them share the still segment; a leftover owner would
        // decide the next one.
        if (c.segment)
            c.segment->owner = c.owner;
        SegmentRider rider{c.segment, {10, 1, 20, 1}, 3.0f, 0, 0, 0};
        float out[4] = {};
        Object_GetWorldPosition(&rider, out);
        ExpectPoint(out, c.expected[0], c.expected[1], c.expected[2], c.expected[3], c.what);
    }
}

TEST(SegmentObjects, WordsComeFromAnimatedSegmentsOnly)
{
    // In 0x11 the low bits hold 1, so the segment is animated, and its high bit must make no
    // difference.
    SegmentObject animated = Segment(nullptr, 0x11);
    SegmentObject still = Segment(nullptr, 0x10); // only high bits: not animated
    const struct {
        SegmentObject* segment;
        int32_t a;
        int32_t b;
    } cases[] = {{&animated, 11, 22}, {&still, 0, 99}, {nullptr, 0, 99}};
    for (const auto& c : cases) {
        SegmentRider rider{c.segment, {}, 0.0f, 0, 0, 0};
        // The rider's word is set before the reads because it is the fallback expected wherever no
        // animated segment supplies one.
        EXPECT_EQ(Object_SetWordB(&rider, 99), &rider);
        Object_SetWordA(&rider, 5);
        // 200 fits an unsigned byte but not a signed one, so a change of the field's type would
        // show below.
        Object_SetByteA(&rider, 200);
        EXPECT_EQ(rider.wordA, 5);
        EXPECT_EQ(rider.byteA, 200);
        int32_t a = -1, b = -1;
        SubObject_GetWordA(&rider, &a);
        SubObject_GetWordB(&rider, &b);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
    EXPECT_EQ(Object_SetWordB(nullptr, 1), nullptr);
}

// ---- character records

TEST(CharacterRecords, DefinitionSlotsStayInsideTheActionCountAndTheirTables)
{
    // Declared first because the slot lookups ask for the action count on each call.
    ActionCountScope scope(3);
    CharDefinition def;
    def.actions = {4, -1, 7, 9}; // longer than the count: the last is out of reach
    def.variants = {2, 0};       // shorter: action 2 has no variant entry yet
    // Action 1 has a stored -1, action 3 holds 9 but lies past the count of 3, and action 2 has an
    // entry but no variant. The results are -1, -1 and 7, the last with a variant count of 0.
    const struct {
        int32_t n;
        int32_t a;
        int32_t b;
    } cases[] = {{0, 4, 2}, {1, -1, 0}, {2, 7, 0}, {3, -1, 0}, {-1, -1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CharDef_GetSlotA(&def, c.n), c.a) << c.n;
        EXPECT_EQ(CharDef_GetSlotB(&def, c.n), c.b) << c.n;
        // -5 is in no table, so reading it back would mean the second value was not written.
        int32_t second = -5;
        EXPECT_EQ(CharDef_GetSlotPair(&def, c.n, &second), c.a) << c.n;
        EXPECT_EQ(second, c.b) << c.n;
    }
    EXPECT_EQ(CharDef_GetSlotA(nullptr, 0), -1);
    CharDefHolder holder{&def};
    EXPECT_EQ(CharDef_GetHeldValue(&holder), &def);
    EXPECT_EQ(CharDef_GetHeldValue(nullptr), nullptr);
}

TEST(CharacterRecords, ModelRecordEntriesAndTheDefaultSelection)
{
    int base = 0, e0 = 0, e1 = 0;
    void* entries[] = {&e0, &e1};
    // In field order: 2 entries, default word 77, nothing selected beyond index 0, field A 31, and
    // a final word of 5 for the clear to remove. The default word lies outside the table on
    // purpose.
    CharModelRecord r{&base, entries, 2, 77, 0, 31, 0, 0, 0, 5};
    EXPECT_EQ(ModelRecord_GetBase(&r), &base);
    EXPECT_EQ(ModelRecord_GetEntry(&r, 1), &e1);
    EXPECT_EQ(ModelRecord_GetEntry(&r, 2), nullptr);
    EXPECT_EQ(ModelRecord_GetEntry(&r, -1), nullptr);
    // The steps share one record, so each result builds on the last: after 1 is selected, both 2
    // and -2 must leave it at 1.
    const struct {
        int32_t index;
        int32_t selected;
    } steps[] = {{-1, 77}, {1, 1}, {2, 1}, {-2, 1}, {0, 0}};
    for (const auto& s : steps) {
        Record_SetDefaultIndex(&r, s.index);
        EXPECT_EQ(r.selected, s.selected) << s.index;
    }
    Record_SetByteA(&r, 1);
    Record_SetByteB(&r, 2);
    Record_SetWordA(&r, -9);
    Record_ClearWord(&r);
    EXPECT_EQ(Record_GetFieldA(&r), 31);
    EXPECT_EQ(r.byteA, 1);
    EXPECT_EQ(r.byteB, 2);
    EXPECT_EQ(r.wordA, -9);
    EXPECT_EQ(r.word, 0);
    EXPECT_EQ(Record_GetFieldA(nullptr), 0);
}

// Counts its own destruction, so a test can tell one delete from none or two. The counter must
// outlive the object.
class CountedPlaceable : public Placeable {
public:
    explicit CountedPlaceable(int* deaths) : deaths_(deaths) {}
    ~CountedPlaceable() override { ++*deaths_; }
    int* deaths_;
};

TEST(CharacterRecords, AnOwnedObjectIsDeletedOnce)
{
    int deaths = 0;
    // Has to come from new, since the holder's object is ended with delete.
    OwnedPlaceableHolder holder{new CountedPlaceable(&deaths)};
    Record_DeleteOwned(&holder);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(holder.object, nullptr);
    Record_DeleteOwned(&holder);
    EXPECT_EQ(deaths, 1);
}

// ---- the target marker and shared engine objects

TEST(TargetMarker, ResetKeepsTheFurtherFieldsUnlessFull)
{
    // Kept aside because the test overwrites a global that other resets read.
    const float saved[4] = {houseTargetDefaultVector[0], houseTargetDefaultVector[1], houseTargetDefaultVector[2],
                            houseTargetDefaultVector[3]};
    // Not the usual default, so a reset that ignored the global and wrote fixed values would fail.
    const float defaults[4] = {1.5f, -2.0f, 3.0f, 1.0f};
    std::memcpy(houseTargetDefaultVector, defaults, sizeof defaults);
    for (int32_t full : {0, 1}) {
        HouseTarget t;
        // Treats the struct as a flat run of 30 floats, which holds only while all its fields are
        // floats. Filling each with 7 shows which ones a reset leaves alone.
        float* words = reinterpret_cast<float*>(&t);
        for (size_t i = 0; i < sizeof t / sizeof(float); ++i)
            words[i] = 7.0f;
        HouseTarget_Reset(&t, full);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(t.position[k], 0.0f);
            EXPECT_EQ(t.velocity[k], 0.0f);
            for (const auto& v : t.vectors)
                EXPECT_EQ(v[k], defaults[k]);
        }
        EXPECT_EQ(t.timer, 0.0f);
        EXPECT_EQ(t.blend, 0.0f);
        EXPECT_EQ(t.scale, 1.0f);
        EXPECT_EQ(t.afterScale[0], 0.0f);
        EXPECT_EQ(t.afterScale[1], 0.0f);
        // The further fields keep their 7 after a plain reset and drop to 0 after a full one.
        for (float e : t.extra)
            EXPECT_EQ(e, full ? 0.0f : 7.0f);
    }
    std::memcpy(houseTargetDefaultVector, saved, sizeof saved);
}

// A global, because the release routine is a plain function pointer and its lambda can capture
// nothing.
std::vector<SharedEngineObject*> g_released;

TEST(SharedEngineObjects, ReleasedOnceFreedAndForgotten)
{
    auto* object = static_cast<SharedEngineObject*>(RyMemAlloc(0, sizeof(SharedEngineObject), 4, "test"));
    object->release = [](SharedEngineObject* o) {
        g_released.push_back(o);
        EXPECT_EQ(sharedEngineObject, nullptr); // forgotten before it goes
    };
    sharedEngineObject = object;
    SharedObject_Release();
    // The second call must find the global empty; another entry in the list would mean the routine
    // ran twice.
    SharedObject_Release();
    ASSERT_EQ(g_released.size(), 1u);
    // Compares the address only, as the block itself has already been freed.
    EXPECT_EQ(g_released[0], object);
    EXPECT_EQ(sharedEngineObject, nullptr);
    g_released.clear();
}

// ---- engine checks

TEST(EngineChecks, EntitiesAreActiveWhileTheirStateIsInUse)
{
    const struct {
        int32_t state;
        int32_t active;
    } cases[] = {{-1, 0}, {-100, 0}, {0, 1}, {3, 1}};
    for (const auto& c : cases) {
        // Zeroed first, so state is the one field that varies between cases.
        LevelEntity e{};
        e.state = c.state;
        EXPECT_EQ(Entity_IsActive(&e), c.active) << c.state;
    }
    EXPECT_EQ(Entity_IsActive(nullptr), 0);
}

class ServedRequest : public RyFileRequest {
public:
    explicit ServedRequest(int* served) : RyFileRequest("charsys\\pending.pak", nullptr), served_(served) {}
    // Stands in for reading a file: it counts the call and reports success, so the path is never
    // opened here.
    bool Load() override
    {
        ++*served_;
        return true;
    }
    int* served_;
};

TEST(EngineChecks, StreamSyncWaitsForTheSectionAndServesPendingRequests)
{
    const int section = RyCriticalSectionCreate();
    // Must be above 0, because an id below 1 means no lock and the wait would not be tested.
    ASSERT_GT(section, 0);
    CharacterSystem system{section, 0};

    // A loader thread holds the section until the sync sleeps waiting for it;
    // the sync returns only after it left.
    std::atomic<int> stage{0};
    std::atomic<bool> leftFirst{false};
    // Taken here, on the thread that will wait; inside the lambda the call would name the loader
    // instead.
    const std::atomic<pid_t> syncing = pid_t(gettid());
    std::thread loader([&] {
        RyCriticalSectionEnter(section, 1);
        stage = 1;
        EXPECT_TRUE(ry::test::WaitUntilBlocked(syncing));
        // Set before leaving the section, so the sync cannot get through and return while it is
        // still false.
        leftFirst = true;
        RyCriticalSectionLeave(section);
    });
    // Holds the sync back until the loader owns the section; otherwise the sync could pass
    // straight through without waiting.
    while (stage.load() == 0)
        std::this_thread::yield();
    CharSystem_SyncStreams(&system);
    EXPECT_TRUE(leftFirst.load());
    loader.join();

    int served = 0;
    auto* request = new ServedRequest(&served);
    RyFileRequestSubmit(&RyRequestQueue, request);
    CharSystem_SyncStreams(&system); // nothing pending: the queue waits
    EXPECT_EQ(served, 0);
    // Any count above 0 opens the way to the queue. It need not match the number of requests: here
    // it is 2 for one.
    system.pendingItems = 2;
    CharSystem_SyncStreams(&system);
    EXPECT_EQ(served, 1);
    EXPECT_EQ(RyRequestQueue.count, 0u);
    // Serving takes the request off the queue but leaves it to the test to delete.
    delete request;
    RyCriticalSectionDestroy(section);
}

// ---- the class registry's object search

struct FoundThing {
    char name[16];
};

class ThingHelper : public EdClassInterface {
public:
    // Walks the vector by address, so the vector must not grow or shrink while a found pointer is
    // in use.
    void* NextObject(void* current, void*) override { return ed::test::NextObjectIn(things, current); }
    std::vector<FoundThing> things;
};

TEST(ClassRegistrySearch, FindsNamedObjectsOfItsOwnClassesOnly)
{
    ed::test::RegistryScope scope;
    EdClassRegistry* r = scope.get();
    ThingHelper helper;
    // Two names differ only in case, which shows that the comparison ignores it and that the
    // search goes in list order.
    helper.things = {{"Door"}, {"key"}, {"door"}};
    EdClassRecord* thing = EdClassRegistry_AddClass(r, "Thing", &helper, 0, nullptr, nullptr, 1);
    ASSERT_NE(thing, nullptr);
    // Offset 0 and size 16 describe the name field of FoundThing and must change along with it.
    EdRef name(r, "String", "Name", 0, 16, ED_REF_NAME);
    EdClass_AddProperty(thing, &name);

    EXPECT_EQ(ClassRegistry_FindObject(r, thing, "DOOR", nullptr, nullptr), &helper.things[0]);
    // Starting from the first match goes on after it, so the same name now leads to the third
    // object.
    EXPECT_EQ(ClassRegistry_FindObject(r, thing, "door", nullptr, &helper.things[0]), &helper.things[2]);
    EXPECT_EQ(ClassRegistry_FindObject(r, thing, "lock", nullptr, nullptr), nullptr);
    // A copy of the record is no class of this registry.
    EdClassRecord stranger = *thing;
    EXPECT_EQ(ClassRegistry_FindObject(r, &stranger, "key", nullptr, nullptr), nullptr);
    EXPECT_EQ(ClassRegistry_FindObject(nullptr, thing, "key", nullptr, nullptr), nullptr);
    // Unlinks the property, which lives on this stack and is destroyed before the registry scope;
    // the class must not keep a pointer to it.
    thing->firstProperty = thing->lastProperty = nullptr;
}

// ---- display refreshes and the particle refresh job

TEST(DisplayRefresh, EveryChildHearsOfTheRefresh)
{
    // Four separate objects cover the cases: two siblings to be told, a grandchild and the parent
    // not. None has a scene, so the notices must not depend on one.
    DisplayObject parent, a, b, grandchild;
    parent.firstChild = &a;
    a.nextSibling = &b;
    a.firstChild = &grandchild;
    ObjectDisplay_Update(&parent);
    EXPECT_EQ(a.refreshed, 1);
    EXPECT_EQ(b.refreshed, 1);
    EXPECT_EQ(grandchild.refreshed, 0); // only the object's own children
    EXPECT_EQ(parent.refreshed, 0);
    ObjectDisplay_Update(nullptr);
}

TEST(DisplayRefresh, TheSceneAdvancesTwoSecondsInThirtiethSteps)
{
    // A scene with one animated-texture entry: its clock shows the time the
    // refresh gave the scene.
    RyTexAnimEntry entry{};
    entry.materials[0] = -1;
    RyTexAnimSet set{RY_TEX_ANIM_SET_VERSION, 1, &entry, nullptr, nullptr, nullptr};
    RyGScene scene;
    scene.animTexSet = &set;
    DisplayObject object;
    object.scene = &scene;
    ObjectDisplay_Update(&object);
    // 60 steps of 1/30 add up to 2, with a small tolerance because float rounding gathers over the
    // additions.
    EXPECT_NEAR(entry.time, DISPLAY_REFRESH_FRAMES * DISPLAY_REFRESH_STEP, 1e-4);
    // Pins the product itself, so changing either constant alone fails here even though the line
    // above still holds.
    EXPECT_NEAR(entry.time, 2.0f, 1e-4);
    // Detached before the scene ends, as the set and its entry belong to the stack.
    scene.animTexSet = nullptr;
}

// Atomic because the worker thread writes them while the test thread polls.
std::atomic<int> g_refreshRuns{0};
std::atomic<DWORD> g_workerId{0};

TEST(ParticleRefresh, TheJobRunsOnTheBackgroundThread)
{
    particleRefreshJob = nullptr;
    EXPECT_EQ(Post_ParticleRefresh(), 0);

    // A private background-process system with its own worker thread keeps
    // the engine's one untouched for the other tests.
    RyThreadInitMain();
    // Held by pointer so that ownership can be given up at the end if the worker has not stopped.
    auto system = std::make_unique<RyBgProcSystem>();
    ASSERT_TRUE(RyBgProcSystemInit(system.get()));
    particleRefreshSystem = system.get();
    particleRefreshJob = [](RyBgProcMessage*) {
        // Stored before the counter goes up, so once the test sees a count of 2 the id is certain
        // to be there.
        g_workerId = GetCurrentThreadId();
        ++g_refreshRuns;
    };
    EXPECT_EQ(Post_ParticleRefresh(), 1);
    // Posted again without waiting for the first run; both must be accepted and both must run.
    EXPECT_EQ(Post_ParticleRefresh(), 1);
    // Polls for about two seconds at least before giving up, so a job that never runs fails the
    // test and does not hang it.
    for (int i = 0; i < 2000 && g_refreshRuns.load() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(g_refreshRuns.load(), 2);
    EXPECT_EQ(g_workerId.load(), system->workerNativeId.load());
    // Rules out the job having been run directly by the posting call.
    EXPECT_NE(g_workerId.load(), GetCurrentThreadId());

    RyBgProcSystemShutdown(system.get());
    // The shutdown call alone is not taken as proof that the worker is gone; the system's memory
    // may go only after it has reported its exit.
    for (int i = 0; i < 2000 && !system->workerExited.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    particleRefreshJob = nullptr;
    particleRefreshSystem = nullptr;
    EXPECT_TRUE(system->workerExited.load());
    if (!system->workerExited.load())
        system.release(); // a worker still running keeps its system
}

} // namespace
