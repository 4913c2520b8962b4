#include "game/builder/BuilderPages.h"

#include "game/builder/BuilderPlayerStates.h"
#include "platform/foundation/system/Pending.h"

// Until the pages exist, a page hands its player back to roaming and shows
// nothing.

namespace {

void BackToRoaming(BuilderEditor* builder, CharacterInstance* character)
{
    Builder_SetPlayerState(builder, character, 1);
}

} // namespace

float gBuilderPageFrameTime = 0.0f;

#define BUILDER_PENDING_PAGE(Name)                                                    \
    void Name(BuilderEditor* b, WorldInfo*, CharacterInstance* c)                     \
    {                                                                                 \
        PENDING(#Name);                                                               \
        BackToRoaming(b, c);                                                          \
    }
#define BUILDER_PENDING_PAGE_RESULT(Name)                                             \
    int32_t Name(BuilderEditor* b, WorldInfo*, CharacterInstance* c)                  \
    {                                                                                 \
        PENDING(#Name);                                                               \
        BackToRoaming(b, c);                                                          \
        return 0;                                                                     \
    }

BUILDER_PENDING_PAGE_RESULT(Builder_ItemPage)
BUILDER_PENDING_PAGE(Builder_CharacterPage)
