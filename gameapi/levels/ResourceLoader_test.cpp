// The resource loader: lookups by folded path, contexts and their parents,
// sub-pak matching, reference counts, waiters and the synchronous types.
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/levels/ResourceLoader.h"

#include "gameapi/levels/ResourceLoaderInit.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <gtest/gtest.h>

#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexread.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// Textures are made by recording operations; the file requests, the queue
// and the files are real.
struct TextureRecorder {
    // A deque keeps earlier elements in place when it grows, so the pointers stored in handles and
    // returned to callers stay valid.
    std::deque<RyTexture> textures;
    // One scratch buffer serves every level lock and palette request; what is written to it is
    // never checked.
    std::vector<uint8_t> level = std::vector<uint8_t>(4096);
    RyTexture* handles[128] = {};
    int creates = 0;
};
TextureRecorder* gTextures = nullptr;

RyTexture* CreateTexture(uint32_t format, uint32_t w, uint32_t h, uint32_t levels, uint32_t flags, uint32_t)
{
    ++gTextures->creates;
    RyTexture& t = gTextures->textures.emplace_back();
    t = RyTexture{};
    // The id is the size after the insertion: the first texture gets id 1 and sits in handles[0].
    t.id = int32_t(gTextures->textures.size());
    t.format = format;
    t.width = uint16_t(w);
    t.height = uint16_t(h);
    // A request for 0 levels is recorded as one level.
    t.levels = uint8_t(levels ? levels : 1);
    t.flags = flags;
    t.created = 1;
    gTextures->handles[t.id - 1] = &t; // handles count from 1
    return &t;
}
void* LockLevel(RyTexture*, uint32_t, uint32_t) { return gTextures->level.data(); }
void UnlockLevels(RyTexture*) {}
void* Palette(RyTexture*) { return gTextures->level.data(); }
void Post(RyTexture*) {}
const RyTexReadOps kTextureOps = {CreateTexture, LockLevel, UnlockLevels, Palette, Post};

// Writes v at offset at with the lowest byte first: Put(s, 80, 0x40) sets byte 80 to 0x40 and
// bytes 81 to 83 to zero. The string must already reach at + 4 bytes.
void Put(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char(v >> (8 * i));
}

// A 4 x 4 direct-colour texture file of one level.
std::string TextureFile()
{
    std::string s(128, '\0');
    std::memcpy(s.data(), "DDS ", 4);
    Put(s, 12, 4);
    Put(s, 16, 4);
    Put(s, 28, 1);
    Put(s, 80, 0x40);
    return s + std::string(64, 'x');
}

// A handle points at the loader's entry, not at the resource itself, so tests go through Entry for
// counts and through Res for the object.
ResourceSlot* Entry(const ResourceRef& ref) { return static_cast<ResourceSlot*>(ref.resource); }
// Gives null for a null handle and for an entry without a resource. The cast is unchecked, so T
// must be the class that the request's type creates.
template <typename T>
T* Res(const ResourceRef& ref)
{
    return Entry(ref) ? static_cast<T*>(Entry(ref)->resource) : nullptr;
}

// Gives each test a fresh loader with six slots, a recording texture system and a file root. The
// texture system found at the start is saved and put back at the end.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RyThreadInitMain();
        gTextures = &textures;
        savedSystem = ryTexSystem;
        // The texture system looks handles up in the recorder's own table, so its capacity must
        // equal the 128 entries there.
        ryTexSystem.handles = textures.handles;
        ryTexSystem.capacity = 128;
        RyTexReadSetOps(&kTextureOps);
        // The loader receives the addresses of cursor and end, not their values, so both members
        // have to outlive it.
        loader = ResLoader_Create(reinterpret_cast<intptr_t>(&cursor), reinterpret_cast<intptr_t>(&end), 6);
        ASSERT_NE(loader, nullptr);
        global = loader->current;
    }
    void TearDown() override
    {
        // Requests still queued are served here, while the loader and the recorder they may use
        // still exist; only then are those taken down.
        RyPakStreamReset();
        ResLoader_Destroy();
        RyTexReadSetOps(nullptr);
        ryTexSystem = savedSystem;
        gTextures = nullptr;
    }
    // Loads everything requested so far.
    void Serve() { RyPakStreamReset(); }

    ry::test::FileLayerRoot root;
    TextureRecorder textures;
    RyTexSystem savedSystem{};
    std::vector<uint8_t> arena = std::vector<uint8_t>(64 * 1024);
    uint8_t* cursor = arena.data();
    uint8_t* end = arena.data() + arena.size();
    ResourceLoader* loader = nullptr;
    ResContext* global = nullptr;
};

