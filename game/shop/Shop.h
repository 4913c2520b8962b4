#pragma once

// The hub's shop: the record a shop level owns, the category and item base
// classes, the selection grid, the caption line, the purchase rules and the
// shop camera. The sales, code, clip and level-select categories derive from
// the category base.

#include "gameapi/framework/CSList.h"

#include <cstddef>
#include <cstdint>
#include <new>

struct WorldInfo;
struct ShopSpecialEntry;
class ShopItemBase;

constexpr int32_t kShopSlots = 9;
constexpr uint32_t kShopMenuId = 17;
constexpr uint32_t kLevelShopFlag = 1u << 27;
constexpr int32_t kShopSoundMove = 68;
constexpr int32_t kShopSoundRefused = 71;
constexpr int32_t kShopSoundBought = 278;
constexpr int32_t kShopTextLocked = 108;
constexpr float kShopPulseRate = 3.0f;
constexpr float kShopStudFlashSeconds = 1.5f;

enum ShopSlot : int32_t {
    kShopSlotNone = 0,
    kShopSlotCharacters = 1,
    kShopSlotExtras = 2,
    kShopSlotCodes = 3,
    kShopSlotGoldBricks = 4,
    kShopSlotClips = 5,
    kShopSlotUnused = 6,
    kShopSlotLevelSelect = 7,
    kShopSlotSpells = 8,
};

enum ShopItemState : uint32_t { kShopItemLocked = 0, kShopItemForSale = 1, kShopItemOwned = 2 };
enum ShopDirection : int32_t { kShopLeft = 0, kShopRight = 1, kShopUp = 2, kShopDown = 3 };

// The six pressed-this-frame flags the shop reads of the menu's pad record.
struct MenuPadRecord {
    uint8_t up = 0, down = 0, left = 0, right = 0, accept = 0, back = 0;
};
struct MenuState;
// The record of what the menu input step gave the menu this frame: its four
// direction steps and its accept and back buttons (all clear for null).
MenuPadRecord MenuPadRecord_FromMenu(const MenuState* state);

struct ShopModelHandle {
    void* scene = nullptr;
    void* special = nullptr;
};

// Shop objects live on engine heap 0 and are freed by their owners.
struct ShopHeapObject {
    static void* operator new(size_t size);
    static void* operator new(size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, const std::nothrow_t&) noexcept;
};

class ShopItemBase : public CSListLink<ShopItemBase>, public ShopHeapObject {
public:
    virtual ~ShopItemBase() = default;
    virtual void Draw(const float* position, float scale, int32_t pitch, int32_t yaw, int32_t, int32_t,
                      int32_t secondModel, float opacity)
    {
        (void)position, (void)scale, (void)pitch, (void)yaw, (void)secondModel, (void)opacity;
    }
    char name[64] = {};
    uint32_t price = 0;
    int32_t index = -1; // -1: no id, never refreshed
    ShopModelHandle model;
    ShopSpecialEntry* modelRecord = nullptr;
    ShopSpecialEntry* secondModelRecord = nullptr;
    uint32_t state = kShopItemLocked;
    int32_t spin = 0;
};

class ShopCategoryBase : public ShopHeapObject {
public:
    explicit ShopCategoryBase(const char* label) : name(label) {}
    virtual void RefreshItemStates();
    virtual ~ShopCategoryBase();
    virtual void DrawStudCounters();
    virtual void PrintCaption(const char* text, int32_t emphasised, uint32_t colour);
    virtual void PrintPrice(uint32_t price) = 0;
    virtual void PrintLocked() = 0;
    virtual uint8_t Update(const MenuPadRecord* pad) = 0;
    virtual void Draw() = 0;
    virtual void Tick() {}
    virtual void DrawHud();
    virtual void GetCamera(float* position, float* target) = 0;
    virtual uint8_t Buy(ShopItemBase*) { return 0; }
    virtual uint8_t UsesShopCamera() { return 1; }
    virtual uint8_t IsUnlocked(ShopItemBase*) { return 0; }
    virtual uint8_t IsOwned(ShopItemBase*) { return 0; }

