/*
 * Keeps the GUI's bitmaps, fonts and scenes in three shared lists, from the text block that names
 * them to their destruction. A list reads a block into its scratch record, makes a new asset only
 * when no member has that name and path, and queues export assets, whose files are loaded later in
 * one batch. Deleting such an asset first walks the object trees so that panels, texts or models
 * let go of it, and only then retires it. The load queue, default font and filter are globals that
 * these steps share.
 */
#include "gameapi/gui/GUIAsset.h"

#include "gameapi/memory/MemoryManager.h"
#include "gameapi/gui/GUI3DObjects.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryaccessors2.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIFont.h"
#include "gameapi/gui/GUIPanel.h"
#include "gameapi/gui/GUIParser.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "gameapi/gui/TreeParser.h"
#include "ry2api/ry3d/rydeferredrelease.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rytexread.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstring>

// While nonzero, a list drops blocks that fail Passes() and Find hides such assets. FindOrCreate
// ignores it.
uint8_t gGUIAssetFilter = 1;
// Not owned. A font clears it in Delete and again in its destructor, so it does not outlive the
// font it points at.
GameGUI::GUIFont* gGUIDefaultFont = nullptr;
MemoryManager* gGUILoadContext = nullptr;

namespace {

// Set while a list reads a block into its own scratch record.
uint8_t gSuppressRegistration = 0;

// A function and its context called on every object of the walk.
class CallVisitor final : public IVisitor {
public:
    CallVisitor(void (*call)(GUIDrawObject*, void*), void* with) : visit(call), context(with) {}
    void Visit(GUIDrawObject* object) override { visit(object, context); }
    bool Continue() override { return true; }

    void (*visit)(GUIDrawObject*, void*);
    void* context;
};

// Unlinks the asset and leaves it to the GUI thing's deferred deletes (or
// destroys it when there is no GUI thing).
void Retire(GUIAsset* asset, GUIAssetList& list)
{
    asset->releaseCountdown = 4;
    list.assets.Unlink(asset);
    // Either way the list has given the asset up. Without a GUI thing it is gone on return, so
    // Retire must be the caller's last use of it.
    if (GameGUIThing* gui = GameGUIThing::Instance())
        gui->deferredDeletes.Adopt(asset);
    else
        delete asset;
}

} // namespace

std::vector<GUIAsset*>& GUI_PendingAssets()
{
    // Allocated and never freed, because the static lists delete their scratch records at program
    // exit and each of those destructors still searches this queue.
    static auto* pending = new std::vector<GUIAsset*>;
    return *pending;
}

void GUI_LoadPendingAssets()
{
    std::vector<GUIAsset*> batch;
    // The queue is emptied before the loop, so an asset queued during a load cannot disturb the
    // iteration; it waits for the next call.
    batch.swap(GUI_PendingAssets());
    GUI_PendingAssets().reserve(128);
    for (GUIAsset* asset : batch) {
        // Load may assign fullPath from its argument, as the bitmap's does, so it gets a copy
        // rather than the asset's own text.
        GUIFixedStringN<256> file;
        GUIFixedString_Assign(&file, asset->fullPath.Text());
        asset->Load(file.Text());
    }
}

void GameGUIThing::LoadPendingAssets()
{
    // The lock has to be recursive: a scene's Load takes it again on the same thread.
    std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
    GUI_LoadPendingAssets();
}

void GUI_ForEachObject(void (*visit)(GUIDrawObject*, void*), void* context)
{
    CallVisitor visitor(visit, context);
    GameGUIThing* gui = GameGUIThing::Instance();
    if (gui)
        for (ISerialise* page = gui->library.pages.First(); page; page = ISerialiseList::Next(page))
            GUI_VisitTree(static_cast<GUIDrawObject*>(page), &visitor);
    // These pages are visited even when there is no GUI thing.
    for (PageCollection* collection : PlayEngine::collections)
        for (ISerialise* page = collection->pages.First(); page; page = ISerialiseList::Next(page))
            GUI_VisitTree(static_cast<GUIDrawObject*>(page), &visitor);
}

int32_t GUIAsset::Load(const char*)
{
    return 1;
}

// The base destroys at once. The bitmap, font and scene types override this to clear references
// and retire instead.
void GUIAsset::Delete()
{
    delete this;
}

GUIAsset::GUIAsset(const char* typeName) : ISerialise(typeName) {}

GUIAsset::~GUIAsset()
{
    // A batch load never reaches a destroyed asset.
    auto& pending = GUI_PendingAssets();
    // Removes every entry for this asset, should it be queued twice, and changes nothing when it
    // is not queued.
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
}

