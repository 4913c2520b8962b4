/*
 * Keeps GUI fonts and pad-button fonts as one base font plus sixteen clones, one per layer.
 * Loading a GUI font replaces its base and clones, then loads the missing button clones and copies
 * the button glyph advances into the fonts of the GUI font list; that order matters, because fresh
 * clones have not had those advances yet. The four button sets live in one file-wide table. A
 * lookup goes from pad slot to device kind to set to layer, and falls back to the default set when
 * the chosen set has no clone.
 */
#include "gameapi/gui/GUIFont.h"

#include "Tevra/Source/DirectInput/CGamePadController.h"
#include "gameapi/framework/FrameworkText.h"
#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "platform/foundation/system/CDebugLog.h"
#include "ry2api/ry3d/rydeferredrelease.h"
#include "ry2api/ry3d/ryrenderstartup.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/ryqfnt.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <mutex>

namespace {

constexpr uint8_t kLayerCopyFlags = 44;
constexpr uint8_t kButtonCopyFlags = 76;

GUIButtonFontSet gSets[kButtonSets];

RyQFnt* LoadBase(const char* name)
{
    std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
    return RyQFntLoad(name, nullptr, 4, 1, nullptr, nullptr);
}

// Gives the GUI fonts' button glyphs of one layer the button font's
// advances, scaled by the ratio of the fonts' heights.
void CopyWidths(int32_t layer, RyQFnt* buttonCopy)
{
    GUITextState& t = GUIText_State();
    for (ISerialise* member = GUI_Fonts().assets.First(); member; member = ISerialiseList::Next(member)) {
        auto* asset = static_cast<GameGUI::GUIFont*>(member);
        RyQFnt* g = asset->layerFonts[layer] ? asset->layerFonts[layer] : t.mainFont;
        Fonts_CopyButtonWidths(g, buttonCopy ? buttonCopy : t.buttonFont, t.fontScale);
    }
}

void LoadSet(int32_t force, RyQFnt** copies, RyQFnt** base, const char* file)
{
    for (int32_t layer = 0; layer < 16; ++layer) {
        // Without force, loaded clones are kept and only the gaps are filled. Force makes the
        // clones again from a base already in memory; the file is read just when there is no base.
        if (!copies[layer] || force) {
            if (!*base)
                *base = LoadBase(file);
            if (!*base)
                continue;
            // The old clone's material is released only once a base is at hand, so a forced load
            // that cannot read its file keeps what it had.
            if (copies[layer])
                RyMtlReleaseHeld(copies[layer]->material, 0);
            copies[layer] = RyQFntClone(*base, kButtonCopyFlags, layer, nullptr);
            if (!copies[layer])
                continue;
        }
        // The advances are copied even for clones that were kept, because a GUI font loaded since
        // then has new clones without them.
        CopyWidths(layer, copies[layer]);
    }
}

int32_t DeviceKindOfSlot(int32_t slot)
{
    return GamePad_GetDeviceKind(slot);
}

} // namespace

int32_t (*gGUIPadDeviceKind)(int32_t slot) = DeviceKindOfSlot;

int32_t GamePad_GetDeviceKind(int32_t slot)
{
    return Tevra::CGamePadController::GetInstance().GetDeviceType(uint32_t(slot));
}

GUIButtonFontSet& GUIButtonFonts_Set(int32_t set)
{
    return gSets[set >= 0 && set < kButtonSets ? set : 0];
}

void GUIButtonFonts_DefaultFileName(char* out, uint32_t capacity)
{
    static const char* const kPlatforms[] = {"360", "PS3", "PS2", "WII", "PSP", "PC"};
    const int32_t platform = PlayEngine::CurrentPlatform();
    // A platform outside 0 to 5 counts as PC; platform 1 gives buttons_PS3.
    const char* name = platform >= 0 && platform < 6 ? kPlatforms[platform] : "PC";
    RyStrFormatS(out, capacity, "framework-data\\gui\\Font\\buttons_%s", name);
}

void GUIButtonFontSet_Load(int32_t force, RyQFnt** copies, RyQFnt** base, const char* setName)
{
    char file[256];
    RyStrFormatS(file, sizeof file, "DMG:\\Fonts\\%s", setName);
    LoadSet(force, copies, base, file);
}

