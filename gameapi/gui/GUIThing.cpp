/*
 * Runs the game's GUI: reads GUI files into page collections, steps them once a frame and draws
 * them from a fixed set of root slots. A load parses into a node tree, moves the wanted objects
 * out, deletes the rest and then resolves instances by name against the library and the registered
 * collections. Update and Render lead to UpdateFrame and RenderFrame, while a post-draw hook draws
 * the overlay roots at the frame's end. Loading, stepping, drawing and deletion share one
 * recursive lock. Removed collections and unused assets can wait out a countdown in the deferred
 * list, which UpdateFrame works through.
 */
#include "gameapi/gui/GUIThing.h"

#include "gameapi/gui/GUIFmv.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryviewstack.h"

#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkSystemMenus.h"
#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIKeyframes.h"
#include "gameapi/gui/GUIPanel.h"
#include "gameapi/gui/GUIParticle.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "platform/foundation/system/Pending.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Set by the constructor, so the newest object wins; the destructor clears it only if it still
// points at the object going away.
GameGUIThing* gInstance = nullptr;

// The first node under the root, breadth first through a ring of 256, whose
// name or object type is the name.
ParseNode* FindNode(ParseNode* root, const char* name)
{
    constexpr uint32_t kRing = 256;
    ParseNode* ring[kRing];
    // Both counters run on without wrapping and only the index is reduced, so tail - head is the
    // number waiting. With head 100 and tail 300, 200 nodes wait and the next goes into slot 300 %
    // 256 = 44.
    uint32_t head = 0, tail = 0;
    ring[tail++] = root;
    // Names are interned, so the comparisons below are between record pointers, not text.
    const GUITypeRecord* wanted = GUITypeTable_Intern(name);
    while (head != tail) {
        ParseNode* node = ring[head++ % kRing];
        if (node != root && (node->name == wanted || (node->object && node->object->type == wanted)))
            return node;
        for (ParseNode* child = node->children.First(); child; child = CSListHeader<ParseNode>::Next(child)) {
            // Writing on would overwrite nodes not yet looked at. With the ring full, the rest of
            // this node's children, and what lies below them, go unsearched.
            if (tail - head >= kRing)
                break;
            ring[tail++ % kRing] = child;
        }
    }
    return nullptr;
}

// Once a match is held the walk descends no further but still looks at the
// siblings along its way, and a match there replaces it.
class FindDrawObjectVisitor final : public IVisitor {
public:
    explicit FindDrawObjectVisitor(const char* wanted) : name(wanted) {}
    void Visit(GUIDrawObject* object) override
    {
        if (GUIName_Equals(object->Name(), name))
            result = object;
    }
    bool Continue() override { return !result; }

    // Borrowed, not copied: the caller's string has to outlive the walk.
    const char* name;
    GUIDrawObject* result = nullptr;
};

// The cast is unchecked, so a collection's page list may hold nothing but draw objects.
void VisitPages(PageCollection* collection, IVisitor* visitor)
{
    for (ISerialise* page = collection->pages.First(); page; page = ISerialiseList::Next(page))
        GUI_VisitTree(static_cast<GUIDrawObject*>(page), visitor);
}

// Points each instance in the tree at the object bearing its name. A name that is not found leaves
// a null target, which also wipes out a pointer to an object deleted since the last pass.
void FixUpTree(GameGUIThing* gui, GUIDrawObject* object)
{
    for (ISerialise* member = object->instances.First(); member; member = ISerialiseList::Next(member)) {
        // The list is typed as plain ISerialise, so members of other kinds are passed over.
        auto* instance = dynamic_cast<GUIInstance*>(member);
        if (!instance)
            continue;
        GUIDrawObject* target = gui->FindDrawObject(instance->Name());
        instance->target = target;
        if (target && target->IsVisible())
            GUIKeyframes_UpdateTree(target);
    }
    for (ISerialise* child = object->children.First(); child; child = ISerialiseList::Next(child))
        FixUpTree(gui, static_cast<GUIDrawObject*>(child));
}