TEST_F(LoaderTest, EachDestroyedLoaderGivesItsCountLockBack)
{
    ResLoader_Destroy();
    // Runs more rounds than there are critical sections, so a loader that kept its section after
    // being destroyed would use them up before the loop ends.
    for (int i = 0; i < RY_CRITICAL_SECTION_COUNT + 4; ++i) {
        ResourceLoader* again = ResLoader_Create(reinterpret_cast<intptr_t>(&cursor), reinterpret_cast<intptr_t>(&end), 6);
        ASSERT_NE(again, nullptr);
        ASSERT_GT(again->lock, 1) << "loader " << i;
        ResLoader_Destroy();
    }
    const int fresh = RyCriticalSectionCreate();
    EXPECT_NE(fresh, 1);
    RyCriticalSectionDestroy(fresh);
    // The fixture's loader was destroyed at the top, so the member is pointed at a live one again.
    loader = ResLoader_Create(reinterpret_cast<intptr_t>(&cursor), reinterpret_cast<intptr_t>(&end), 6);
    ASSERT_NE(loader, nullptr);
}

TEST_F(LoaderTest, FoldedPathsShareOneEntry)
{
    TextureResourceInfo a("Data/Tex/Rock.DDS");
    TextureResourceInfo b("data\\tex\\rock.dds");
    // Folding lowers the case and turns slashes into backslashes, which is why both spellings give
    // the same name and hash.
    EXPECT_STREQ(a.name, "data\\tex\\rock.dds");
    EXPECT_EQ(a.nameHash, b.nameHash);
    ResourceRef first, second;
    ResourceLoader_Request(&first, loader, &a, nullptr, 0);
    ResourceLoader_Request(&second, loader, &b, nullptr, 0);
    ASSERT_NE(first.resource, nullptr);
    EXPECT_EQ(first.resource, second.resource);
    EXPECT_EQ(Entry(first)->referenceCount, 2);
    EXPECT_EQ(global->lists[RES_TEXTURE].count, 1);
    // The file can be written after the requests because they stay queued until Serve. The name on
    // disk differs from the requested one: rock.dds is read from rock_RUV.tex.
    root.Write("data\\tex\\rock_RUV.tex", TextureFile());
    Serve();
    EXPECT_EQ(textures.creates, 1); // one load
    auto* texture = Res<TextureResource>(first);
    EXPECT_EQ(texture->state, 3);
    ASSERT_NE(texture->texture, nullptr);
    EXPECT_EQ(texture->texture->width, 4);
    second.Release();
    first.Release();
}

TEST_F(LoaderTest, ParentsAndSubPaks)
{
    ResContext* child = ResContext_Create(loader, "Level", global, 0, 0);
    TextureResourceInfo info("a\\t.dds", "paks\\one.pak", 0);
    // The relative name is the part below the pak's own directory. "a\\t.dds" lies outside
    // "paks\\", so it is empty; "paks\\t.dds" lies inside and leaves "t.dds".
    EXPECT_STREQ(info.relativeName, "");
    TextureResourceInfo inPak("paks\\t.dds", "paks\\one.pak", 0);
    EXPECT_STREQ(inPak.relativeName, "t.dds");

    ResourceRef inGlobal, found, own;
    ResourceLoader_Request(&inGlobal, loader, &info, global, 0);
    // With searchParents set, the request made in the child finds the entry held by its parent;
    // the same request without it, below, makes a separate entry in the child.
    ResourceLoader_Request(&found, loader, &info, child, 1);
    EXPECT_EQ(found.resource, inGlobal.resource);
    ResourceLoader_Request(&own, loader, &info, child, 0);
    EXPECT_NE(own.resource, inGlobal.resource);
    EXPECT_EQ(child->lists[RES_TEXTURE].count, 1);

    // Both name a pak other than the one first requested. With 0 as the last argument the path
    // alone is enough to match; with 1 the pak must match too, so a new entry is made.
    TextureResourceInfo loose("a\\t.dds", "paks\\two.pak", 0);
    TextureResourceInfo strict("a\\t.dds", "paks\\two.pak", 1);
    ResourceRef any, exact;
    ResourceLoader_Request(&any, loader, &loose, global, 0);
    EXPECT_EQ(any.resource, inGlobal.resource);
    ResourceLoader_Request(&exact, loader, &strict, global, 0);
    EXPECT_NE(exact.resource, inGlobal.resource);
    EXPECT_STREQ(Res<Resource>(exact)->GetName(), "paks\\two.pak");

    // The child context still lists the entry behind own, so the handles are released before the
    // context is freed.
    for (ResourceRef* r : {&inGlobal, &found, &own, &any, &exact})
        r->Release();
    ResourceLoader_FreeContext(loader, &child);
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(global->childCount, 0);
}

