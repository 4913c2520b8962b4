#include "gameapi/gui/GUIPanel.h"

#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/TreeParser.h"

#include <cstring>

void GUIDrawQuad::CopyFrom(const ISerialise& source)
{
    GUIDrawObject::CopyFrom(source);
    const auto& other = static_cast<const GUIDrawQuad&>(source);
    std::memcpy(topLeftUV, other.topLeftUV, sizeof topLeftUV);
    std::memcpy(bottomRightUV, other.bottomRightUV, sizeof bottomRightUV);
    individualCornerColours = other.individualCornerColours;
    std::memcpy(cornerColours, other.cornerColours, sizeof cornerColours);
}

void GUIDrawQuad::RegisterCornerColours(ISerialiser* s)
{
    s->BeginGroup("Advanced", 0);
    s->BeginGroup("Corner Colours", 1);
    s->Bool("IndividualCornerColours", &individualCornerColours);
    static const char* const kCorners[] = {"TopLeftColour", "TopRightColour", "BottomLeftColour", "BottomRightColour"};
    for (int i = 0; i < 4; ++i)
        s->Colour(kCorners[i], &cornerColours[i]);
}

void GUIDrawQuad::RegisterProperties(ISerialiser* s)
{
    GUIDrawObject::RegisterProperties(s);
    s->Vector2("topLeftUV", topLeftUV);
    s->Vector2("bottomRightUV", bottomRightUV);
    RegisterCornerColours(s);
}

GUIPanel::GUIPanel() : GUIDrawQuad("panel") {}

GUIPanel::GUIPanel(const GUIPanel& other) : GUIDrawQuad(CopyShell{}, "panel")
{
    CopyFrom(other);
}

GUIPanel::~GUIPanel()
{
    SetBitmap(nullptr);
}

void GUIPanel::SetBitmap(GUIBitmap* next)
{
    GUIBitmap_Hold(&bitmap, next);
}

void GUIPanel::CopyFrom(const ISerialise& source)
{
    GUIDrawQuad::CopyFrom(source);
    const auto& other = static_cast<const GUIPanel&>(source);
    panelFlags = other.panelFlags;
    renderToTextureViewport = other.renderToTextureViewport;
    SetBitmap(other.bitmap);
}

// The bitmap by name; an empty or unknown name leaves it as it is.
void GUIPanel::RegisterBitmap(ISerialiser* s)
{
    GUIFixedStringN<256> holder;
    GUIFixedString_Assign(&holder, bitmap ? bitmap->Name() : "");
    s->FixedString("Bitmap", &holder);
    if (s->IsLoading() && holder.Length())
        if (auto* found = static_cast<GUIBitmap*>(GUI_Bitmaps().Find(holder.Text())))
            SetBitmap(found);
}

void GUIPanel::RegisterProperties(ISerialiser* s)
{
    // Files before 33.0 name the bitmap before the corner colours.
    if (s->GetVersion() < 33.0f) {
        GUIDrawObject::RegisterProperties(s);
        s->Vector2("topLeftUV", topLeftUV);
        s->Vector2("bottomRightUV", bottomRightUV);
        RegisterBitmap(s);
        RegisterCornerColours(s);
        return;
    }
    GUIDrawQuad::RegisterProperties(s);
    RegisterBitmap(s);
    ISerialiser_BitBool(s, "UseRenderToTexture", &panelFlags, 1u);
    s->Int("RenderToTextureViewport", &renderToTextureViewport);
    ISerialiser_BitBool(s, "UseAlphaMask", &panelFlags, 2u);
}

float* GUIDrawQuad::PropertyTarget(int32_t property)
{
    if (property == 9 || property == 10)
        return &topLeftUV[property - 9];
    if (property == 11 || property == 12)
        return &bottomRightUV[property - 11];
    return GUIDrawObject::PropertyTarget(property);
}
