// What the video and effects pages show each frame: every entry's value and,
// until the page's file already holds them, its label; and which of the
// select and adjust prompts the current entry wants.
#include "gameapi/framework/OptionsSnapshot.h"

#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIEventData.h"
#include "gameapi/gui/GUIMenu.h"
#include "gameapi/gui/GUIObject.h"
#include "gameapi/gui/GUIStringTable.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rystringbank.h"
#include "ry2api/rycore/ryvideomodes.h"

#include <cstring>

// Index 0 is the video page and 1 the effects page. While a flag is 0, OptionsPage_WriteTexts
// writes that page's labels every frame.
uint8_t gOptionsLabelsWritten[2] = {};

namespace {

constexpr float kGreyAlpha = 64.0f;
constexpr float kFullAlpha = 255.0f;
constexpr int32_t kLanguagePolish = 16, kLanguageRussian = 17;

// Shows the given text as it stands, not as a string-bank key.
void Write(GUIText* text, const char* value)
{
    // A null value leaves the text untouched. EntryTexts relies on this for entries that have no
    // label of their own to write.
    if (!text || !value)
        return;
    GUIString_Assign(&text->text, value, uint32_t(std::strlen(value)));
    text->lookedUp = nullptr;
}

// A missing text or a null on either side counts as not shown, so the labels get written.
bool Shows(const GUIText* text, const char* value)
{
    const char* shown = text ? text->DisplayText() : nullptr;
    return shown && value && std::strcmp(shown, value) == 0;
}

void Grey(GUIText* text, bool grey)
{
    if (text)
        text->colour[3] = grey ? kGreyAlpha : kFullAlpha;
}

const char* Text(const char* key) { return GUIText_LookupText(key); }

// A text looked up in the string banks directly.
const char* BankText(const char* key)
{
    const char* found = RyStringBankFind(key, nullptr);
    return found ? found : key;
}

const char* OnOff(bool on) { return Text(on ? "PCSTRING_ON" : "PCSTRING_OFF"); }

const char* FsaaValue(const RyVideoOptions& video, const OptionsSnapshot& o)
{
    // With useHires set the numbered levels do not apply, and the external setting outranks edge
    // antialiasing.
    if (RyEngineSettings.useHires)
        return video.pendingFsaa == 6 ? Text("PCSTRING_FSAA_EXTERNAL")
               : o.edgeAA             ? Text("PCSTRING_EDGEAA")
                                      : Text("PCSTRING_OFF");
    static const char* const kLevels[] = {"2X", "4X", "8X", "16X"};
    // Level 2 shows 4X. The check keeps 0 from indexing before the table; values outside 1 to 4,
    // other than 6, read as off.
    if (video.pendingFsaa >= 1 && video.pendingFsaa <= 4)
        return kLevels[video.pendingFsaa - 1];
    return video.pendingFsaa == 6 ? Text("PCSTRING_FSAA_EXTERNAL") : Text("PCSTRING_OFF");
}

bool Named(const char* a, const char* b) { return GUIName_Equals(a, b); }

// Sets the maximum widths of label and value for a few entries in Polish and Russian. For anything
// else it returns early, so the page file's widths stand and the zeros above are never written.
void WidthsFor(const char* entry, GUIText* label, GUIText* value)
{
    const int32_t language = RyLangGetCurrent();
    float widths[2] = {0.0f, 0.0f};
    if (language == kLanguageRussian && (Named(entry, "Resolution") || Named(entry, "VerticalSync"))) {
        widths[0] = 0.45f, widths[1] = 0.23f;
    } else if (language == kLanguageRussian && Named(entry, "Aspect")) {
        widths[0] = 0.35f, widths[1] = 0.26f;
    } else if ((language == kLanguagePolish || language == kLanguageRussian) && Named(entry, "FSAA")) {
        widths[0] = 0.45f, widths[1] = 0.17f;
    } else {
        return;
    }
    if (label)
        label->smartTextMaxWidth = widths[0];
    if (value)
        value->smartTextMaxWidth = widths[1];
}

// The value of one entry and its label key; null label: left as the file has it.
void EntryTexts(GUIDrawObject* entry, const OptionsSnapshot& o, bool writeLabels)
{
    const char* name = entry->Name();
    // A child that is missing or is not a GUIText becomes null here, which Write, Grey and
    // WidthsFor each skip.
    auto* value = dynamic_cast<GUIText*>(GUIDrawObject_FindInTree(entry, "Value"));
    auto* label = dynamic_cast<GUIText*>(GUIDrawObject_FindInTree(entry, "Text"));
    const RyVideoOptions& video = RyVideo;
    const RySettings& s = RyEngineSettings;
    // Null when the index lies outside the list or there is no list; the resolution and refresh
    // values then keep their last text.
    const D3DDISPLAYMODE* mode =
        video.currentIndex >= 0 && video.currentIndex < video.modeCount && video.modes ? &video.modes[video.currentIndex]
                                                                                       : nullptr;
    // Large enough for the longest text: two ten-digit numbers, " x " and the terminator take 24
    // bytes.
    char buffer[32];
    const char* labelKey = nullptr;
    const char* labelText = nullptr;
    bool grey = false, greyable = false;
    if (Named(name, "Resolution")) {
        labelKey = "PCSTRING_SCREEN_RES";
        if (mode) {
            RyStrFormatS(buffer, sizeof buffer, "%u x %u", mode->Width, mode->Height);
            Write(value, buffer);
        }
    } else if (Named(name, "Refresh")) {
        labelKey = "PCSTRING_REFRESHRATE";
        // A screen refresh rate of 0 also leaves the value as it is, even when the mode is known.
        if (mode && s.screenRefreshRate != 0) {
            RyStrFormatS(buffer, sizeof buffer, "%uHz", mode->RefreshRate);
            Write(value, buffer);
        }
    } else if (Named(name, "VerticalSync")) {
        labelKey = "PCSTRING_VERTICALSYNC";
        Write(value, OnOff(video.pendingVerticalSync != 0));
    } else if (Named(name, "Aspect")) {
        labelKey = "PCSTRING_ASPECTRATIO";
        static const char* const kAspects[] = {"4:3", "16:9", "16:10"};
        Write(value, o.aspectRatio >= 0 && o.aspectRatio <= 2 ? kAspects[o.aspectRatio]
                     : o.aspectRatio == 3                     ? Text("PCSTRING_FROMSCREENRES")
                                                              : Text(labelKey));
    } else if (Named(name, "TextureQuality")) {
        labelKey = "PCSTRING_TEXTUREQUALITY";
        Write(value, Text(o.textureQuality ? "PCSTRING_HIGH" : "PCSTRING_LOW"));
    } else if (Named(name, "EnhancedGraphics")) {
        labelKey = "PCSTRING_HIRESASSETS";
        Write(value, OnOff(o.hiresPending != 0));
        greyable = true;
        grey = !RyIsEnhancedGraphicsAvailable();
    } else if (Named(name, "Brightness")) {
        // Ready text and not a key, as it comes from the bank directly; it takes precedence over
        // labelKey below.
        labelText = BankText("SCREEN_BRIGHTNESS");
        // Brightness has no value text here. The bar gets three times the stored value, so 15.0
        // plays to 45.
        if (GUIDrawObject* bar = GUIDrawObject_FindInTree(entry, "Bar"))
            PlayEngine::StartPlay(bar, true, 1, 0.0f, 3.0f * o.brightness, -1);
    } else if (Named(name, "FSAA")) {
        labelKey = "PCSTRING_FSAA";
        Write(value, FsaaValue(video, o));
        greyable = true;
        // Stepping limits grey this entry only while useHires is off.
        grey = !s.useHires && !Options_FsaaSteppingAllowed(&video);
    } else if (Named(name, "Shadows")) {
        labelKey = "PCSTRING_SHADOWS";
        // A stored choice of on still reads as off while antialiasing is pending, unless
        // shadowMethod is 1: pendingFsaa 2 with method 0 shows off. The snapshot itself keeps the
        // choice.
        Write(value, OnOff(o.shadows && (video.pendingFsaa == 0 || s.shadowMethod == 1)));
    } else if (Named(name, "Bloom")) {
        labelKey = "PCSTRING_BLOOM";
        Write(value, OnOff(o.bloom != 0));
    } else if (Named(name, "DepthOfField")) {
        labelKey = "PCSTRING_DOF";
        Write(value, OnOff(o.depthOfField != 0));
        greyable = true;
        grey = !s.dofAllowed;
    } else if (Named(name, "Ambient")) {
        labelKey = "PCSTRING_SSAO";
        Write(value, OnOff(o.ambientOcclusion != 0));
    } else if (Named(name, "OptionsBlur")) {
        // No label key is set, so the label write below gets null and the file's label stays.
        Write(value, OnOff(o.motionBlur != 0));
        greyable = true;
        grey = !s.motionBlurAllowed;
    } else if (Named(name, "Restore")) {
        labelKey = "PCSTRING_APPLYDEFAULTS";
        Grey(label, false);
    } else if (Named(name, "Accept")) {
        const bool same = !Options_SnapshotDiffers(&o) && !RyVideoOptionsChanged(&video);
        labelKey = same ? "PCSTRING_BACK" : "PCSTRING_ACCEPT";
        // The accept label follows the changes, so it is written every frame.
        Write(label, Text(labelKey));
        // Leaving here makes this label independent of writeLabels and skips the greying and the
        // widths.
        return;
    }
    // Entries not marked greyable keep whatever alpha they have; they are not reset to full.
    if (greyable) {
        Grey(value, grey);
        if (!Named(name, "OptionsBlur")) // its label is the page file's own
            Grey(label, grey);
    }
    if (writeLabels) {
        // Ready text first, then the looked-up key, and null when there is neither, which writes
        // nothing.
        Write(label, labelText ? labelText : labelKey ? Text(labelKey) : nullptr);
        WidthsFor(name, label, value);
    }
}

} // namespace