// The source must be a GUIAsset, as the cast is unchecked. Only the description is copied; the
// copy is not queued here, which is left to the list.
void GUIAsset::CopyFrom(const ISerialise& source)
{
    ISerialise::CopyFrom(source);
    const auto& other = static_cast<const GUIAsset&>(source);
    GUIFixedString_Assign(&fullPath, other.fullPath.Text());
    assetFlags = other.assetFlags;
    languageMask = other.languageMask;
    platformMask = other.platformMask;
}

void GUIAsset::RegisterProperties(ISerialiser* s)
{
    s->BeginGroup("Basic", 0);
    s->String("Name", &name);
    s->BeginGroup("Advanced", 0);
    ISerialiser_BitBool(s, "EditorOnly", &assetFlags, GUIAssetFlags::kEditorOnly);
    ISerialiser_BitBool(s, "ForExport", &assetFlags, GUIAssetFlags::kForExport);
    ISerialiser_BitBool(s, "AnimateMtlsWhenPaused", &assetFlags, GUIAssetFlags::kAnimateMtlsWhenPaused);
    s->BeginGroup("Basic", 0);
    s->FileName("FullPath", &fullPath);
    GUILocalised::RegisterProperties(s);
    // Tested last because assetFlags is filled by the reads above. A list suppresses this for its
    // scratch record, which must not be loaded itself.
    if (s->IsLoading() && !gSuppressRegistration && (assetFlags & GUIAssetFlags::kForExport))
        GUI_PendingAssets().push_back(this);
}

GUIBitmap::GUIBitmap() : GUIAsset("bitmap") {}

GUIBitmap::~GUIBitmap()
{
    for (RYMTL*& material : layerMaterials)
        if (material) {
            RyMtlRelease(material);
            material = nullptr;
        }
    if (RyTexture* record = RyTexFromHandle(texture))
        RyTexDestroy(record);
    // The pool's free needs the block's size, the general one does not.
    if (dataBlock) {
        if (gGUILoadContext)
            GUIMemPool_Free(gGUILoadContext, dataBlock, dataSize, 0);
        else
            RyMemFree(0, dataBlock);
    }
}

const char* GUIBitmap::GetExtension(int32_t platform)
{
    return platform == 2 ? "pnt" : platform == 5 ? "dds" : "tex";
}

// On a null name or a failed read it returns 0 and leaves texture and fullPath as they were.
int32_t GUIBitmap::Load(const char* fileName)
{
    const int handle = fileName ? RyTexLoadFile(fileName) : 0;
    if (handle == 0)
        return 0;
    texture = handle;
    GUIFixedString_Assign(&fullPath, fileName);
    return 1;
}

void GUIBitmap::Delete()
{
    // The visitor takes a plain function pointer, so the lambda captures nothing and the bitmap
    // travels as the context.
    GUI_ForEachObject(
        [](GUIDrawObject* object, void* self) {
            auto* panel = dynamic_cast<GUIPanel*>(object);
            if (panel && panel->bitmap == self)
                panel->SetBitmap(nullptr);
        },
        this);
    Retire(this, GUI_Bitmaps());
}

// The texture, materials and data block stay with the source. The destructor frees them, so
// sharing them would free them twice.
void GUIBitmap::CopyFrom(const ISerialise& source)
{
    GUIAsset::CopyFrom(source);
    const auto& other = static_cast<const GUIBitmap&>(source);
    noZComp = other.noZComp;
    drawOnTop = other.drawOnTop;
}

void GUIBitmap::RegisterProperties(ISerialiser* s)
{
    GUIAsset::RegisterProperties(s);
    s->Bool("NoZComp", &noZComp);
    s->Bool("DrawOnTop", &drawOnTop);
}

void GUIBitmap_Hold(GUIBitmap** holder, GUIBitmap* bitmap)
{
    // Holding the same bitmap again leaves its count alone. Moving a holder from A (count 1) to B
    // (count 0) gives A 0 and B 1; reaching 0 destroys nothing here.
    if (*holder == bitmap)
        return;
    if (*holder)
        --(*holder)->useCount;
    *holder = bitmap;
    if (bitmap)
        ++bitmap->useCount;
}

GameGUI::GUIFont::GUIFont() : GUIAsset("font") {}

GameGUI::GUIFont::~GUIFont()
{
    if (gGUIDefaultFont == this)
        gGUIDefaultFont = nullptr;
    GUIFont_ReleaseCopies(&baseFont, layerFonts);
}

