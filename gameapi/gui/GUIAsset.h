#pragma once

// The GUI's assets as the file reader sees them: bitmaps, fonts and scenes,
// each kind in one process-wide list. An asset block is read into the list's
// scratch record and then finds, or becomes, the list's asset of that name
// and path. Loading the files and drawing with them live with their kinds.

#include "gameapi/gui/GUIDrawObject.h"

#include <cstdint>
#include <vector>

struct RYMTL;
struct RyQFnt;
class MemoryManager;

constexpr int32_t kGUILayers = 16;

namespace GUIAssetFlags {
constexpr uint32_t kForExport = 1u << 0;
constexpr uint32_t kAnimateMtlsWhenPaused = 1u << 1;
constexpr uint32_t kEditorOnly = 1u << 2;
} // namespace GUIAssetFlags

class GUIAsset : public ISerialise, public GUILocalised {
public:
    GUIAsset(const GUIAsset&) = delete;
    ~GUIAsset() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    // Loads the file; 1 on success (a plain asset has nothing to load).
    virtual int32_t Load(const char* fileName);
    // Detaches the asset from the GUI's objects and hands it to the GUI
    // thing's deferred deletes (a plain asset is destroyed at once).
    virtual void Delete();

    GUIFixedStringN<256> fullPath;
    uint32_t assetFlags = GUIAssetFlags::kForExport;
    int32_t useCount = 0;
    int32_t releaseCountdown = 0;

    // A plain asset of the type (copies of shared kinds are plain assets).
    explicit GUIAsset(const char* typeName);
};

class GUIBitmap : public GUIAsset {
public:
    GUIBitmap();
    ~GUIBitmap() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    int32_t Load(const char* fileName) override;
    void Delete() override;
    static const char* GetExtension(int32_t platform);

    int32_t texture = 0;
    RYMTL* layerMaterials[kGUILayers] = {};
    int32_t layerUseCounts[kGUILayers] = {};
    uint8_t noZComp = 0;
    uint8_t drawOnTop = 0;
    void* dataBlock = nullptr;
    uint32_t dataSize = 0;
};

// Points the holder at the bitmap, moving one use from the old one to it.
void GUIBitmap_Hold(GUIBitmap** holder, GUIBitmap* bitmap);

namespace GameGUI {
class GUIFont : public GUIAsset {
public:
    GUIFont();
    ~GUIFont() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    // The file without its last extension; 1 when layer copy 0 exists.
    int32_t Load(const char* fileName) override;
    void Delete() override;

    RyQFnt* layerFonts[kGUILayers] = {};
    RyQFnt* baseFont = nullptr;
    uint8_t defaultFont = 0;
};
} // namespace GameGUI

struct RyGScene;

class GUISceneGSC : public GUIAsset {
public:
    GUISceneGSC();
    ~GUISceneGSC() override;
    void CopyFrom(const ISerialise& other) override;
    // Always 1: a scene that does not load stays null, its slot registered all the same.
    int32_t Load(const char* fileName) override;
    void Delete() override;

    int32_t sceneSlot = -1;
    RyGScene* scene = nullptr;
};

// A kind's assets, and the record its blocks are first read into.
class GUIAssetList : public ISerialise {
public:
    ~GUIAssetList() override;
    // Reads one block: skipped when it is editor-only or (while the filter
    // is on) not for the current platform and language; else into the
    // matching asset, made when there is none.
    void RegisterProperties(ISerialiser* serialiser) override;
    // The first asset whose name and path match (null matches any); else a
    // new one at the end, with `created` set.
    GUIAsset* FindOrCreate(const char* name, const char* fullPath, bool* created);
    // The first asset of the name shown on the current platform and language.
    GUIAsset* Find(const char* name);

    ISerialiseList assets{this};

protected:
    GUIAssetList(const char* typeName, GUIAsset* scratch);
    virtual GUIAsset* CreateAsset() = 0;
    GUIAsset* scratch_;
};

template <class T>
class TGUIAssetList : public GUIAssetList {
public:
    TGUIAssetList() : GUIAssetList(T().type->name.Text(), new T) {}

protected:
    GUIAsset* CreateAsset() override { return new T; }
};

class GUISceneGSCList : public TGUIAssetList<GUISceneGSC> {};

TGUIAssetList<GUIBitmap>& GUI_Bitmaps();
TGUIAssetList<GameGUI::GUIFont>& GUI_Fonts();
GUISceneGSCList& GUI_Scenes();

// While set (as at start), asset blocks are kept only for the current
// platform and language.
extern uint8_t gGUIAssetFilter;

// The last font read with DefaultFont set.
extern GameGUI::GUIFont* gGUIDefaultFont;

// ForExport assets read since the last batch load, loaded by the GUI thing.
std::vector<GUIAsset*>& GUI_PendingAssets();
// Loads every pending asset from its full path and empties the list.
void GUI_LoadPendingAssets();

// The GUI's memory pool (null: blocks come from the heap).
extern MemoryManager* gGUILoadContext;
// Returns a block to the GUI pool: at least 8 bytes, its first byte marked
// 0xFE; sizes up to 1024 go to their size class.
void GUIMemPool_Free(MemoryManager* context, void* block, uint32_t size, int32_t keepBucket);

// Every object of every page of the GUI (library and collections), depth first.
void GUI_ForEachObject(void (*visit)(GUIDrawObject* object, void* context), void* context);