void FixUpCollection(GameGUIThing* gui, PageCollection* collection)
{
    for (ISerialise* page = collection->pages.First(); page; page = ISerialiseList::Next(page))
        FixUpTree(gui, static_cast<GUIDrawObject*>(page));
}

// Moves every page of `from` to the end of `to`.
void MovePages(PageCollection* from, PageCollection* to)
{
    // Unlinking takes away the first page, so First() yields the next one and the loop ends when
    // `from` is empty. Order is kept, because each page goes to the end of `to`.
    while (ISerialise* page = from->pages.First()) {
        from->pages.Unlink(page);
        to->pages.Adopt(page);
    }
}

} // namespace

// Recursive because holders call one another: LoadGUIFile calls LoadLibrary, and RemoveUser calls
// DeferDelete, each locking again. It is allocated once and not destroyed, so it stays usable
// while static objects are torn down at exit.
std::recursive_mutex& GUI_MemoryLock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

// Memory from the aligned form must be given back with the same alignment, so this and operator
// delete have to change together.
void* GameGUIThing::operator new(size_t size)
{
    return ::operator new(size, std::align_val_t(16));
}

void GameGUIThing::operator delete(void* pointer)
{
    ::operator delete(pointer, std::align_val_t(16));
}

GameGUIThing::GameGUIThing()
{
    thingFlags |= 6;
    thingFlags |= 1;
    parser.root.name = GUITypeTable_Intern("gui");
    parser.minimumVersion = 11.0f;
    GUIString_Assign(&library.name, "Library", 7);
    // Read into from files, never claimed by them.
    defaultLight.parent = GUIParser_SharedOwner();
    projectProperties.parent = GUIParser_SharedOwner();
    gInstance = this;
    RyPostDrawHook = GUI_OverlayHook;
    GUICameraState& cameras = GUI_Cameras();
    // The view is shared state outside this object and is taken only if there is none yet. The
    // pool may have nothing to give, which is why users of the view test it for null.
    if (!cameras.view && (cameras.view = RyCameraPoolTake(&ryCameraPool))) {
        std::memcpy(cameras.view->world, RyMtxIdentity, sizeof cameras.view->world);
        cameras.view->world[14] = -0.5f;
        cameras.view->fov = 0.75f;
        cameras.view->orthoWidth = 0.0f;
        cameras.view->aspect = 0.0f;
        cameras.view->nearDist = 0.15f;
        cameras.view->farDist = 10000.0f;
    }
    for (int32_t i = 0; i < 2; ++i)
        GUIFmvPlayer_Get(i)->bufferSize = kGUIFmvBufferSize;
    GUI_CreateQuadMaterials();
    GUIString_Assign(&systemPage.name, "SystemPage", 10);
    GUIString_Assign(&fadePage.name, "FadePage", 8);
    // The slots point at members of this object, so the destructor has to empty them again.
    PlayEngine::roots[PlayEngine::kSystemRoot] = &systemPage;
    PlayEngine::roots[PlayEngine::kFadeRoot] = &fadePage;
    BindPageFunctions();
}

void GameGUIThing::BindPageFunctions()
{
    systemPage.eventFunction.function = PlayEngine::systemPageFunction;
    fadePage.eventFunction.function = PlayEngine::fadePageFunction;
}