// Refreshes the entries of one page from gOptionsPageSnapshot. Values are written on each call,
// labels only until the page is seen to hold them.
void OptionsPage_WriteTexts(GUIMenu* menu, bool effects)
{
    if (!menu)
        return;
    uint8_t& written = gOptionsLabelsWritten[effects ? 1 : 0];
    const OptionsSnapshot& o = gOptionsPageSnapshot;
    const int32_t count = menu->VisibleCount();
    // The first entry stands for the whole page. If its label does not match yet, this call writes
    // all labels and a later call finds the match and sets the flag. If another entry is visible
    // first, the flag stays 0 and the labels are written again each time.
    if (!written && count > 0) {
        GUIDrawObject* first = menu->VisibleAt(0);
        const char* firstName = effects ? "FSAA" : "Resolution";
        const char* firstLabel = Text(effects ? "PCSTRING_FSAA" : "PCSTRING_SCREEN_RES");
        if (first && Named(first->Name(), firstName) &&
            Shows(dynamic_cast<GUIText*>(GUIDrawObject_FindInTree(first, "Text")), firstLabel))
            written = 1;
    }
    for (int32_t i = 0; i < count; ++i)
        if (GUIDrawObject* entry = menu->VisibleAt(i))
            EntryTexts(entry, o, !written);
}

