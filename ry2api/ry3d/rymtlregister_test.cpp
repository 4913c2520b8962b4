#include "ry2api/ry3d/rymtlregister.h"

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderstartup.h"
#include "ry2api/rycore/ryinithardware.h"
#include "platform/foundation/system/CDebugLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class MtlRegister : public ::testing::Test {
protected:
    void Init(int32_t capacity) { RyMtlDisplayInit(capacity); }
    // The materials die with the test: leave no registration pointing at them.
    void TearDown() override { RyDListGlobalInit(0); }
    RYMTL* NewMaterial()
    {
        materials.push_back(std::make_unique<RYMTL>());
        return materials.back().get();
    }
    std::vector<std::unique_ptr<RYMTL>> materials;
};

TEST_F(MtlRegister, AcquiringTwiceKeepsOneSlotWithUsageMinusTwo)
{
    Init(8);
    EXPECT_GE(ryMtlLock, 1);
    EXPECT_TRUE(ryDListGlobal.set.flags & RY_DLSET_REGISTERED);
    RYMTL* m = NewMaterial();
    EXPECT_EQ(RyMtlDListAcquire(m), 1);
    EXPECT_EQ(RyMtlDListAcquire(m), 1);
    int slots = 0;
    for (int32_t i = 0; i < ryDListGlobal.capacity; ++i)
        slots += ryDListGlobal.table[i] == m;
    EXPECT_EQ(slots, 1);
    EXPECT_EQ(ryDListGlobal.usage[0], -2);
    ASSERT_NE(m->dlistRecord, nullptr);
    EXPECT_EQ(m->dlistRecord->slot, 0);

    // The header block: two jumps to its end command around the material.
    const RyDListCmd* h = m->dlistRecord->header;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h[0].opcode, 0x85);
    EXPECT_EQ(h[0].operand, RyDListOperand(&h[3]));
    EXPECT_EQ(h[1].opcode, 0x80);
    EXPECT_EQ(h[1].kind, 3);
    EXPECT_EQ(h[1].operand, RyDListOperand(m));
    EXPECT_EQ(h[2].opcode, 0x8B);
    EXPECT_EQ(h[3].opcode, 0x84);
    EXPECT_EQ(h[3].kind, 4);
    EXPECT_EQ(h[3].operand, 0u);

    // A slot already counted up keeps counting up.
    ryDListGlobal.usage[0] = 3;
    EXPECT_EQ(RyMtlDListAcquire(m), 1);
    EXPECT_EQ(ryDListGlobal.usage[0], 4);
}

TEST_F(MtlRegister, RegisterQueuesUntilTheListIsFullAndSlotsRunOut)
{
    Init(3);
    RYMTL* a = NewMaterial();
    RYMTL* b = NewMaterial();
    RYMTL* c = NewMaterial();
    RYMTL* d = NewMaterial();
    RyMtlRegister(a);
    RyMtlRegister(b);
    RyMtlRegister(c);
    EXPECT_EQ(ryDListGlobal.newCount, 3);
    EXPECT_EQ(ryDListGlobal.table[2], c);
    EXPECT_NE(a->dlistRecord->header, b->dlistRecord->header);

    // The list of created materials is full: d is not registered.
    RyMtlRegister(d);
    EXPECT_EQ(ryDListGlobal.newCount, 3);
    EXPECT_EQ(d->dlistRecord, nullptr);
    // Every slot is taken: acquiring refuses.
    EXPECT_EQ(RyMtlDListAcquire(d), 0);
    EXPECT_EQ(d->dlistRecord, nullptr);
}

// The engine's default count of material records fits the display lists:
// a default start logs nothing about them; only a larger count is warned
// about, once, with the count that avoids it.
TEST_F(MtlRegister, TheDefaultMaterialCountFitsAndOnlyALargerOneIsWarnedAbout)
{
    CDebugLog* log = CDebugLog::GetInstance();
    const UInt32 outputs = log->GetOutputs();
    log->SetOutputs(kLogConsole);
    testing::internal::CaptureStderr();
    Init(int32_t(RyStartupOptions().materialCount));
    const int32_t defaultCapacity = ryDListGlobal.capacity;
    const std::string quiet = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    Init(5000);
    const int32_t clamped = ryDListGlobal.capacity;
    Init(5000);
    const std::string warned = testing::internal::GetCapturedStderr();
    log->SetOutputs(outputs);

    EXPECT_EQ(defaultCapacity, int32_t(RyStartupOptions().materialCount));
    EXPECT_EQ(quiet.find("material records"), std::string::npos) << quiet;
    EXPECT_EQ(clamped, RY_DLIST_CAPACITY_MAX);
    const std::string advice = "at most " + std::to_string(RY_DLIST_CAPACITY_MAX) + " material records";
    EXPECT_NE(warned.find("5000 material records asked for"), std::string::npos) << warned;
    EXPECT_NE(warned.find(advice), std::string::npos) << warned;
    EXPECT_EQ(warned.find("asked for"), warned.rfind("asked for")) << "warned twice: " << warned;
}

} // namespace