void GameGUI::GUIFont::Delete()
{
    if (gGUIDefaultFont == this)
        gGUIDefaultFont = nullptr;
    GUI_ForEachObject(
        [](GUIDrawObject* object, void* self) {
            auto* text = dynamic_cast<GUIText*>(object);
            if (!text || text->font != self)
                return;
            // The text drops this font before a fallback is sought. If the lookup still gives this
            // font, the text is left with none, since the font is about to be retired.
            text->SetFont(nullptr);
            GUIFont* fallback = GUIText_FallbackFont();
            text->SetFont(fallback != self ? fallback : nullptr);
        },
        this);
    Retire(this, GUI_Fonts());
}

void GameGUI::GUIFont::CopyFrom(const ISerialise& source)
{
    GUIAsset::CopyFrom(source);
    defaultFont = static_cast<const GUIFont&>(source).defaultFont;
}

void GameGUI::GUIFont::RegisterProperties(ISerialiser* s)
{
    GUIAsset::RegisterProperties(s);
    s->BeginGroup("Basic", 0);
    s->Bool("DefaultFont", &defaultFont);
    // Held back during a list's read, or the default would point at the scratch record. The list
    // sets it on the real asset instead.
    if (s->IsLoading() && defaultFont && !gSuppressRegistration)
        gGUIDefaultFont = this;
}

GUISceneGSC::GUISceneGSC() : GUIAsset("SceneGSC") {}

void GUISceneGSC::CopyFrom(const ISerialise& source)
{
    GUIAsset::CopyFrom(source);
}

GUISceneGSC::~GUISceneGSC()
{
    if (scene && (assetFlags & GUIAssetFlags::kForExport))
        RySceneRelease(scene);
    scene = nullptr;
    // A negative slot means the scene has no table entry to remove.
    if (sceneSlot >= 0)
        SceneTable_RemoveScene(&gLevelEditor, sceneSlot, nullptr);
    sceneSlot = -1;
}

int32_t GUISceneGSC::Load(const char* fileName)
{
    static int32_t loads = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
        // The load mode is global, so it is changed and put back under the lock, with the load in
        // between.
        const uint32_t previous = RySetLoadMode((assetFlags & GUIAssetFlags::kAnimateMtlsWhenPaused) ? 8 : 7);
        scene = fileName && fileName[0] ? RySceneLoad(nullptr, nullptr, fileName) : nullptr;
        RySetLoadMode(previous);
    }
    char name[32];
    // The counter runs over all scene loads, so names differ: GUIScene0, then GUIScene1. The
    // longest number still fits the 32 bytes.
    RyStrFormatS(name, sizeof name, "GUIScene%d", loads++);
    SceneAddRequest add;
    add.name = name;
    add.path = fileName;
    add.scene = reinterpret_cast<RYSCENE*>(scene);
    sceneSlot = SceneTable_AddScene(&gLevelEditor, &add);
    if (GameGUIThing* gui = GameGUIThing::Instance())
        gui->skipCounter = 6;
    return 1;
}

void GUISceneGSC::Delete()
{
    // Models drawing this scene let go of it at once.
    GUI_ForEachObject(
        [](GUIDrawObject* object, void* self) {
            auto* model = dynamic_cast<GUIModel*>(object);
            if (model && model->sceneAsset == self)
                GUIModel_HoldScene(model, nullptr);
        },
        this);
    Retire(this, GUI_Scenes());
}

// Takes ownership of the scratch record, which the destructor deletes.
GUIAssetList::GUIAssetList(const char* typeName, GUIAsset* scratch) : ISerialise(typeName), scratch_(scratch)
{
    // Owned by the GUI, not by the file that names it.
    parent = GUIParser_SharedOwner();
}

GUIAssetList::~GUIAssetList()
{
    delete scratch_;
}

// One call reads one block. The scratch record is reused between blocks, and only a block that
// passes the filter and names something new becomes an asset.
void GUIAssetList::RegisterProperties(ISerialiser* s)
{
    // Cleared so that the flag of an earlier block does not carry over and reject this one.
    scratch_->assetFlags &= ~GUIAssetFlags::kEditorOnly;
    gSuppressRegistration = 1;
    scratch_->RegisterProperties(s);
    gSuppressRegistration = 0;
    if (!s->IsLoading())
        return;
    if (gGUIAssetFilter && !scratch_->Passes())
        return;
    if (scratch_->assetFlags & GUIAssetFlags::kEditorOnly)
        return;
    bool created = false;
    GUIAsset* asset = FindOrCreate(scratch_->Name(), scratch_->fullPath.Text(), &created);
    // For a name and path already in the list, the first block wins and this one's values are
    // dropped.
    if (!created)
        return;
    asset->CopyFrom(*scratch_);
    // The new asset is queued here because registration was suppressed during the read.
    if (asset->assetFlags & GUIAssetFlags::kForExport)
        GUI_PendingAssets().push_back(asset);
    if (auto* font = dynamic_cast<GameGUI::GUIFont*>(asset); font && font->defaultFont)
        gGUIDefaultFont = font;
}