GameGUIThing::~GameGUIThing()
{
    std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
    // The list holds bare pointers, so it is emptied before the deletions below.
    particles.clear();
    deferredDeletes.DeleteAll();
    library.pages.DeleteAll();
    std::vector<PageCollection*> collections;
    // Swapped out first, so PlayEngine::collections is already empty while the collections are
    // being deleted and no lookup can reach one half destroyed.
    collections.swap(PlayEngine::collections);
    for (PageCollection* collection : collections)
        delete collection;
    for (int32_t i = 0; i < 2; ++i)
        GUIFmvPlayer_Release(GUIFmvPlayer_Get(i));
    if (gInstance == this)
        gInstance = nullptr;
    // Each slot is cleared only if it still holds one of this object's pages; a root put there by
    // someone else is left alone. The hook below is treated the same way.
    for (int32_t root : {PlayEngine::kSystemRoot, PlayEngine::kFadeRoot})
        if (PlayEngine::roots[root] == &systemPage || PlayEngine::roots[root] == &fadePage)
            PlayEngine::roots[root] = nullptr;
    if (RyPostDrawHook == GUI_OverlayHook)
        RyPostDrawHook = nullptr;
    GUI_ReleaseQuadMaterials();
    GUICameraState& cameras = GUI_Cameras();
    if (cameras.view) {
        RyCameraPoolGive(&ryCameraPool, cameras.view);
        // Null lets the next GUI object take a fresh view from the pool.
        cameras.view = nullptr;
    }
}

GameGUIThing* GameGUIThing::Instance()
{
    return gInstance;
}

GUIProjectProperties::GUIProjectProperties() : ISerialise("ProjectProperties")
{
    // The default gives LoadLibrary a path to try even before any project properties have been
    // read.
    GUIFixedString_Assign(&libraryFile, "Library.gil");
}

namespace {

// The serialiser works on a byte, so each value goes through one and is written back, whether or
// not the serialiser changed it. Values end up as 0 or 1: a stored 5 goes in as 1 and comes back
// as 1 if untouched.
void RegisterSwitches(ISerialiser* s, SettingEntry* entries)
{
    for (SettingEntry* entry = entries; entry; entry = entry->next) {
        uint8_t on = entry->value != 0;
        s->Bool(entry->key, &on);
        entry->value = on;
    }
}

} // namespace

void GUIProjectProperties::RegisterProperties(ISerialiser* s)
{
    s->BeginGroup("Language", 0);
    RegisterSwitches(s, languages.entries);
    s->BeginGroup("Platform", 0);
    RegisterSwitches(s, platforms.entries);
    s->BeginGroup("Particles", 0);
    s->FileName("ParticleTexture", &particleTexture);
    s->FileName("ParticleTypeFile", &particleTypeFile);
    s->FileName("TranslationCSVFile", &translationCSVFile);
    // A copy of the old name, since FileName may overwrite libraryFile; the library is reloaded
    // only when the name really changed.
    GUIFixedStringN<256> before;
    GUIFixedString_Assign(&before, libraryFile.Text());
    s->FileName("LibraryFile", &libraryFile);
    if (s->mode != 1 || GUIName_Equals(before.Text(), libraryFile.Text()))
        return;
    // The GUI's own parser cannot load the library while it is reading this block.
    GameGUIThing* gui = GameGUIThing::Instance();
    // Only the live GUI's own block triggers a load; any other properties object just takes the
    // new name.
    if (gui && &gui->projectProperties == this && s != &gui->parser)
        gui->LoadLibrary();
}

// Parents come before children. Continue() is asked only after a visit, so it stops the descent
// but not the loop over siblings: if the first of three children matches, its own children are
// skipped, yet the other two are still visited.
void GUI_VisitTree(GUIDrawObject* object, IVisitor* visitor)
{
    visitor->Visit(object);
    if (!visitor->Continue())
        return;
    for (ISerialise* child = object->children.First(); child; child = ISerialiseList::Next(child))
        GUI_VisitTree(static_cast<GUIDrawObject*>(child), visitor);
}

// Takes no lock itself. The object belongs to its collection, so a caller that must keep it from
// being deleted holds GUI_MemoryLock over both the search and the use, as GUI_OptionsMenuExit
// does.
GUIDrawObject* GUI_FindDrawObject(const char* name)
{
    return gInstance ? gInstance->FindDrawObject(name) : nullptr;
}

