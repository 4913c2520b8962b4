/*
 * Checks the order and starting values of a new registry and the way it claims bits from
 * g_tlsBits. That mask is global, so the second test sets it by hand and clears it at the end.
 */
#include "ry2api/rycore/rythreadcontext.h"

#include "ry2api/rycore/RyTestSupport_test.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(RyThreadContexts, RegistryChainsTheStatisticsRecordsBehindTheRenderStream)
{
    uint32_t bitsBefore = g_tlsBits;
    RyThreadContextRegistry* registry = RyThreadTlsCreate();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(RyThreadContexts, registry);
    EXPECT_EQ(g_tlsBits, bitsBefore | (1u << registry->tlsBit));
    EXPECT_EQ(registry->minusOne, -1);
    EXPECT_EQ(registry->limit, 1000u);
    EXPECT_GE(registry->pool.lockId, 1);
    std::vector<std::string> names;
    for (RyThreadContextRecord* r = registry->head; r; r = r->next) {
        names.push_back(r->name);
        // None of the five names is exactly "Main" or "Render", so no record has the flag or
        // buffers.
        EXPECT_EQ(r->threadFlag, 0);
        EXPECT_EQ(r->buffers[0], nullptr);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Render Stream", "GPU - Total", "GPU - Pipe 0", "GPU - Pipe 1",
                                               "GPU - Pipe 2"}));
    EXPECT_EQ(registry->count, 5u);
}

TEST(RyThreadContexts, EachRegistryTakesTheLowestFreeBitUntilNoneIsLeft)
{
    // 0x0B is 1011 in binary, so bit 2 is the lowest one free.
    g_tlsBits = 0x0000000Bu;
    RyThreadContextRegistry registry{};
    RyThreadInitTls(&registry);
    EXPECT_EQ(registry.tlsBit, 2u);
    g_tlsBits = 0xFFFFFFFFu;
    std::string text = ry::test::FatalText([] {
        RyThreadContextRegistry another{};
        RyThreadInitTls(&another);
    });
    EXPECT_EQ(text, "rycore/rythread_gen:33: failed assertion `g_tlsBits != 0xFFFFFFFF'\n");
    // A mask left full would make the next registry built in this process fail.
    g_tlsBits = 0;
}

} // namespace