GUIAsset* GUIAssetList::FindOrCreate(const char* wantedName, const char* wantedPath, bool* created)
{
    if (created)
        *created = false;
    for (ISerialise* member = assets.First(); member; member = ISerialiseList::Next(member)) {
        auto* asset = static_cast<GUIAsset*>(member);
        // A null name or path matches anything, so with both null the first member is returned.
        // Two assets may share a name if their paths differ.
        if ((!wantedName || GUIName_Equals(wantedName, asset->Name())) &&
            (!wantedPath || GUIName_Equals(wantedPath, asset->fullPath.Text())))
            return asset;
    }
    // The new asset is still blank: the caller must fill it in, including the name it was searched
    // by.
    GUIAsset* asset = CreateAsset();
    assets.Adopt(asset);
    if (created)
        *created = true;
    return asset;
}

GUIAsset* GUIAssetList::Find(const char* wantedName)
{
    if (!wantedName || !wantedName[0])
        return nullptr;
    for (ISerialise* member = assets.First(); member; member = ISerialiseList::Next(member)) {
        auto* asset = static_cast<GUIAsset*>(member);
        // A member that fails the filter is passed over, and the search goes on to a later one of
        // the same name.
        if (GUIName_Equals(wantedName, asset->Name()) && (!gGUIAssetFilter || asset->Passes()))
            return asset;
    }
    return nullptr;
}

TGUIAssetList<GUIBitmap>& GUI_Bitmaps()
{
    static TGUIAssetList<GUIBitmap> list;
    return list;
}

TGUIAssetList<GameGUI::GUIFont>& GUI_Fonts()
{
    static TGUIAssetList<GameGUI::GUIFont> list;
    return list;
}

GUISceneGSCList& GUI_Scenes()
{
    static GUISceneGSCList list;
    return list;
}

void GUIMemPool_Free(MemoryManager* context, void* block, uint32_t size, int32_t)
{
    if (!block || !context)
        return;
    // Sizes under 8 are freed as 8, so a 3-byte block goes back as 8.
    if (size < 8)
        size = 8;
    static_cast<uint8_t*>(block)[0] = 0xFE;
    MemoryManager_Free(context, block, size);
}

// Walks the trees twice, first to count and then to fill an array of exactly that size. With a
// root only its tree is walked; otherwise the play engine's collections are, preceded by its roots
// if asked for. An object reached by two ways is stored twice.
int32_t GameGUIThing::CollectDrawObjects(const char* typeName, GUIDrawObject*** out, GUIDrawObject* root,
                                         bool includeExtra)
{
    struct Walk {
        const char* typeName;
        uint32_t hash;
        GUIDrawObject** store;
        int32_t count;
    };
    Walk walk{typeName, typeName ? RyStrHash(typeName) : 0, nullptr, 0};
    auto visit = [](GUIDrawObject* object, void* context) {
        auto* w = static_cast<Walk*>(context);
        // No type name counts everything. "ClipPage" goes by class and so takes in types derived
        // from GUIClip, while other names must match the object's own type name by hash.
        bool counts;
        if (!w->typeName)
            counts = true;
        else if (GUIName_Equals(w->typeName, "ClipPage"))
            counts = dynamic_cast<GUIClip*>(object) != nullptr;
        else
            counts = RyStrHash(object->type->name.Text()) == w->hash;
        if (!counts)
            return;
        if (w->store)
            w->store[w->count] = object;
        ++w->count;
    };
    CallVisitor visitor(visit, &walk);
    auto run = [&] {
        walk.count = 0;
        if (root) {
            GUI_VisitTree(root, &visitor);
            return;
        }
        if (includeExtra)
            for (GUIDrawObject* extra : PlayEngine::roots)
                if (extra)
                    GUI_VisitTree(extra, &visitor);
        for (PageCollection* collection : PlayEngine::collections)
            for (ISerialise* page = collection->pages.First(); page; page = ISerialiseList::Next(page))
                GUI_VisitTree(static_cast<GUIDrawObject*>(page), &visitor);
    };
    // Held over both passes, since an object added between them would be written past the end of
    // the array.
    std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
    run();
    const int32_t count = walk.count;
    if (out)
        *out = nullptr;
    // Without an out pointer this is a plain count.
    if (count <= 0 || !out)
        return count;
    walk.store = static_cast<GUIDrawObject**>(RyMemAlloc(0, uint32_t(count * sizeof(GUIDrawObject*)), 8, "GUI"));
    if (!walk.store)
        return 0;
    // The count restarts at 0 and now serves as the index of the next free entry.
    run();
    *out = walk.store;
    return count;
}