// With intoNewCollection the pages of all collections in the file are gathered into one that the
// caller receives and that is not registered with the play engine. Otherwise each collection is
// registered and the last one is returned. A file newer than kGUIMaxFileVersion gives null in both
// cases.
PageCollection* GameGUIThing::LoadGUIFile(const char* path, bool intoNewCollection, bool reloadLibrary)
{
    PageCollection* result = intoNewCollection ? new PageCollection : nullptr;
    // With a missing file the caller still gets an empty collection if it asked for a new one, and
    // null otherwise.
    if (!path || !RyFilePathExists(path))
        return result;
    // The global borrows the caller's string for the length of the parse only, and the earlier
    // value is put back straight after.
    const char* savedProject = gGUIProjectPath;
    gGUIProjectPath = path;
    // The assets this file names, loaded in one batch once it is read.
    {
        std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
        GUI_PendingAssets().clear();
    }
    // Parsed without holding the GUI lock here, so frames can go on while the file is read.
    const int32_t loaded = parser.Load(path);
    gGUIProjectPath = savedProject;
    std::vector<PageCollection*> taken;
    bool tooNew = loaded == 1 && parser.fileVersion > kGUIMaxFileVersion;
    if (loaded == 1 && !tooNew)
        if (ParseNode* node = FindNode(&parser.root, "PageCollections"))
            for (ParseNode* child = node->children.First(); child; child = CSListHeader<ParseNode>::Next(child))
                if (auto* collection = dynamic_cast<PageCollection*>(child->object); collection && !collection->parent)
                    taken.push_back(collection);
    // Read apart; linked in and fixed up under the lock the frames hold.
    std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
    {
        for (PageCollection* collection : taken) {
            if (intoNewCollection) {
                // The emptied collection keeps its null parent, so the parser's clean-up below
                // deletes it.
                MovePages(collection, result);
            } else {
                collection->parent = &library; // claimed: the parser's clean-up leaves it
                PlayEngine::collections.push_back(collection);
                result = collection;
            }
            PlayEngine::ResetPageCollection(result);
        }
    }
    parser.DeleteUnclaimedObjects();
    // The library served as parent only to get the collections past the clean-up; they are not in
    // its page list, and PlayEngine::collections is what holds them.
    for (PageCollection* collection : taken)
        if (!intoNewCollection)
            collection->parent = nullptr;
    // The tree must be empty before LoadLibrary below, which fills the same parser. `taken` holds
    // its own pointers, so it does not need the nodes.
    ParseNode_FreeList(&parser.root.children);
    if (tooNew) {
        // Nothing was taken from a file that is too new, so result is either null or an empty
        // collection.
        delete result;
        return nullptr;
    }
    // LoadLibrary ends with a pass over all registered collections, so they need no second one
    // here. It returns -1 without touching the library when the library file does not exist, and
    // then the pass has to be made here.
    if (!reloadLibrary || LoadLibrary() == -1) {
        if (intoNewCollection && result)
            FixUpCollection(this, result);
        else if (!intoNewCollection)
            FixUpInstances(nullptr);
    }
    LoadPendingAssets();
    return result;
}

// A missing file leaves the present library in place and returns -1. Once the file is found the
// old pages are gone, whatever the parser then returns.
int32_t GameGUIThing::LoadLibrary()
{
    const char* file = projectProperties.libraryFile.Text();
    if (!RyFilePathExists(file))
        return -1;
    // Held from the deletion to the fix-up: in between, instances still point at deleted library
    // pages, and no frame may run then.
    std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
    library.pages.DeleteAll();
    const int32_t loaded = parser.Load(file);
    if (loaded == 1)
        if (ParseNode* node = FindNode(&parser.root, "LibraryPages"))
            for (ParseNode* child = node->children.First(); child; child = CSListHeader<ParseNode>::Next(child))
                if (auto* object = dynamic_cast<GUIDrawObject*>(child->object); object && !object->parent)
                    library.pages.Adopt(object);
    parser.DeleteUnclaimedObjects();
    ParseNode_FreeList(&parser.root.children);
    // Done after a failed read too, so that instances whose library object is gone get a null
    // target, not a stale pointer.
    FixUpInstances(nullptr);
    return loaded;
}

