// The animation-set sub-record over real specials and the buffered data
// file's memory source: the bytes written, their read-back into a set, the
// older versions and the malformed records a level file may hold.
#include "game/gizmos/GizmoAnimSets.h"

#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/levels/BufferedDataFile.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
using gizmo_test::Giz;

// Runs the sub-record functions over a real special system and a memory file. Objects have to
// exist as specials before a set can name them, so a test calls Object first, then fills a Set or
// reads into one.
class AnimSetRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hooks are global, so they are kept here and put back in TearDown for the tests that
        // follow.
        saved = gSpecialHooks;
        // The same class number that Object gives its scene objects and specials.
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&specials);
        sys.specialSystem = &specials;
    }
    void TearDown() override
    {
        BufferedDataFile_Close();
        SpecialSystem_DeleteAll(&specials);
        gSpecialHooks = saved;
        gSpecialSceneClass = -1;
    }
    // With 0 frames the object gets no animation at all, which is the unanimated case the tests
    // need.
    KuboSpecial* Object(const char* name, int32_t frames)
    {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName(name);
        if (frames > 0) {
            object->anim = new SceneObjectAnim;
            object->anim->owner = object;
            object->anim->frameCount = frames;
        }
        return SpecialSystem_CreateSpecial(&specials, object, 3);
    }
    // The vector holds pointers, so a returned set stays where it is when later calls make the
    // vector grow. A userDataSize of 0 serves sets whose objects carry no data for a callback.
    GameAnimSet* Set(uint32_t userDataSize = 0)
    {
        sets.push_back(std::make_unique<GameAnimSet>());
        sets.back()->system = &sys;
        sets.back()->userDataSize = userDataSize;
        return sets.back().get();
    }
    // Writes the set twice: a sizing pass that only adds up the length, then the real pass into
    // the buffer. The length cuts the result out of the 4096 bytes, so a record has to fit in
    // those and the callback has to write the same amount on both passes.
    std::string Write(GameAnimSet* set, GizmoAnimSetCallback callback = nullptr, void* argument = nullptr)
    {
        std::vector<uint8_t> buffer(4096);
        BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
        BufferedDataFile_SetMemoryPointer(buffer.data(), static_cast<uint32_t>(buffer.size()));
        gGizmoFileSizing = true;
        gGizmoFileSize = 0;
        GizmoFile_WriteAnimSets(set, callback, argument);
        gGizmoFileSizing = false;
        const int32_t size = gGizmoFileSize;
        EXPECT_EQ(BufferedDataFile_Open("set", 1), 1);
        GizmoFile_WriteAnimSets(set, callback, argument);
        BufferedDataFile_Close();
        return std::string(reinterpret_cast<char*>(buffer.data()), static_cast<size_t>(size));
    }
    // Reads inside a window of the bytes' length, as a gizmo section is read.
    bool Read(GameAnimSet* set, const std::string& bytes, GizmoAnimSetCallback callback = nullptr,
              void* argument = nullptr, int64_t* left = nullptr)
    {
        // The memory source is given a pointer, so the bytes are kept in a member that outlives
        // the call.
        data = bytes;
        BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
        BufferedDataFile_SetMemoryPointer(data.data(), static_cast<uint32_t>(data.size()));
        EXPECT_EQ(BufferedDataFile_Open("set", 0), 1);
        const GizmoFileWindow outer = GizmoFile_BeginWindow(static_cast<int64_t>(data.size()));
        const bool ok = GizmoFile_ReadAnimSets(set, nullptr, callback, argument, "GizTest", "gizmo", 1);
        // Taken while the window is still open, since the count belongs to this window and not to
        // the outer one restored next.
        if (left)
            *left = GizmoFile_ReadLeft();
        GizmoFile_EndWindow(outer);
        BufferedDataFile_Close();
        return ok;
    }
    static std::vector<std::string> Names(const GameAnimSet* set)
    {
        std::vector<std::string> out;
        for (const GameAnimObj* o = set->objects; o; o = o->next)
            out.emplace_back(o->special ? o->special->Name() : "");
        return out;
    }

    SpecialSystem specials;
    GameAnimSys sys;
    SpecialHooks saved;
    std::vector<std::unique_ptr<GameAnimSet>> sets;
    std::string data;
};

// The callback's own data: one i16 per object with user data, kept in its block.
struct Extra {
    std::vector<GameAnimObj*> seen;
};
// A first byte of 3 goes out as 300, and ReadExtra divides it back. The writer calls this only for
// objects with user data, so the block is there to read.
void WriteExtra(GameAnimObj* o, void*) { GizmoFile_WriteS16(static_cast<int16_t>(o->userData[0] * 100)); }
void ReadExtra(GameAnimObj* o, void* argument)
{
    // Read before the object is looked at: an unknown name arrives as null but its two bytes are
    // still in the file, and leaving them would shift each later entry.
    const int16_t v = GizmoFile_ReadS16();
    static_cast<Extra*>(argument)->seen.push_back(o);
    if (o)
        o->userData[0] = static_cast<uint8_t>(v / 100);
}