    ShopCategoryBase(const ShopCategoryBase&) = delete;
    ShopCategoryBase& operator=(const ShopCategoryBase&) = delete;

    // Moves the selection on the grid; 1 when it changed.
    int32_t MoveSelection(int32_t direction, int32_t resetFade);
    // Adds an item (owned by the category from now on); the first one added is selected.
    void AddItem(ShopItemBase* item);
    // Adds a plain item of that name, price and id; false when there is no memory for it.
    bool AddItem(const char* itemName, uint32_t price, int32_t index);
    // The price rule every sales category follows: 1 bought, 0 refused.
    // A refusal for want of studs plays the refused sound when asked.
    uint8_t Purchase(ShopItemBase* item, int32_t refusedSound);
    // The category's kind for the browsing query: 1 for the sales counters.
    virtual int32_t IsSales() const { return 1; }
    // The camera path's two first points, when it has them.
    void CameraFromPath(float* position, float* target) const;

    ShopItemBase* selected = nullptr;
    CSListHeader<ShopItemBase> items;
    const char* name = nullptr;
    float fade = 0.0f;
    float captionPulse = 1.0f;
    int32_t columns = 0;
    uint8_t wrap = 0;
    void* buyPath = nullptr;
    void* cameraPath = nullptr;
};

struct Shop : ShopHeapObject {
    float* clipViewerMessage = nullptr;
    ShopCategoryBase* current = nullptr;
    ShopCategoryBase* slots[kShopSlots] = {};
    uint8_t slotCount = 0;
    uint32_t bought = 0;
};

// Centred text of the GUI text box, the spacing its box width (0: the box's default);
// opacity 128 is opaque; colours packed red in the lowest byte.
void Shop_PrintCentred(const char* text, float x, float y, float size, float spacing, float opacity, uint32_t colour);

// The shop state the categories share.
struct ShopShared {
    float lockedPulse = 1.0f;
    ShopCategoryBase* goldBrickCarouselOff = nullptr;
    int32_t codeMessage = -1;
    float codeMessageTimer = 0.0f;
    int32_t codeResult = 0;
    uint8_t chosenClip = 0;
    int32_t chosenClipNumber = -1;
    uint8_t returningFromClip = 0;
    int32_t levelMapCorner[3] = {};
    int32_t levelMapSelection[2] = {};
};
extern ShopShared gShopShared;

void Shop_Create(Shop* shop, ShopSpecialEntry* specials, int32_t count, WorldInfo* world);
// Gives a loaded level with the shop flag its shop, once.
void Shop_CreateForLevel(WorldInfo* world, ShopSpecialEntry* specials, int32_t count);
// Destroys the world's shop and its categories.
void Shop_Destroy(WorldInfo* world);
int32_t Shop_SelectCategory(Shop* shop, int32_t n);
void Shop_Open(Shop* shop);
void Shop_Close(Shop* shop);
uint8_t Shop_Update(Shop* shop, const MenuPadRecord* pad);
void Shop_TickAll(Shop* shop);
void Shop_DrawAll(Shop* shop);
void Shop_DrawHud(Shop* shop);
int32_t Shop_UsesShopCamera(Shop* shop);
void Shop_GetCamera(Shop* shop, float* position, float* target);
int32_t Shop_IsBrowsing(Shop* shop);
int32_t Shop_IsClipViewer(Shop* shop);
int32_t Shop_IsLevelSelect(Shop* shop);

// The shop's character entries (40-byte records): whether one is offered and whether it was bought.
constexpr int32_t kShopCharacterEntries = 44;
int32_t ShopCharacters_IsEnabled(int32_t entry);
int32_t ShopCharacters_IsBought(int32_t entry);