// Null means every registered collection. One that is not in PlayEngine::collections is reached
// only when passed in.
void GameGUIThing::FixUpInstances(PageCollection* collection)
{
    if (collection) {
        FixUpCollection(this, collection);
        return;
    }
    for (PageCollection* each : PlayEngine::collections)
        FixUpCollection(this, each);
}

// Searches the library first, then the collections in order. After a match each later page still
// has its top object compared, though nothing beneath it, so a later page bearing the name wins.
// If "Ok" is a child in the first page and also the name of the second page, the second page is
// returned.
GUIDrawObject* GameGUIThing::FindDrawObject(const char* name)
{
    if (!name)
        return nullptr;
    FindDrawObjectVisitor visitor(name);
    VisitPages(&library, &visitor);
    for (PageCollection* collection : PlayEngine::collections)
        VisitPages(collection, &visitor);
    return visitor.result;
}

// The collection leaves the registered list at once, so lookups no longer find it, and then
// belongs to deferredDeletes. The countdown is in UpdateFrame calls: 3 means deletion in the
// third, 0 or less in the next.
void GameGUIThing::DeferDelete(PageCollection* collection, int32_t countdown)
{
    if (!collection)
        return;
    std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
    auto& list = PlayEngine::collections;
    list.erase(std::remove(list.begin(), list.end(), collection), list.end());
    collection->releaseCountdown = countdown;
    deferredDeletes.Adopt(collection);
}

void GameGUIThing::RemoveUser(PageCollection* collection, int32_t deferred, bool flushAssets)
{
    if (!collection)
        return;
    std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
    // The value is both switch and countdown. flushAssets plays no part here, since UpdateFrame
    // releases unused assets after deleting a collection.
    if (deferred) {
        DeferDelete(collection, deferred);
        return;
    }
    auto& list = PlayEngine::collections;
    list.erase(std::remove(list.begin(), list.end(), collection), list.end());
    delete collection;
    if (flushAssets)
        ReleaseUnusedAssets();
}

void GameGUIThing::ReleaseUnusedAssets()
{
    // What deleted collections alone used goes to the release list.
    auto release = [](GUIAssetList& assets) {
        for (ISerialise* item = assets.assets.First(); item;) {
            // Fetched first, because Delete() moves the asset off this list.
            ISerialise* next = ISerialiseList::Next(item);
            auto* asset = static_cast<GUIAsset*>(item);
            if (asset->useCount == 0) {
                asset->Delete();
                // Counted down by UpdateFrame as 3, 2, 1, 0, so the asset is destroyed in the
                // third update from now.
                asset->releaseCountdown = 3;
            }
            item = next;
        }
    };
    release(GUI_Bitmaps());
    release(GUI_Fonts());
    release(GUI_Scenes());
}

namespace {

// The play engine reads the pad set as one array of records; the framework
// holds a pointer to each port's record, absent ports reading as not connected.
void UpdatePlayEngine(void* const* pads, int32_t padCount, float delta)
{
    constexpr int32_t kPorts = 4;
    if (!pads || padCount <= 0) {
        PlayEngine::Update(nullptr, 0, delta);
        return;
    }
    RyPadRecord set[kPorts] = {};
    // Ports beyond the fourth are dropped: 6 pads give a count of 4, while 2 pads give 2.
    const int32_t count = std::min(padCount, kPorts);
    for (int32_t i = 0; i < count; ++i)
        if (pads[i])
            set[i] = *static_cast<const RyPadRecord*>(pads[i]);
    PlayEngine::Update(set, count, delta);
}

} // namespace