TEST_F(AnimSetRecord, AGizmoWithoutASetWritesVersionAndCountZero)
{
    // The explicit length keeps the second byte, which a plain string literal would treat as its
    // end.
    EXPECT_EQ(Write(nullptr), std::string("\x03\x00", 2));
    GameAnimSet* set = Set();
    // Starts from values other than 0, so the zeros checked below show that the read recomputed
    // the range.
    set->minFrames = set->maxFrames = 7.0f;
    EXPECT_TRUE(Read(set, std::string("\x03\x00", 2)));
    EXPECT_EQ(set->objectCount, 0);
    EXPECT_EQ(set->objects, nullptr);
    // Finalised: no animated object leaves the frame range empty.
    EXPECT_EQ(set->maxFrames, 0.0f);
    EXPECT_EQ(set->minFrames, 0.0f);
}

TEST_F(AnimSetRecord, WrittenSetReadsBackInOrderWithFlagsAndCallbackData)
{
    Object("door", 40);
    Object("lid", 20);
    Object("post", 0);
    GameAnimSet* source = Set(16);
    for (const char* name : {"door", "lid", "post"})
        ASSERT_NE(GameAnimObj_CreateByName(source, name, 5.0f, 30.0f, 1, 1), nullptr);
    uint8_t k = 1;
    // The list runs door, lid, post, so k gives them the flags 0x0104, 0x0208 and 0x030C and the
    // bytes 1, 2 and 3.
    for (GameAnimObj* o = source->objects; o; o = o->next) {
        o->flags |= 0x0104u * k; // owner bits; the set's own upper bits are not written
        o->userData[0] = k++;
    }
    const std::string bytes = Write(source, WriteExtra);
    // Version, count, then the last object first: "post" with an unanimated special keeps frames 0.
    Giz expect;
    expect.u8(3).u8(3);
    // The length byte counts the terminator, hence 5 for the four letters of "post" and five raw
    // bytes.
    expect.i8(5).raw("post", 5).f32(0).f32(0).i32(0x030C).i16(300);
    expect.i8(4).raw("lid", 4).f32(5).f32(20).i32(0x0208).i16(200);
    expect.i8(5).raw("door", 5).f32(5).f32(30).i32(0x0104).i16(100);
    EXPECT_EQ(bytes, expect.bytes);

    GameAnimSet* copy = Set(16);
    Extra extra;
    ASSERT_TRUE(Read(copy, bytes, ReadExtra, &extra));
    // Entries come last to first and the reader puts each at the head, so the two reversals cancel
    // and the original order returns.
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"door", "lid", "post"}));
    ASSERT_EQ(copy->objectCount, 3);
    EXPECT_EQ(extra.seen.size(), 3u);
    const GameAnimObj* door = copy->objects;
    EXPECT_EQ(door->startFrame, 5.0f);
    EXPECT_EQ(door->endFrame, 30.0f);
    EXPECT_EQ(door->flags & 0xFFFFu, 0x0104u);
    EXPECT_EQ(door->userData[0], 1);
    EXPECT_EQ(door->next->endFrame, 20.0f); // clamped to the lid's 20 frames on creation
    EXPECT_EQ(door->next->next->userData[0], 3);
    // Matches the door's span counted with both ends, 30 - 5 + 1 = 26; the lid's is only 20 - 5 +
    // 1 = 16.
    EXPECT_EQ(copy->maxFrames, 26.0f);
    // The post has no animation and is left out.
    EXPECT_EQ(copy->animatedCount, 2);
}

