/*
 * Keeps a text object's own text, the banks' answer for it and its font in step, and draws the
 * result. Copying, loading and setting a key look the text up again, and DisplayText chooses
 * between the answer and the own text when it is needed. Font changes go through SetFont, which
 * keeps the fonts' use counts balanced. Draw either prints one aligned line itself or lends its
 * font to the shared text state and hands the work to the box printer.
 */
#include "gameapi/gui/GUIText.h"

#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/GUIFont.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/gui/TreeParser.h"
#include "ry2api/ry3d/ryqfnt_gen.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystringbank.h"

#include <cstring>

namespace GameGUI {

GUIText::GUIText(const char* name) : GUIDrawObject("text")
{
    if (name)
        GUIString_Assign(&this->name, name, uint32_t(strlen(name)));
}

GUIText::GUIText(const GUIText& other) : GUIDrawObject(CopyShell{}, "text")
{
    // The member defaults are already in place here, so CopyFrom finds a null text and font to
    // replace.
    CopyFrom(other);
}

GUIText::~GUIText()
{
    // Gives back this object's use of the font.
    SetFont(nullptr);
    GUIString_Free(&text);
}

void GUIText::SetFont(GUIFont* next)
{
    if (font == next)
        return;
    if (font)
        --font->useCount;
    font = next;
    if (font)
        ++font->useCount;
}

void GUIText::CopyFrom(const ISerialise& source)
{
    GUIDrawObject::CopyFrom(source);
    const auto& other = static_cast<const GUIText&>(source);
    GUIString_Copy(&text, other.text);
    // A copy never stays without a font while the GUI has one.
    GUIFont* chosen = other.font ? other.font : GUIText_FallbackFont();
    SetFont(chosen);
    GUIText_Resolve(this);
    smartText = other.smartText;
    smartTextMaxWidth = other.smartTextMaxWidth;
    smartTextMaxLines = other.smartTextMaxLines;
}

void GUIText::RegisterProperties(ISerialiser* s)
{
    GUIDrawObject::RegisterProperties(s);
    s->BeginGroup("Basic", 0);
    s->BeginGroup("Text Settings", 1);
    s->String("Text", &text);
    if (s->IsLoading() && text)
        lookedUp = RyStringBankFind(GUIString_Text(text), nullptr);
    // The font is stored by name. The buffer starts with the current name for saving; on loading,
    // the name it then holds is looked up in the font list, and the fallback font steps in for an
    // unknown one.
    GUIFixedStringN<256> fontName;
    GUIFixedString_Assign(&fontName, font ? font->Name() : "");
    s->FixedString("Font", &fontName);
    if (s->IsLoading()) {
        auto* found = static_cast<GUIFont*>(GUI_Fonts().Find(fontName.Text()));
        SetFont(found ? found : GUIText_FallbackFont());
    }
    s->BeginGroup("Advanced", 0);
    s->BeginGroup("Smart Text", 1);
    s->Int("SmartTextMaxLines", &smartTextMaxLines);
    s->Float("SmartTextMaxWidth", &smartTextMaxWidth);
}

const char* GUIText::DisplayText() const
{
    if (lookedUp && lookedUp != RyStringBankMissing && std::strcmp(lookedUp, RyStringBankMissing) != 0)
        return lookedUp;
    // Null without a text, where GUIString_Text would give "". Draw tests for both.
    return text ? GUIString_Text(text) : nullptr;
}

void GUIText::Draw(const float* world, uint32_t& colour)
{
    GUIFont* asset = font ? font : GUIText_FallbackFont();
    if (!asset)
        return;
    const int32_t layer = GUIFont_Layer(RenderOrder());
    RyQFnt* quick = asset->layerFonts[layer];
    const char* shown = DisplayText();
    if (!quick || !shown || !shown[0])
        return;
    RyQFntSetDefault(quick);
    RyQFntSetScale(quick, 0.001f, 0.001f);
    RyQFntSetMatrix(quick, world);
    // Pushed after the last early return. Both paths below end with the matching pop, and a new
    // return between them would need one too.
    RyQFntPushFlags(4);
    RyQFntSetMode(4);
    const float h = RyQFntGetLineHeight(quick);
    GUITextState& t = GUIText_State();
    if (!smartText) {
        // Halves all four colour bytes at once; the mask drops the bit each byte gets from its
        // neighbour. 0x80FF4020 becomes 0x407F2010.
        const uint32_t word = t.halveColour ? (colour >> 1) & 0x7F7F7F7Fu : colour;
        RyQFntSetColour(quick, word);
        const float w = RyQFontTextWidthUtf8(quick, shown);
        const uint32_t horizontal = HorizontalAlign(), vertical = VerticalAlign();
        // Alignment 2 centres, 1 ends the text at the origin and other values start it there: a
        // width of 0.4 gives x = -0.2, -0.4 and 0.
        const float x = horizontal == 2 ? -w / 2 : horizontal == 1 ? -w : 0.0f;
        const float y = vertical == 2 ? -h / 2 : vertical == 1 ? -h : 0.0f;
        RyQFntSetPosition(quick, x, y, 0);
        RyQFontPrint(quick, shown);
        RyQFntPopFlags();
        return;
    }
    // The state is shared by all text printing, so the fonts lent for this call are put back after
    // it.
    RyQFnt* savedOverride = t.overrideFont;
    RyQFnt* savedButton = t.buttonFont;
    t.overrideFont = quick;
    RyQFnt* button = GUIButtonFonts_ForPort0(layer);
    if (button)
        t.buttonFont = button;
    float lift[16], matrix[16];
    std::memcpy(lift, RyMtxIdentity, sizeof lift);
    // The baseline offset is scaled by the same 0.001 as the font.
    lift[13] += quick->baseline * 0.001f;
    RyMtxMul(matrix, lift, world);
    for (RyQFnt* f : {quick, button}) {
        if (!f)
            continue;
        RyQFntSetScale(f, 0.001f, 0.001f);
        RyQFntSetMatrix(f, matrix);
    }
    static const uint32_t kHorizontal[3] = {GUITextAlign::kLeft, GUITextAlign::kRight, 0};
    static const uint32_t kVertical[3] = {GUITextAlign::kTop, GUITextAlign::kBottom, 0};
    const uint32_t horizontal = HorizontalAlign(), vertical = VerticalAlign();
    // Value 2 and anything above it set no flag, which the box printer lays out as centred.
    const uint32_t flagsWord = (horizontal < 3 ? kHorizontal[horizontal] : 0) | (vertical < 3 ? kVertical[vertical] : 0);
    t.flagPush = 0;
    // The colour holds red in its lowest byte and alpha in its highest. Alpha is halved on the
    // way, so 255 is passed as 127.
    GUIText_PrintBoxEx(shown, 0, 0, 0, 0.001f, 0.001f, 0, flagsWord, uint8_t(colour), uint8_t(colour >> 8),
                       uint8_t(colour >> 16), smartTextMaxWidth, smartTextMaxLines, nullptr, false,
                       uint8_t((colour >> 24) >> 1), -1, 0, false);
    t.flagPush = 1;
    t.overrideFont = savedOverride;
    t.buttonFont = savedButton;
    RyQFntPopFlags();
}

} // namespace GameGUI

void GUIText_SetKey(GUIText* object, const char* key)
{
    if (!object)
        return;
    if (key)
        GUIString_Assign(&object->text, key, uint32_t(strlen(key)));
    else
        GUIString_Free(&object->text);
    // Without this the object would go on showing the banks' answer for the old text.
    GUIText_Resolve(object);
}

void GUIText_Resolve(GUIText* object)
{
    object->lookedUp = object->text ? RyStringBankFind(GUIString_Text(object->text), nullptr) : nullptr;
}

GameGUI::GUIFont* GUIText_FallbackFont()
{
    if (gGUIDefaultFont)
        return gGUIDefaultFont;
    return static_cast<GameGUI::GUIFont*>(GUI_Fonts().assets.First());
}
