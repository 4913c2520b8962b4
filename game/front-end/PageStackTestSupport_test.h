#pragma once

// The real menu stack holding pages of the test's own: each page id given is
// registered with no handlers of its own (only a row count, so that a pushed
// row is kept), so a page pushed or popped shows on the stack and runs
// nothing else. Everything it changes comes back when it goes.

#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace game::test {

class PageStack {
public:
    explicit PageStack(std::initializer_list<int32_t> pages)
        : savedMenus_(std::make_unique<MenuSystem>(gMenuSystem)), savedInput_(gMenuInput)
    {
        for (int32_t id : pages) {
            MenuRegistration r{};
            r.id = uint32_t(id);
            r.draw = [](MenuState* state) { state->entry = kRows; };
            r.savedItems[0] = r.savedItems[1] = 0xFFFF;
            rows_.push_back(r);
        }
        gMenuSystem = MenuSystem{};
        Menu_RegisterGameMenus(rows_.data(), int32_t(rows_.size()), 0, 0, 0);
        Menu_ResetStack();
    }
    ~PageStack()
    {
        gMenuSystem = *savedMenus_;
        gMenuInput = savedInput_;
    }
    PageStack(const PageStack&) = delete;
    PageStack& operator=(const PageStack&) = delete;

    // Opens these pages, the first at the bottom.
    void Open(std::initializer_list<int32_t> pages)
    {
        for (int32_t id : pages)
            Menu_Push(uint32_t(id), -1);
    }
    // The pages on the stack, the bottom first.
    std::vector<int32_t> Pages() const
    {
        std::vector<int32_t> out;
        for (int32_t level = 0; level < Menu_Depth(); ++level)
            out.push_back(PageAt(level));
        return out;
    }
    // The pages on the stack with their selected rows, the bottom first.
    std::vector<std::pair<int32_t, int32_t>> PagesAndRows() const
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t level = 0; level < Menu_Depth(); ++level)
            out.push_back({PageAt(level), int32_t(gMenuSystem.stack.levels[level].items[1])});
        return out;
    }

private:
    static constexpr int16_t kRows = 8;
    static int32_t PageAt(int32_t level)
    {
        const MenuState& state = gMenuSystem.stack.levels[level];
        return state.menuIndex < gMenuSystem.count ? int32_t(gMenuSystem.registrations[state.menuIndex].id) : -1;
    }

    std::vector<MenuRegistration> rows_;
    std::unique_ptr<MenuSystem> savedMenus_;
    MenuInputState savedInput_;
};

} // namespace game::test
