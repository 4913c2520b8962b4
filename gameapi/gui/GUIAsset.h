#pragma once

// The GUI's assets as the file reader sees them: bitmaps, fonts and scenes,
// each kind in one process-wide list. An asset block is read into the list's
// scratch record and then finds, or becomes, the list's asset of that name
// and path. Loading the files and drawing with them live with their kinds.

#include "gameapi/gui/GUIDrawObject.h"

#include <cstdint>

namespace GUIAssetFlags {
constexpr uint32_t kForExport = 1u << 0;
constexpr uint32_t kAnimateMtlsWhenPaused = 1u << 1;
constexpr uint32_t kEditorOnly = 1u << 2;
} // namespace GUIAssetFlags

class GUIAsset : public ISerialise, public GUILocalised {
public:
    GUIAsset(const GUIAsset&) = delete;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;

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
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;

    uint8_t noZComp = 0;
    uint8_t drawOnTop = 0;
};

// Points the holder at the bitmap, moving one use from the old one to it.
void GUIBitmap_Hold(GUIBitmap** holder, GUIBitmap* bitmap);

namespace GameGUI {
class GUIFont : public GUIAsset {
public:
    GUIFont();
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;

    uint8_t defaultFont = 0;
};
} // namespace GameGUI

class GUISceneGSC : public GUIAsset {
public:
    GUISceneGSC();
    void CopyFrom(const ISerialise& other) override;

    int32_t sceneSlot = -1;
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
