#pragma once

// The game's text table: small integer ids to the texts of the current
// language, built once over the string banks at the permanent load; also the
// game font and the button glyph set.

#include <cstdint>

struct RyQFnt;

struct KuboTextKey {
    int32_t id;
    const char* key;
};

constexpr int32_t kKuboTextCount = 276;
constexpr int32_t kKuboTextFirstExtra = 209;
constexpr int32_t kKuboTextStudTotal = 93;

class KuboapiText {
public:
    KuboapiText() = default;
    virtual ~KuboapiText() = default;

    // The text of id; the out-of-range placeholder outside [0, count).
    const char* GetText(int32_t id) const;
    // 1 for the texts of ids 0, 1 and 2 and the string bank's not-found text
    // (by address).
    int32_t IsMissingText(const char* text) const;
    // The same on the text stored at id; the caller keeps id below count.
    int32_t IsMissingTextId(int32_t id) const;
    void InitWithCount(int32_t count, uint8_t** cursor, uint8_t* const* end);
    void Init(uint8_t** cursor, uint8_t* const* end);
    // Fills ids 209 to count - 1 from the table (ended by an id of 0).
    void AddNamedIds(const KuboTextKey* table);
    // 1 when a loaded permanent resource named "FONT" was attached.
    int32_t AttachLoadedFont();
    // Loads the font of the language record and the button glyphs, while the
    // buffer has room.
    void LoadFont(uint8_t** cursor, uint8_t* const* end);
    // 1 when the id was looked up in a string bank.
    int32_t WasLookedUp(int32_t id) const;

    const char** table = nullptr;
    uint32_t* lookedUp = nullptr;
    int32_t count = 0;
    int32_t languageRecord = 0;

private:
    void LookUp(int32_t id, const char* key);
};

extern KuboapiText gKuboapiText;
// The quick font of game text; null until attached or loaded.
extern RyQFnt* gKuboCurrentFont;
// Set before the game font loads.
extern int32_t gKuboFontsLoaded;
// The system menus' copy of the stud-total text.
extern const char* SystemMenuTextSlot;

// The two key tables: ids 7 to 208, then the extra ids 209 to 275 ended by an
// id of 0.
extern const KuboTextKey kKuboApiKeys[202];
extern const KuboTextKey kKuboExtraKeys[68];

// The text of id in the global table (the services other units reach).
const char* GameText_Get(int32_t id);
// The text of a string-bank key that no id names (the hub's labels); the
// key-not-found placeholder, which IsMissingText reports, when no bank
// holds it.
const char* GameText_GetByKey(const char* key);