TEST_F(AnimSetRecord, OlderVersionsUnknownNamesAndEmptyEntries)
{
    Object("arm", 10);
    // Version 2 keeps a flags word but loses bit 0x2; version 1 has none.
    Giz v2;
    v2.u8(2).u8(1).i8(4).raw("arm", 4).f32(1).f32(9).i32(0x0003);
    GameAnimSet* set = Set();
    ASSERT_TRUE(Read(set, v2.bytes));
    ASSERT_NE(set->objects, nullptr);
    EXPECT_EQ(set->objects->flags & 0xFFFFu, 0x0001u);
    Giz v1;
    v1.u8(1).u8(1).i8(4).raw("arm", 4).f32(1).f32(9);
    set = Set();
    ASSERT_TRUE(Read(set, v1.bytes));
    ASSERT_NE(set->objects, nullptr);
    EXPECT_EQ(set->objects->flags & 0xFFFFu, 0u);

    // A name the level lacks still consumes its fields and its callback data;
    // an entry without a name creates nothing and calls nothing.
    Giz mixed;
    mixed.u8(3).u8(3);
    mixed.i8(6).raw("ghost", 6).f32(1).f32(2).i32(7).i16(900);
    // A nameless entry still carries its frames and flags, but no i16 follows: the callback is not
    // called for it, so nothing would consume those bytes.
    mixed.i8(0).f32(1).f32(2).i32(0);
    mixed.i8(4).raw("arm", 4).f32(2).f32(3).i32(0).i16(400);
    set = Set(16);
    Extra extra;
    int64_t left = -1;
    ASSERT_TRUE(Read(set, mixed.bytes, ReadExtra, &extra, &left));
    // Nothing left over shows that the skipped entries consumed exactly their own bytes.
    EXPECT_EQ(left, 0);
    // Two calls for three entries: null for the ghost, then the arm.
    ASSERT_EQ(extra.seen.size(), 2u);
    EXPECT_EQ(extra.seen[0], nullptr);
    EXPECT_EQ(extra.seen[1], set->objects);
    EXPECT_EQ(set->objectCount, 1);
    EXPECT_EQ(set->objects->userData[0], 4);
}

TEST_F(AnimSetRecord, MalformedRecordsFailWithoutReadingPastTheirWindow)
{
    Object("arm", 10);
    const std::string longName(75, 'n');
    struct Case {
        const char* what;
        Giz bytes;
        bool ok;
    };
    std::vector<Case> cases;
    cases.push_back({"version above 3", Giz().u8(4).u8(0), false});
    cases.push_back({"negative name length", Giz().u8(3).u8(1).i8(-3).f32(1).f32(2).i32(0), false});
    // The limit is 75 characters plus the terminator, so a length byte of 76 is the highest
    // accepted and 77 is refused. The next case sits exactly on that limit.
    cases.push_back({"76 characters", Giz().u8(3).u8(1).i8(77).raw(std::string(77, 'x').data(), 77).f32(1).f32(2).i32(0), false});
    cases.push_back({"75 characters", Giz().u8(3).u8(1).i8(76).raw(longName.c_str(), 76).f32(1).f32(2).i32(0), true});
    cases.push_back({"cut inside the frames", Giz().u8(3).u8(1).i8(4).raw("arm", 4).f32(1), false});
    // The one entry present reads well; the second runs past the window and fails the whole
    // record.
    cases.push_back({"count above the entries", Giz().u8(3).u8(2).i8(4).raw("arm", 4).f32(1).f32(2).i32(0), false});
    cases.push_back({"cut inside the header", Giz().u8(3), false});
    for (Case& c : cases) {
        GameAnimSet* set = Set();
        // Starts at -1 so that the 0 expected below has to come from the read.
        int64_t left = -1;
        EXPECT_EQ(Read(set, c.bytes.bytes, nullptr, nullptr, &left), c.ok) << c.what;
        // Holds for both outcomes: a good record uses up its window exactly, and a failed one has
        // the rest skipped, so whatever follows in a file would still be found at its place.
        EXPECT_EQ(left, 0) << c.what;
    }
}

// A gizmo type that keeps an animation set and writes it as its section data.
GameAnimSys* gHolderSystem = nullptr;
class SetHolder : public GizmoBase {
public:
    // NewGizmo takes no animation system, so the constructor fetches it from the global, which has
    // to be set before the first holder is made.
    SetHolder()
    {
        set.system = gHolderSystem;
        // Gives each object a data block; without one the writer would skip the callback while the
        // reader still called it.
        set.userDataSize = 16;
    }
    bool LoadData(WorldInfo* level, int32_t) override
    {
        // Passing the result on makes a malformed sub-record fail the gizmo's own load.
        return GizmoFile_ReadAnimSets(&set, level, ReadExtra, &extra, "SetHolder", name, 1);
    }
    bool SaveData(WorldInfo*) override
    {
        GizmoFile_WriteAnimSets(&set, WriteExtra, nullptr);
        return true;
    }
    GameAnimSet set;
    Extra extra;
};
class SetHolderManager : public GizmoManager {
public:
    GizmoBase* NewGizmo(WorldInfo*, const float*, uint16_t) override { return new SetHolder(); }
};
GizmoManager* MakeHolderManager(WorldInfo*) { return new SetHolderManager(); }
void RegisterHolder(uint32_t, GizmoTypeDescriptor* d)
{
    *d = kGizmoDefaultDescriptor;
    d->name = "SetHolder";
    d->hooks.createManager = MakeHolderManager;
}
// The row of nulls ends the table.
constexpr GizmoTypeTableRow kHolderTypes[] = {{RegisterHolder, nullptr}, {nullptr, nullptr}};

