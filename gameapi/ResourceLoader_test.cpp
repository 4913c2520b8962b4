// The resource loader: lookups by folded path, contexts and their parents,
// sub-pak matching, reference counts, waiters and the synchronous types.
#include "gameapi/ResourceLoader.h"

#include "gameapi/ResourceLoaderInit.h"
#include "gameapi/ResourceRef.h"
#include "gameapi/Resources.h"
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// File requests recorded by the test; completed when the test says so.
struct RyFileRequest {
    int32_t kind;
    std::string path;
    std::string subPak;
    int32_t words[2];
    RyFileNotifier* notifier;
    // The result and the size stay empty until Complete fills them in.
    void* result;
    uint32_t size;
};

namespace {
// Requests in order of creation. A deleted one leaves a null entry, so the indices of the others
// do not shift.
std::vector<RyFileRequest*> gRequests;
int gDeleted = 0;
int gSceneReleases = 0;
int gStreamResets = 0;
} // namespace

// Stands in for the engine's file system, so no file is read. The notifier's outstanding count
// goes up here and comes down in Complete; the two must stay paired. Null path strings become
// empty ones, since a std::string cannot be built from null.
RyFileRequest* RyFileRequest_Create(int32_t kind, const RyFileRequestParams* p, RyFileNotifier* notifier)
{
    auto* r = new RyFileRequest{kind, p->path ? p->path : "", p->subPak ? p->subPak : "", {p->words[0], p->words[1]},
                                notifier, nullptr, 0};
    ++notifier->m_outstanding;
    gRequests.push_back(r);
    return r;
}
// Submitting does nothing, which holds a load pending until the test calls Complete.
void RyFileRequestSubmit(RyFileRequest*) {}
void* RyFileRequest_Result(RyFileRequest* r) { return r ? r->result : nullptr; }
uint32_t RyFileRequest_LoadedSize(RyFileRequest* r) { return r ? r->size : 0; }
// The recorded pointer is nulled before the request is freed, so TearDown does not delete it a
// second time.
void RyFileRequest_Delete(RyFileRequest* r)
{
    for (auto& slot : gRequests)
        if (slot == r)
            slot = nullptr;
    delete r;
    ++gDeleted;
}
void RyPakStreamReset() { ++gStreamResets; }
void RyGHGSceneRelease(RYSCENE*) { ++gSceneReleases; }

namespace {

// Plays the part of a finished load. The result and size are stored first, because the callback
// may read them.
void Complete(RyFileRequest* r, void* result, uint32_t size)
{
    r->result = result;
    r->size = size;
    // The notifier is copied out because OnRequestDone may delete the request, after which r must
    // not be touched. The notifier itself has to survive that callback, as its count is read
    // again.
    RyFileNotifier* n = r->notifier;
    --n->m_outstanding;
    n->OnRequestDone(r);
    if (n->m_outstanding == 0)
        n->OnAllDone();
}

// A handle points at the loader's slot, not at the resource, so reaching the resource takes a
// second step through Res.
ResourceSlot* Entry(const ResourceRef& ref) { return static_cast<ResourceSlot*>(ref.resource); }
template <typename T>
T* Res(const ResourceRef& ref)
{
    // Gives null for an empty handle and also for a slot without a resource. The cast is
    // unchecked, so the caller must name the right type.
    return Entry(ref) ? static_cast<T*>(Entry(ref)->resource) : nullptr;
}

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Memory and the main thread are set up before the loader is created.
        RyMemInit();
        RyThreadInitMain();
        gRequests.clear();
        gDeleted = gSceneReleases = gStreamResets = 0;
        // The 3 and 4 come back as the request words of the global context, and 6 is the number of
        // resource slots, which the table-full check at the end relies on.
        loader = ResLoader_Create(3, 4, 6);
        ASSERT_NE(loader, nullptr);
        global = loader->current;
    }
    void TearDown() override
    {
        // Frees the requests that the loader did not delete. Entries already nulled are harmless
        // to delete.
        for (auto* r : gRequests)
            delete r;
        gRequests.clear();
        // The hooks are global, so clearing them keeps one test's lambdas out of the next test.
        LEDResource_SetHooks(nullptr);
        SFXResource_SetSampleFinder(nullptr);
        ResLoader_Destroy();
    }
    ResourceLoader* loader = nullptr;
    ResContext* global = nullptr;
};

