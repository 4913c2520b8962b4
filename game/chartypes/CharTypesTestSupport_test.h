#pragma once

// A resource loader over a test arena for as long as the scope lives, and a
// character table of the test's own records, found from a context of its own.

#include "game/chartypes/CharTable.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "ry2api/rycore/rythread_gen.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace chartypes::test {

struct LoaderScope {
    LoaderScope()
    {
        RyThreadInitMain();
        loader = ResLoader_Create(reinterpret_cast<intptr_t>(&cursor), reinterpret_cast<intptr_t>(&end), 6);
    }
    ~LoaderScope()
    {
        if (loader)
            ResLoader_Destroy();
    }
    LoaderScope(const LoaderScope&) = delete;
    LoaderScope& operator=(const LoaderScope&) = delete;

    std::vector<uint8_t> arena = std::vector<uint8_t>(64 * 1024);
    uint8_t* cursor = arena.data();
    uint8_t* end = arena.data() + arena.size();
    ResourceLoader* loader = nullptr;
};

// A character table of the given size holding the records (in their order),
// bound to the scope's context, which is the loader's current one while the
// scope lives; the table and the context before come back afterwards.
class RecordTableScope {
public:
    RecordTableScope(int32_t types, std::initializer_list<CharRecord*> records) : keptTable_(gCharTable)
    {
        gCharTable = nullptr;
        CharTable_Create(types, 878, nullptr, nullptr);
        if (!gResourceLoader)
            loader_ = std::make_unique<LoaderScope>();
        keptCurrent_ = gResourceLoader->current;
        gResourceLoader->current = &context_;
        for (CharRecord* r : records)
            Add(r);
    }
    ~RecordTableScope()
    {
        gResourceLoader->current = keptCurrent_;
        loader_.reset();
        CharTable_Destroy();
        gCharTable = keptTable_;
    }
    RecordTableScope(const RecordTableScope&) = delete;
    RecordTableScope& operator=(const RecordTableScope&) = delete;

    void Add(CharRecord* r)
    {
        r->context = &context_;
        CharTable_AddRecord(nullptr, r);
        CharTable_BindContext(nullptr, &context_);
    }

private:
    CharTable* keptTable_ = nullptr;
    ResContext context_{};
    std::unique_ptr<LoaderScope> loader_;
    ResContext* keptCurrent_ = nullptr;
};

} // namespace chartypes::test