class AnimSetLevelFile : public gizmo_test::GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kHolderTypes; }
    void SetUp() override
    {
        saved = gSpecialHooks;
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&specials);
        animSys.specialSystem = &specials;
        // Set ahead of the base SetUp, so any holder made from then on finds its system.
        gHolderSystem = &animSys;
        GizmoFixture::SetUp();
    }
    void TearDown() override
    {
        // The base goes down first, while the animation system and specials that the holders' sets
        // point to still exist.
        GizmoFixture::TearDown();
        gHolderSystem = nullptr;
        SpecialSystem_DeleteAll(&specials);
        gSpecialHooks = saved;
        gSpecialSceneClass = -1;
    }
    // Makes an animated special; the set finds it by this name, both when filled by hand and when
    // read from the file.
    void Named(const char* name, int32_t frames)
    {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName(name);
        object->anim = new SceneObjectAnim;
        object->anim->owner = object;
        object->anim->frameCount = frames;
        SpecialSystem_CreateSpecial(&specials, object, 3);
    }
    SpecialSystem specials;
    GameAnimSys animSys;
    SpecialHooks saved;
};

TEST_F(AnimSetLevelFile, ALevelFileWithASetReadsBackIntoTheSameSet)
{
    Named("gate", 50);
    Named("chain", 12);
    auto* holder = static_cast<SetHolder*>(GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, 0), &world, nullptr, 0, 0));
    std::strcpy(holder->name, "winch");
    GameAnimObj_CreateByName(&holder->set, "gate", 2.0f, 40.0f, 1, 0);
    // The start lies after the end, and both frames have to come back unchanged: 12 is within the
    // chain's 12 frames, so nothing is clamped.
    GameAnimObj_CreateByName(&holder->set, "chain", 12.0f, 1.0f, 1, 1);
    // Includes bit 0x2, which a version 2 record would lose; version 3 has to keep it.
    holder->set.objects->flags |= 0x0006u;
    holder->set.objects->userData[0] = 3;
    holder->set.objects->next->userData[0] = 5;

    std::vector<uint8_t> file(1 << 14);
    BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
    BufferedDataFile_SetMemoryPointer(file.data(), static_cast<uint32_t>(file.size()));
    ASSERT_EQ(BufferedDataFile_Open("level", 1), 1);
    ASSERT_TRUE(SaveGizmoSysOpen(sys, &world));
    BufferedDataFile_Close();

    // The whole buffer is loaded, with the zeros after the written part, so the loader has to find
    // the end of the data from the contents.
    ASSERT_TRUE(LoadGizBytes(std::string(reinterpret_cast<char*>(file.data()), file.size())));
    GizmoManager* manager = GizmoSys_GetManager(sys, 0);
    SetHolder* loaded = nullptr;
    // The load adds its gizmo to the manager that still holds the original, so the original is
    // passed over to find the new one.
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (g != holder)
            loaded = static_cast<SetHolder*>(g);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->name, "winch");
    ASSERT_EQ(loaded->set.objectCount, 2);
    const GameAnimObj* a = loaded->set.objects;
    const GameAnimObj* b = a->next;
    // Names resolve to the same specials as before, so the pointers can be compared directly.
    EXPECT_EQ(a->special, holder->set.objects->special);
    EXPECT_EQ(b->special, holder->set.objects->next->special);
    EXPECT_EQ(a->startFrame, 2.0f);
    EXPECT_EQ(a->endFrame, 40.0f);
    EXPECT_EQ(b->startFrame, 12.0f);
    EXPECT_EQ(b->endFrame, 1.0f);
    EXPECT_EQ(a->flags & 0xFFFFu, 0x0006u);
    EXPECT_EQ(a->userData[0], 3);
    EXPECT_EQ(b->userData[0], 5);
    EXPECT_EQ(loaded->set.maxFrames, holder->set.maxFrames);
    EXPECT_EQ(loaded->set.animatedCount, 2);
}

TEST_F(AnimSetLevelFile, AMalformedSubRecordFailsItsGizmoWithAClearError)
{
    Named("gate", 50);
    // One "SetHolder" section whose gizmo record carries a sub-record of version 9.
    Giz body;
    // The last two bytes are the sub-record's header: version 9, above the accepted 3, and a count
    // of 0. The refusal therefore comes from the version alone, before any entry is read.
    body.i32(0).i32(1).u8(9).u8(0);
    Giz file;
    file.i32(11).section("SetHolder", body).i32(0).u8(0);
    LoadGizBytes(file.bytes);
    // Stops the test on null, as the next check builds a string from the text.
    ASSERT_NE(sys->errorText, nullptr);
    EXPECT_NE(std::string(sys->errorText).find("Animation set of an unknown version"), std::string::npos)
        << sys->errorText;
}

} // namespace