// Paths are folded to lower case with backslashes, so two spellings give the same name and hash.
// The second request then adds a reference to the first entry and starts no new load.
TEST_F(LoaderTest, FoldedPathsShareOneEntry)
{
    TextureResourceInfo a("Data/Tex/Rock.DDS");
    TextureResourceInfo b("data\\tex\\rock.dds");
    EXPECT_STREQ(a.name, "data\\tex\\rock.dds");
    EXPECT_EQ(a.nameHash, b.nameHash);
    ResourceRef first, second;
    ResourceLoader_Request(&first, loader, &a, nullptr, 0);
    ResourceLoader_Request(&second, loader, &b, nullptr, 0);
    ASSERT_NE(first.resource, nullptr);
    EXPECT_EQ(first.resource, second.resource);
    EXPECT_EQ(Entry(first)->referenceCount, 2);
    ASSERT_EQ(gRequests.size(), 1u); // one load
    EXPECT_EQ(gRequests[0]->words[0], 3); // the context's request words
    EXPECT_EQ(gRequests[0]->words[1], 4);
    EXPECT_EQ(global->lists[RES_TEXTURE].count, 1);
    second.Release();
    first.Release();
}

TEST_F(LoaderTest, ParentsAndSubPaks)
{
    ResContext* child = ResContext_Create(loader, "Level", global, 0, 0);
    // A relative name exists only for a path under the sub-pak's own directory: "paks\\t.dds"
    // gives "t.dds", while "a\\t.dds" lies outside and gives an empty string.
    TextureResourceInfo info("a\\t.dds", "paks\\one.pak", 0);
    EXPECT_STREQ(info.relativeName, "");
    TextureResourceInfo inPak("paks\\t.dds", "paks\\one.pak", 0);
    EXPECT_STREQ(inPak.relativeName, "t.dds");

    ResourceRef inGlobal, found, own;
    ResourceLoader_Request(&inGlobal, loader, &info, global, 0);
    // The last argument decides whether parent contexts are searched. With 1 the child finds the
    // global entry; with 0 it gets an entry of its own.
    ResourceLoader_Request(&found, loader, &info, child, 1);
    EXPECT_EQ(found.resource, inGlobal.resource);
    ResourceLoader_Request(&own, loader, &info, child, 0);
    EXPECT_NE(own.resource, inGlobal.resource);
    EXPECT_EQ(child->lists[RES_TEXTURE].count, 1);

    // Both name a different sub-pak from the loaded entry. The final 0 accepts a match by path
    // from another sub-pak, while 1 demands the same one and so forces a new entry.
    TextureResourceInfo loose("a\\t.dds", "paks\\two.pak", 0);
    TextureResourceInfo strict("a\\t.dds", "paks\\two.pak", 1);
    ResourceRef any, exact;
    ResourceLoader_Request(&any, loader, &loose, global, 0);
    EXPECT_EQ(any.resource, inGlobal.resource);
    ResourceLoader_Request(&exact, loader, &strict, global, 0);
    EXPECT_NE(exact.resource, inGlobal.resource);
    EXPECT_STREQ(Res<Resource>(exact)->GetName(), "paks\\two.pak");

    // All handles are dropped before the child context goes, since one of them refers to an entry
    // in its lists.
    for (ResourceRef* r : {&inGlobal, &found, &own, &any, &exact})
        r->Release();
    ResourceLoader_FreeContext(loader, &child);
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(global->childCount, 0);
}

TEST_F(LoaderTest, LastReleaseUnloadsAndRestoresTheCounts)
{
    // The counts are compared with these starting values, so the test does not depend on what the
    // loader holds after creation.
    const int32_t pending = loader->pendingCount;
    const int32_t loaded = loader->loadedCount;
    const int32_t freeSlots = loader->freeSlots.count;
    TextureResourceInfo info("tex\\a.dds");
    ResourceRef handle, copy;
    ResourceLoader_Request(&handle, loader, &info, nullptr, 0);
    EXPECT_EQ(loader->pendingCount, pending + 1);
    ASSERT_EQ(gRequests.size(), 1u);
    // Completion counts even with a null result: the texture reaches state 3 and reports 512
    // bytes. The loader deletes the request on the way, so gRequests[0] is null from here on.
    Complete(gRequests[0], nullptr, 512);
    auto* texture = Res<TextureResource>(handle);
    EXPECT_EQ(texture->state, 3);
    EXPECT_EQ(texture->GetLoadedSize(), 512u);
    EXPECT_EQ(loader->loadedCount, loaded + 1);
    EXPECT_EQ(gDeleted, 1);

    copy.Assign(&handle);
    EXPECT_EQ(Entry(handle)->referenceCount, 2);
    handle.Release();
    EXPECT_EQ(handle.resource, nullptr);
    handle.Release(); // a stale second release drops nothing
    EXPECT_EQ(Entry(copy)->referenceCount, 1);
    // The slot address is saved because the release clears the handle. The slot belongs to the
    // loader's table, so it can still be read afterwards.
    ResourceSlot* entry = Entry(copy);
    ResourceRef_ReleaseAndClearEntry(&copy);
    EXPECT_EQ(copy.resource, nullptr);
    EXPECT_EQ(entry->resourceId, -1);
    EXPECT_EQ(entry->resource, nullptr);
    EXPECT_EQ(loader->freeSlots.count, freeSlots);
    EXPECT_EQ(loader->pendingCount, pending);
    EXPECT_EQ(loader->loadedCount, loaded);
    EXPECT_EQ(global->lists[RES_TEXTURE].count, 0);
}