TEST_F(LoaderTest, LastReleaseUnloadsAndRestoresTheCounts)
{
    // Counts are compared with these starting values. A request adds one to pending, the finished
    // load moves that one to loaded, and the last release takes it away again.
    const int32_t pending = loader->pendingCount;
    const int32_t loaded = loader->loadedCount;
    const int32_t freeSlots = loader->freeSlots.count;
    TextureResourceInfo info("tex\\a.dds");
    ResourceRef handle, copy;
    ResourceLoader_Request(&handle, loader, &info, nullptr, 0);
    EXPECT_EQ(loader->pendingCount, pending + 1);
    root.Write("tex\\a_RUV.tex", TextureFile());
    Serve();
    auto* texture = Res<TextureResource>(handle);
    EXPECT_EQ(texture->state, 3);
    ASSERT_NE(texture->texture, nullptr);
    // Kept as a number because the texture object is gone by the time the handle is looked up
    // again.
    const int32_t handleNumber = texture->texture->id;
    EXPECT_EQ(RyTexFromHandle(handleNumber), texture->texture);
    EXPECT_EQ(texture->request, nullptr); // deleted once done
    EXPECT_EQ(loader->loadedCount, loaded + 1);
    EXPECT_EQ(loader->pendingCount, pending);

    copy.Assign(&handle);
    EXPECT_EQ(Entry(handle)->referenceCount, 2);
    handle.Release();
    EXPECT_EQ(handle.resource, nullptr);
    handle.Release(); // a stale second release drops nothing
    EXPECT_EQ(Entry(copy)->referenceCount, 1);
    // The release clears the handle, so the entry is remembered here. It can still be read
    // afterwards, since entries live in the loader's slot array and are reused rather than freed
    // one by one.
    ResourceSlot* entry = Entry(copy);
    ResourceRef_ReleaseAndClearEntry(&copy);
    EXPECT_EQ(copy.resource, nullptr);
    EXPECT_EQ(RyTexFromHandle(handleNumber), nullptr); // the texture was destroyed
    EXPECT_EQ(entry->resourceId, -1);
    EXPECT_EQ(entry->resource, nullptr);
    EXPECT_EQ(loader->freeSlots.count, freeSlots);
    EXPECT_EQ(loader->pendingCount, pending);
    EXPECT_EQ(loader->loadedCount, loaded);
    EXPECT_EQ(global->lists[RES_TEXTURE].count, 0);
}

TEST_F(LoaderTest, AReleaseBeforeTheLoadEndedRestoresTheCounts)
{
    const int32_t pending = loader->pendingCount;
    const int32_t loaded = loader->loadedCount;
    TextureResourceInfo info("tex\\b.dds");
    ResourceRef handle;
    ResourceLoader_Request(&handle, loader, &info, nullptr, 0);
    EXPECT_EQ(loader->pendingCount, pending + 1);
    handle.Release(); // its file request was never served
    // A resource that never loaded leaves the pending count directly and must not touch the loaded
    // count. Serving the queue later must not change either count a second time.
    EXPECT_EQ(loader->pendingCount, pending);
    EXPECT_EQ(loader->loadedCount, loaded);
    Serve();
    EXPECT_EQ(textures.creates, 0);
    EXPECT_EQ(loader->pendingCount, pending);
    EXPECT_EQ(loader->loadedCount, loaded);
}

// A resource that loads nothing and matches no request; it only records, in order, which resources
// reported to it.
class Waiter : public Resource {
public:
    Waiter() : Resource(nullptr, 99) {}
    bool MatchesHash(const ResourceInfo*) const override { return false; }
    bool MatchesName(const ResourceInfo*) const override { return false; }
    void Load() override {}
    void Unload() override {}
    void DependencyLoaded(Resource* r) override { heard.push_back(r); }
    std::vector<Resource*> heard;
};

