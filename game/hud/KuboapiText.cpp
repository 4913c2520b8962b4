#include "game/hud/KuboapiText.h"

#include "gameapi/framework/FrameworkText.h"
#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/GUIThing.h"
#include "ry2api/rycore/ryframe.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/ryqfnt.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rystringbank.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr const char* kPlaceholders[7] = {
    "#",
    "?*?",
    "INVALID STRING ID",
    "INVALID ID - OUT OF INDEX ARRAY RANGE",
    "***TEXT STRING ERROR*** Please update the text string in the DevAduz Editor",
    "***TEXT STRING ERROR*** No valid name entry in character text file",
    nullptr, // the string bank's not-found text
};

const char* Placeholder(int32_t id) { return id == 6 ? RyStringBankMissing : kPlaceholders[id]; }

// The language record whose font game text uses; a language the table lacks
// becomes 23 and takes the first record.
int32_t ChooseLanguageRecord()
{
    const int32_t current = RyLangGetCurrent();
    if (current == RyLanguageTable[0].id)
        return 0;
    for (int32_t i = 1; RyLanguageTable[i].id != RY_LANG_NONE; ++i)
        if (RyLanguageTable[i].id == current)
            return i;
    RyLangSetCurrent(RY_LANG_NONE);
    return 0;
}

// Rounds the cursor up and takes bytes, zeroed; null when they do not fit.
void* Take(uint8_t** cursor, uint8_t* const* end, size_t bytes, size_t alignment)
{
    if (!cursor || !*cursor || !end || !*end)
        return nullptr;
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + alignment - 1) & ~(uintptr_t)(alignment - 1);
    const uintptr_t limit = reinterpret_cast<uintptr_t>(*end);
    if (at > limit || limit - at < bytes)
        return nullptr;
    *cursor = reinterpret_cast<uint8_t*>(at + bytes);
    std::memset(reinterpret_cast<void*>(at), 0, bytes);
    return reinterpret_cast<void*>(at);
}

// A font the GUI has loaded already, by its asset name: its copy for the
// screen's layer 1 (where the game's screen text draws), else its base font.
RyQFnt* GUILoadedFont(const char* name)
{
    std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
    auto* font = static_cast<GameGUI::GUIFont*>(GUI_Fonts().Find(name));
    if (!font)
        return nullptr;
    return font->layerFonts[1] ? font->layerFonts[1] : font->baseFont;
}
// The game's font is the GUI text module's default font: the HUD, the
// world texts and every screen print with it.
RyQFnt* LoadQuickFont(const char* path, uint8_t** cursor, uint8_t* const* end)
{
    RyQFnt* font = RyQFntLoadFile(path, cursor, end ? *end : nullptr);
    if (font)
        gFrameworkFonts.mainFont = font;
    return font;
}
RyQFnt* LoadGlyphSet(const char* folder, const char* name, float scale, uint8_t** cursor, uint8_t* const* end)
{
    char path[256];
    std::snprintf(path, sizeof path, "%s%s", folder, name);
    RyQFnt* glyphs = RyQFntLoadFile(path, cursor, end ? *end : nullptr);
    if (glyphs) {
        gFrameworkFonts.buttonFont = glyphs;
        gFrameworkFonts.fontScale = scale;
    }
    return glyphs;
}

} // namespace

KuboapiText gKuboapiText;
RyQFnt* gKuboCurrentFont = nullptr;
int32_t gKuboFontsLoaded = 0;
const char* SystemMenuTextSlot = nullptr;


const char* KuboapiText::GetText(int32_t id) const
{
    if (!table || id < 0 || id >= count)
        return kPlaceholders[3];
    return table[id];
}

int32_t KuboapiText::IsMissingText(const char* text) const
{
    if (text == RyStringBankMissing)
        return 1;
    if (!table)
        return 0;
    return (text == table[0] || text == table[1] || text == table[2]) ? 1 : 0;
}

int32_t KuboapiText::IsMissingTextId(int32_t id) const { return table ? IsMissingText(table[id]) : 1; }

int32_t KuboapiText::WasLookedUp(int32_t id) const
{
    if (!lookedUp || id < 0 || id >= count)
        return 0;
    return (lookedUp[id / 32] >> (id % 32)) & 1;
}

void KuboapiText::InitWithCount(int32_t newCount, uint8_t** cursor, uint8_t* const* end)
{
    count = newCount;
    Init(cursor, end);
}

void KuboapiText::LookUp(int32_t id, const char* key)
{
    if (id <= 0 || !key || id >= count)
        return;
    const char* text = RyStringBankFind(key);
    table[id] = text == RyStringBankMissing ? kPlaceholders[2] : text;
    lookedUp[id / 32] |= 1u << (id % 32);
}

void KuboapiText::Init(uint8_t** cursor, uint8_t* const* end)
{
    // The font loaded just before stays: the load order attaches or loads it
    // first, and clearing it here would lose it.
    lookedUp = nullptr;
    table = nullptr;
    languageRecord = ChooseLanguageRecord();

    // Too small a count still holds the placeholders.
    const int32_t slots = count < 7 ? 7 : count;
    if (count < 7)
        count = 7;
    table = static_cast<const char**>(Take(cursor, end, sizeof(const char*) * size_t(slots), alignof(const char*)));
    if (table)
        lookedUp = static_cast<uint32_t*>(Take(cursor, end, sizeof(uint32_t) * size_t((slots + 31) / 32), 4));
    if (!table || !lookedUp) {
        table = nullptr;
        lookedUp = nullptr;
        SystemMenuTextSlot = kPlaceholders[3];
        return;
    }
    for (int32_t id = 0; id < 7; ++id)
        table[id] = Placeholder(id);
    for (int32_t id = 7; id < count; ++id)
        table[id] = kPlaceholders[0];

    RySetContextName("KuboAPI");
    for (const KuboTextKey& k : kKuboApiKeys)
        LookUp(k.id, k.key);
    RySetContextName(nullptr);

    SystemMenuTextSlot = GetText(kKuboTextStudTotal);
}

void KuboapiText::AddNamedIds(const KuboTextKey* keys)
{
    if (!table || !keys || count <= kKuboTextFirstExtra)
        return;
    // Records 0 .. count - 210; the end record stops a count past the table.
    for (int32_t i = 0; i < count - kKuboTextFirstExtra; ++i) {
        if (keys[i].id == 0 && !keys[i].key)
            break;
        LookUp(keys[i].id, keys[i].key);
    }
}

int32_t KuboapiText::AttachLoadedFont()
{
    RyQFnt* font = GUILoadedFont("FONT");
    if (!font)
        return 0;
    gKuboCurrentFont = font;
    RyCurrentFont = font;
    gFrameworkFonts.mainFont = font;
    return 1;
}

void KuboapiText::LoadFont(uint8_t** cursor, uint8_t* const* end)
{
    if (!cursor || !end || !*cursor || *cursor >= *end)
        return;
    languageRecord = ChooseLanguageRecord();
    char path[128];
    std::snprintf(path, sizeof path, "gui\\font\\%s", RyLanguageTable[languageRecord].font);
    gKuboFontsLoaded = 1;
    gKuboCurrentFont = LoadQuickFont(path, cursor, end);
    LoadGlyphSet("stuff\\text\\", "buttons_PC", 1.0f, cursor, end);
}

const char* GameText_Get(int32_t id) { return gKuboapiText.GetText(id); }

const char* GameText_GetByKey(const char* key)
{
    const char* text = key && key[0] ? RyStringBankFind(key) : RyStringBankMissing;
    return text == RyStringBankMissing ? kPlaceholders[2] : text;
}