// A bare resource that records who reported to it. It matches no lookup, and its load and unload
// do nothing.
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
    // Adding the same waiter twice is kept as two entries, so a hears twice and b once.
    loading.AddWaiter(&a);
    loading.SetLoaded();
    EXPECT_EQ(a.heard, (std::vector<Resource*>{&loading, &loading}));
    EXPECT_EQ(b.heard, (std::vector<Resource*>{&loading}));
    EXPECT_EQ(loading.waiterCount, 0);
    EXPECT_EQ(loading.firstWaiter, nullptr);
    // The first call emptied the waiter list, so a second one must notify nobody.
    loading.SetLoaded();
    EXPECT_EQ(b.heard.size(), 1u);
}

TEST_F(LoaderTest, SynchronousTypesAndBuiltInScenes)
{
    // The builder's default scene makes no file request.
    SceneResourceInfo builder("Levels/Builder/BuilderDefault/BuilderDefault.gsc");
    ResourceRef scene;
    ResourceLoader_Request(&scene, loader, &builder, nullptr, 0);
    // The scene is ready as soon as it is requested, and releasing it must not release an engine
    // scene.
    EXPECT_TRUE(gRequests.empty());
    EXPECT_EQ(Res<SceneResource>(scene)->state, 3);
    scene.Release();
    EXPECT_EQ(gSceneReleases, 0);

    // Level-editor data is never shared: two requests, two loads.
    static int loads = 0;
    static int unloads = 0;
    // The counters are static for the capture-free lambdas, so they are reset in case the test
    // runs more than once.
    loads = unloads = 0;
    // The slot number shows which load made it: the first gives 10 + 0 + 5 = 15 and the second 10
    // + 1 + 5 = 16.
    LEDResourceHooks hooks{[](const char*, const uint32_t p[4]) { return static_cast<int32_t>(10 + loads++ + p[0]); },
                           [](int32_t) { ++unloads; }};
    LEDResource_SetHooks(&hooks);
    const uint32_t params[4] = {5, 0, 0, 0};
    LEDResourceInfo led("levels\\one\\one.led", params);
    ResourceRef x, y;
    ResourceLoader_Request(&x, loader, &led, nullptr, 1);
    ResourceLoader_Request(&y, loader, &led, nullptr, 1);
    EXPECT_NE(x.resource, y.resource);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(Res<LEDResource>(y)->sceneSlot, 16);
    x.Release();
    y.Release();
    EXPECT_EQ(unloads, 2);

    // Samples by name; an unknown name gives -1.
    SFXResource_SetSampleFinder([](const char* name) { return std::string(name) == "Boom" ? 7 : -1; });
    SFXResourceInfo boom("Boom"), hiss("Hiss");
    ResourceRef s1, s2;
    ResourceLoader_RequestNow(&s1, loader, &boom, nullptr);
    ResourceLoader_RequestNow(&s2, loader, &hiss, nullptr);
    EXPECT_EQ(Res<SFXResource>(s1)->sampleIndex, 7);
    // A name that is not found still yields a resource, so callers have to check the index.
    EXPECT_EQ(Res<SFXResource>(s2)->sampleIndex, -1);

    // A type past the table links an entry without a resource.
    FileResourceInfo odd(12, "x");
    ResourceRef none;
    ResourceLoader_Request(&none, loader, &odd, nullptr, 0);
    ASSERT_NE(none.resource, nullptr);
    EXPECT_EQ(Entry(none)->resource, nullptr);

    // The table is full: a null handle.
    ResourceRef extra[4];
    // Three of the six slots are held by s1, s2 and none, since the earlier handles were released.
    // The first three textures take the rest, and the fourth request finds no slot.
    for (int i = 0; i < 4; ++i) {
        TextureResourceInfo t(("t" + std::to_string(i)).c_str());
        ResourceLoader_Request(&extra[i], loader, &t, nullptr, 0);
    }
    EXPECT_EQ(extra[3].resource, nullptr);
    // The null handle is released along with the others, which has no effect.
    for (ResourceRef& r : extra)
        r.Release();
    s1.Release();
    s2.Release();
    none.Release();
}

} // namespace