TEST_F(LoaderTest, SetLoadedTellsEveryWaiterOnce)
{
    Waiter a, b, loading;
    loading.AddWaiter(&a);
    loading.AddWaiter(&b);
    // The same waiter is added twice on purpose: notices go out per registration, so a hears two
    // and b one.
    loading.AddWaiter(&a);
    loading.SetLoaded();
    EXPECT_EQ(a.heard, (std::vector<Resource*>{&loading, &loading}));
    EXPECT_EQ(b.heard, (std::vector<Resource*>{&loading}));
    EXPECT_EQ(loading.waiterCount, 0);
    EXPECT_EQ(loading.firstWaiter, nullptr);
    // The first call emptied the waiter list, so a repeated one reaches nobody.
    loading.SetLoaded();
    EXPECT_EQ(b.heard.size(), 1u);
}

TEST_F(LoaderTest, SynchronousTypesAndBuiltInScenes)
{
    // The builder's default scene makes no file request.
    SceneResourceInfo builder("Levels/Builder/BuilderDefault/BuilderDefault.gsc");
    ResourceRef scene;
    ResourceLoader_Request(&scene, loader, &builder, nullptr, 0);
    // The scene is complete as soon as the request returns, with nothing queued and no call to
    // Serve.
    EXPECT_EQ(RyRequestQueue.count, 0u);
    EXPECT_EQ(Res<SceneResource>(scene)->state, 3);
    scene.Release();

    // Level-editor data is never shared: two requests, two resources, each
    // loaded into the scene table (the second reuses the slot named after the
    // file); the releases empty the slot.
    const uint32_t params[4] = {5, 0, 0, 0};
    LEDResourceInfo led("levels\\one\\one.led", params);
    ResourceRef x, y;
    // Even with parents searched, the second request must not match the first one's entry.
    ResourceLoader_Request(&x, loader, &led, nullptr, 1);
    ResourceLoader_Request(&y, loader, &led, nullptr, 1);
    EXPECT_NE(x.resource, y.resource);
    EXPECT_EQ(Res<LEDResource>(x)->state, 3);
    EXPECT_EQ(Res<LEDResource>(y)->state, 3);
    // Both resources report the same scene slot, although they are separate objects.
    const int32_t slot = Res<LEDResource>(y)->sceneSlot;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(Res<LEDResource>(x)->sceneSlot, slot);
    // The slot's name is the file name without directory or extension.
    EXPECT_STREQ(gLevelEditor.slots[slot].name, "one");
    EXPECT_STREQ(gLevelEditor.slots[slot].path, "levels\\one\\one.led");
    EXPECT_NE(gLevelEditor.slots[slot].state, kSceneSlotFree);
    x.Release();
    y.Release();
    EXPECT_EQ(gLevelEditor.slots[slot].state, kSceneSlotFree);

    // Samples by name in the sound system's table (any case); an unknown
    // name gives -1.
    auto sounds = ry::test::SampleTableOf({"Tick", "Tock", "boom"});
    // "Boom" matches "boom", the third sample, hence index 2; "Hiss" is not in the table.
    SFXResourceInfo boom("Boom"), hiss("Hiss");
    ResourceRef s1, s2;
    ResourceLoader_RequestNow(&s1, loader, &boom, nullptr);
    ResourceLoader_RequestNow(&s2, loader, &hiss, nullptr);
    EXPECT_EQ(Res<SFXResource>(s1)->sampleIndex, 2);
    EXPECT_EQ(Res<SFXResource>(s2)->sampleIndex, -1);

    // A type past the table links an entry without a resource.
    FileResourceInfo odd(12, "x");
    ResourceRef none;
    ResourceLoader_Request(&none, loader, &odd, nullptr, 0);
    ASSERT_NE(none.resource, nullptr);
    EXPECT_EQ(Entry(none)->resource, nullptr);

    // The table is full: a null handle.
    ResourceRef extra[4];
    // Three of the six slots are held by s1, s2 and none, as the earlier handles were released. t0
    // to t2 take the other three, and t3 finds no free slot.
    for (int i = 0; i < 4; ++i) {
        TextureResourceInfo t(("t" + std::to_string(i)).c_str());
        ResourceLoader_Request(&extra[i], loader, &t, nullptr, 0);
    }
    EXPECT_EQ(extra[3].resource, nullptr);
    // The last handle is null here, which Release accepts.
    for (ResourceRef& r : extra)
        r.Release();
    s1.Release();
    s2.Release();
    none.Release();
}

} // namespace
