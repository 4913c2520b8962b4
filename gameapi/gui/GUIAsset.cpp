#include "gameapi/gui/GUIAsset.h"

#include "gameapi/gui/GUIParser.h"
#include "gameapi/gui/TreeParser.h"

uint8_t gGUIAssetFilter = 1;

GUIAsset::GUIAsset(const char* typeName) : ISerialise(typeName) {}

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
}

GUIBitmap::GUIBitmap() : GUIAsset("bitmap") {}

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
    if (*holder == bitmap)
        return;
    if (*holder)
        --(*holder)->useCount;
    *holder = bitmap;
    if (bitmap)
        ++bitmap->useCount;
}

GameGUI::GUIFont::GUIFont() : GUIAsset("font") {}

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
}

GUISceneGSC::GUISceneGSC() : GUIAsset("SceneGSC") {}

void GUISceneGSC::CopyFrom(const ISerialise& source)
{
    GUIAsset::CopyFrom(source);
}

GUIAssetList::GUIAssetList(const char* typeName, GUIAsset* scratch) : ISerialise(typeName), scratch_(scratch)
{
    // Owned by the GUI, not by the file that names it.
    parent = GUIParser_SharedOwner();
}

GUIAssetList::~GUIAssetList()
{
    delete scratch_;
}

void GUIAssetList::RegisterProperties(ISerialiser* s)
{
    scratch_->assetFlags &= ~GUIAssetFlags::kEditorOnly;
    scratch_->RegisterProperties(s);
    if (!s->IsLoading())
        return;
    if (gGUIAssetFilter && !scratch_->Passes())
        return;
    if (scratch_->assetFlags & GUIAssetFlags::kEditorOnly)
        return;
    bool created = false;
    GUIAsset* asset = FindOrCreate(scratch_->Name(), scratch_->fullPath.Text(), &created);
    if (created)
        asset->CopyFrom(*scratch_);
}

GUIAsset* GUIAssetList::FindOrCreate(const char* wantedName, const char* wantedPath, bool* created)
{
    if (created)
        *created = false;
    for (ISerialise* member = assets.First(); member; member = ISerialiseList::Next(member)) {
        auto* asset = static_cast<GUIAsset*>(member);
        if ((!wantedName || GUIName_Equals(wantedName, asset->Name())) &&
            (!wantedPath || GUIName_Equals(wantedPath, asset->fullPath.Text())))
            return asset;
    }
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
