#pragma once

// The shop's sounds on the game's real sound thing: each sound the shop plays
// starts a voice, and Heard answers the shop's sound ids in the order they started.

#include "game/shop/Shop.h"
#include "game/shop/ShopCodes.h"
#include "game/shop/ShopLevelSelect.h"
#include "game/sound/GameSoundsScope_test.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace game::test {

class ShopSounds {
public:
    ShopSounds()
        : sounds_{kShopSoundMove,    kShopSoundRefused, kShopSoundBought, kShopSoundCodeOk1,
                  kShopSoundCodeOk2, kShopSoundAccept,  kShopSoundBack}
    {
    }
    bool ok() const { return sounds_.ok(); }
    // The ids started since the last Clear, in start order.
    const std::vector<int32_t>& Heard()
    {
        for (const std::string& name : sounds_.TakeStarted())
            heard_.push_back(name.rfind("sfx", 0) == 0 ? std::atoi(name.c_str() + 3) : -1);
        return heard_;
    }
    void Clear()
    {
        Heard();
        heard_.clear();
    }

private:
    GameSounds sounds_;
    std::vector<int32_t> heard_;
};

} // namespace game::test