void GameGUIThing::UpdateFrame(float delta, void* const* pads, int32_t padCount)
{
    std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
    // Kept for RenderFrame's delayed deliveries and for an Update that comes without data.
    frameDelta = delta;
    gGUIFrameDelta = delta;
    PlayEngine::frameworkTime += delta;
    // While the counter runs the play engine stands still, but frameworkTime has already moved on
    // and the movie players are still updated. GUI_OverlayDraw lowers the same counter.
    if (skipCounter > 0)
        --skipCounter;
    else
        UpdatePlayEngine(pads, padCount, delta);
    for (int32_t i = 0; i < 2; ++i)
        GUIFmvPlayer_Update(GUIFmvPlayer_Get(i));
    bool collectionDeleted = false;
    for (ISerialise* item = deferredDeletes.First(); item;) {
        ISerialise* next = ISerialiseList::Next(item);
        // Collections and assets wait out their countdowns alike.
        int32_t* countdown = nullptr;
        auto* collection = dynamic_cast<PageCollection*>(item);
        if (collection)
            countdown = &collection->releaseCountdown;
        else if (auto* asset = dynamic_cast<GUIAsset*>(item))
            countdown = &asset->releaseCountdown;
        // A countdown of 1 drops to 0 and the item goes now; one already at 0 or below is not
        // lowered further. An item of neither kind has no countdown and goes at once.
        if (!countdown || *countdown <= 0 || --*countdown == 0) {
            deferredDeletes.Unlink(item);
            delete item;
            // Only a deleted collection can leave assets without a user, so deleting an asset does
            // not ask for another sweep.
            collectionDeleted |= collection != nullptr;
        }
        item = next;
    }
    // After the walk, so the assets released now start their full wait.
    if (collectionDeleted)
        ReleaseUnusedAssets();
}

namespace {

// The camera the frame had is kept to be made current again afterwards.
RYCAMERA gScreenSaved;

// With no view from the pool, the camera already current stays in use.
void SelectView()
{
    if (RYCAMERA* view = GUI_Cameras().view)
        GUICamera_MakeCurrent(view);
}

// Once a pausing state's screen grab is complete the grab stands for the
// screen, and the GUI's slots are not drawn over it.
bool GrabStandsForTheScreen()
{
    // The pause test comes first because it also proves gGameFramework is not null.
    return GUI_FrameworkPaused() && gGameFramework->screenGrab.state > FrameworkScreenGrabThing::kGrabbing;
}

} // namespace

bool GUI_FrameworkPaused()
{
    return gGameFramework && gGameFramework->impose.current && gGameFramework->impose.current->pauseFlag != 0;
}

// Marks the particle as drawn for this frame, which RenderFrame uses up again. The search keeps
// repeated calls from listing it twice.
void GameGUIThing::AddParticle(GUIParticle* particle)
{
    particle->drawn = true;
    if (std::find(particles.begin(), particles.end(), particle) == particles.end())
        particles.push_back(particle);
}

// RenderFrame follows the listed pointers, so a particle has to be taken off before it is
// destroyed.
void GameGUIThing::RemoveParticle(GUIParticle* particle)
{
    particles.erase(std::remove(particles.begin(), particles.end(), particle), particles.end());
}