void GUIButtonFonts_Load(int32_t force)
{
    char file[256];
    GUIButtonFonts_DefaultFileName(file, sizeof file);
    GUIButtonFontSet& main = gSets[kButtonSetDefault];
    LoadSet(force, main.copies, &main.base, file);
    static const char* const kNames[] = {"LogitechButtons", "PSButtons", "MadCatzButtons"};
    // Set 0 has its own file name above, so the names start at set 1: kNames[0] belongs to
    // kButtonSetLogitech, and the array must follow the enum's order.
    for (int32_t set = kButtonSetLogitech; set < kButtonSets; ++set)
        GUIButtonFontSet_Load(force, gSets[set].copies, &gSets[set].base, kNames[set - 1]);
}

int32_t GUIButtonFonts_SetFor(int32_t kind)
{
    switch (kind) {
    case 2:
    case 4:
    case 6:
    case 7:
        return kButtonSetLogitech;
    case 5:
        return kButtonSetPS;
    case 3:
        return kButtonSetMadCatz;
    default:
        return kButtonSetDefault;
    }
}

RyQFnt* GUIButtonFonts_ForDevice(int32_t kind, int32_t layer)
{
    if (layer < 0 || layer >= 16)
        return nullptr;
    const int32_t set = GUIButtonFonts_SetFor(kind);
    if (RyQFnt* copy = gSets[set].copies[layer])
        return copy;
    return gSets[kButtonSetDefault].copies[layer];
}

RyQFnt* GUIButtonFonts_ForPort0(int32_t layer)
{
    const int32_t slot = RyPadGetSlot(0, 0);
    // A negative slot or a cleared hook gives kind 0, which selects the default set.
    return GUIButtonFonts_ForDevice(slot >= 0 && gGUIPadDeviceKind ? gGUIPadDeviceKind(slot) : 0, layer);
}

int32_t GUIFont_Layer(int32_t renderOrder)
{
    // -1 asks for the current draw layer, and the result is clamped either way: 20 becomes 15 and
    // -5 becomes 0.
    int32_t layer = renderOrder == -1 ? gGUIDrawLayer : renderOrder;
    return layer < 0 ? 0 : layer > 15 ? 15 : layer;
}

void GUIFont_ReleaseCopies(RyQFnt** base, RyQFnt** copies)
{
    for (int32_t layer = 0; layer < 16; ++layer)
        if (copies[layer]) {
            RyMtlReleaseHeld(copies[layer]->material, 0);
            copies[layer] = nullptr;
        }
    if (*base) {
        RyMtlReleaseHeld((*base)->material, 0);
        *base = nullptr;
    }
}

int32_t GameGUI::GUIFont::Load(const char* fileName)
{
    if (!fileName)
        return 0;
    char name[256];
    RyStrNCpy(name, fileName, sizeof name);
    name[sizeof name - 1] = 0;
    // Cuts the last extension off the copy, so menu.fnt is loaded as menu; a name whose last dot
    // is its first character stays whole.
    if (char* dot = std::strrchr(name, '.'); dot && dot != name)
        *dot = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
        RyQFnt* loaded = RyQFntLoad(name, nullptr, 4, 1, nullptr, nullptr);
        if (!loaded) {
            // A missing or unreadable font still shows its texts, in the
            // engine's own font.
            static bool logged = false;
            if (!logged) {
                logged = true;
                CDebugLog::GetInstance()->Log("GUI", kLogWarning,
                                              "the font %s cannot be read: its texts are drawn in the built-in font",
                                              fileName);
            }
            loaded = RyBuiltInFontLoad();
        }
        if (!loaded)
            return 0;
        // Runs only after the new font is loaded, so a failed load leaves the previous font in
        // place.
        GUIFont_ReleaseCopies(&baseFont, layerFonts);
        baseFont = loaded;
        for (int32_t layer = 0; layer < 16; ++layer)
            layerFonts[layer] = RyQFntClone(baseFont, kLayerCopyFlags, layer, nullptr);
    }
    // Has to follow the cloning above, since this is what gives the new clones their button
    // advances.
    GUIButtonFonts_Load(0);
    GUIFixedString_Assign(&fullPath, fileName);
    if (GameGUIThing* gui = GameGUIThing::Instance())
        gui->skipCounter = 6;
    return layerFonts[0] ? 1 : 0;
}

void GUIText_LoadButtonFont(GameGUI::GUIFont*)
{
    GUIButtonFonts_Load(0);
}