// Chooses the prompts for the entry that the given code leads to, not the one selected now, by
// repeating the menu's step on a local index.
void OptionsPage_UpdatePrompts(GUIMenu* menu, uint32_t code)
{
    if (!menu)
        return;
    const int32_t count = menu->VisibleCount();
    int32_t index = menu->AbsoluteSelection(0);
    // In the effects menu a step down stops one entry earlier: with 8 visible entries the last
    // index is 6, elsewhere 7.
    const int32_t last = count - (Named(menu->Name(), "EffectsSettingsMenu") ? 2 : 1);
    // The index stops at both ends and does not wrap; other codes leave it where it is.
    if (code == kGUIEventInputFirst && index > 0)
        --index;
    else if (code == kGUIEventInputFirst + 1 && index < last)
        ++index;
    GUIDrawObject* entry = menu->VisibleAt(index);
    // Only these two entries are chosen and not adjusted. A null entry counts as adjustable.
    const bool select = entry && (Named(entry->Name(), "Restore") || Named(entry->Name(), "Accept"));
    GUIDrawObject* page = GUIObject_FindPage(menu);
    if (!page)
        return;
    // The two prompts get opposite states, so when the page has both, exactly one is set to show.
    if (GUIDrawObject* prompt = GUIDrawObject_FindInTree(page, "SelectPrompt"))
        FrameworkGUIObject_SetShown(prompt, select);
    if (GUIDrawObject* prompt = GUIDrawObject_FindInTree(page, "AdjustPrompt"))
        FrameworkGUIObject_SetShown(prompt, !select);
}