void GameGUIThing::RenderFrame()
{
    std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
    RyRenderStateStack::Push();
    defaultLight.Apply();
    GUICamera_Save(&gScreenSaved);
    // Delivered before drawing, and also in frames whose roots are not drawn.
    PlayEngine::DeliverDelayed(PlayEngine::frameworkTime, frameDelta);
    SelectView();
    if ((guiFlags & 1) && !GrabStandsForTheScreen()) {
        for (int32_t i = 0; i <= PlayEngine::kFadeRoot; ++i) {
            // Objects in the earlier slots may have changed the current camera, so the view is
            // selected afresh for the fade page.
            if (i == PlayEngine::kFadeRoot)
                SelectView();
            if (GUIDrawObject* root = PlayEngine::roots[i])
                root->Render(RyMtxIdentity, 0xFFFFFFFFu);
        }
    }
    // A particle stays listed only while it is drawn and shown; one hidden
    // stops its blocks at once, one merely not drawn lets them live out.
    std::vector<GUIParticle*> kept;
    for (GUIParticle* particle : particles) {
        if (particle->drawn && particle->IsVisible()) {
            // Cleared so that the particle must be added again before the next pass. In a frame
            // whose roots are not drawn the flag can stay false, and the particle then drops off
            // the list.
            particle->drawn = false;
            kept.push_back(particle);
            continue;
        }
        particle->drawn = false;
        if (!particle->IsVisible())
            Particles_DetachEmitter(&particle->emitter);
        else
            Particles_ReleaseEmitter(&particle->emitter);
    }
    particles.swap(kept);
    GUICamera_MakeCurrent(&gScreenSaved);
    RyRenderStateStack::Pop();
}

void GameGUIThing::Update(ThingProcessData* data, const int32_t*, int32_t)
{
    if (data)
        UpdateFrame(data->frameTime, data->pads, data->padCount);
    else
        UpdateFrame(frameDelta);
}

void GameGUIThing::Render(ThingRenderData*, const int32_t*, int32_t)
{
    RenderFrame();
}

void GUI_OverlayDraw()
{
    GameGUIThing* gui = GameGUIThing::Instance();
    if (!gui)
        return;
    // The hook runs at the frame's end under the render lock, while the
    // background loader may hold the GUI lock and wait for the render lock
    // (font textures): the overlay then waits for the next frame.
    std::unique_lock<std::recursive_mutex> hold(GUI_MemoryLock(), std::try_to_lock);
    if (!hold.owns_lock())
        return;
    // Assets just (re)loaded get a few frames before the system page shows.
    if (gui->skipCounter > 0) {
        --gui->skipCounter;
        return;
    }
    GUILightStack_Push();
    gui->defaultLight.Apply();
    // A local copy, separate from gScreenSaved, which RenderFrame uses for its own restore.
    RYCAMERA saved;
    GUICamera_Save(&saved);
    if (RYCAMERA* view = GUI_Cameras().view)
        GUICamera_MakeCurrent(view);
    for (int32_t root : {PlayEngine::kSystemRoot, PlayEngine::kModalRoot})
        if (GUIDrawObject* object = PlayEngine::roots[root])
            object->Render(RyMtxIdentity, 0xFFFFFFFFu);
    GUICamera_MakeCurrent(&saved);
    GUILightStack_Pop();
}

void GUI_OverlayHook()
{
    if (GameGUIThing::Instance())
        GUI_OverlayDraw();
}

// Users are known by address alone and are not followed; null and repeated ones are ignored.
void GameGUIThing::AddUser(const void* user)
{
    if (user && std::find(users.begin(), users.end(), user) == users.end())
        users.push_back(user);
}

void GUI_OptionsMenuExit(MenuState*)
{
    if (!gInstance)
        return;
    // Covers both the search and the call on its result, so the menu cannot be deleted in between
    // by a thread that takes the lock.
    std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
    if (GUIDrawObject* menu = gInstance->FindDrawObject("OptionsMenu"))
        menu->SetVisibilityOverride(1);
}

// A language of -1 sets the current one again, and platform 7 is stored as kGUIPlatformPc; other
// values pass through unchanged. So (-1, 7) keeps the language and selects the PC platform.
void PlayEngine_SetLanguagePlatform(int32_t language, int32_t platform)
{
    RyLangSetCurrent(language == -1 ? RyLangGetCurrent() : language);
    PlayEngine::platform = platform == 7 ? kGUIPlatformPc : platform;
}
