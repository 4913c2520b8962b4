/*
 * Checks that the factory makes DirectSound in either ready state and gives null for an unknown or
 * null id.
 */
#include "Tevra/Source/DirectInput/TvrClassFactory.h"

#include "Tevra/Source/DirectSound/TvrDirectSound.h"
#include "host/sound/SoundManager.h"

#include <gtest/gtest.h>

TEST(TvrClassFactory, DirectSoundAlwaysUnknownIdsNever)
{
    host::sound::SetManualOutput(true);
    for (bool ready : {false, true}) {
        TvrSetClassFactoryReady(ready);
        auto* made = static_cast<Pellum::IUnknown*>(TvrClassFactory(&IID_IDirectSound));
        ASSERT_NE(made, nullptr) << ready;
        EXPECT_NE(dynamic_cast<Tevra::ImpDirectSound*>(made), nullptr);
        EXPECT_EQ(made->GetRefCount(), 1);
        // Zero after a single release shows that the caller held the only reference.
        EXPECT_EQ(made->Release(), 0u);
    }
    GUID unknown = IID_IDirectSound;
    unknown.Data4[7] ^= 1; // one byte off
    EXPECT_EQ(TvrClassFactory(&unknown), nullptr);
    EXPECT_EQ(TvrClassFactory(nullptr), nullptr);
    // The flag is process-wide, so it is put back for later tests.
    TvrSetClassFactoryReady(false);
}
