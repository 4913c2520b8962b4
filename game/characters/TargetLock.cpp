/*
 * Records a picked target on a character and mirrors it into the action block. A character without
 * a target list holds one target in its own record, while one with a list gets a hover object and,
 * for a visible target, a kept entry. Only a target that counts as new reaches the second half,
 * which restarts the fade, copies the points and rumbles the pad.
 */
#include "game/characters/TargetLock.h"

#include "game/actions/Targets.h"
#include "game/characters/CharacterInstance.h"
#include "game/actions/AimCursor.h"

#include <cstring>
#include <new>

namespace {

void Copy3(float out[3], const float in[3]) { std::memcpy(out, in, sizeof(float) * 3); }

} // namespace

void Character_LockTarget(CharacterInstance* character, const TargetRecord* picked)
{
    if (!character || !picked || !picked->object)
        return;
    CharActionBlock& a = character->typeBlock.action;
    TargetList* list = character->targetList;
    const uint8_t sub = picked->subIndex;
    bool isNew = false;
    if (!list) {
        const TargetRecord& own = character->targetRecord;
        // The sub-index is part of a target's identity, so another part of the same object is a
        // new lock, while the same pair leaves the fade running.
        if (own.object != picked->object || own.subIndex != sub) {
            isNew = true;
            // The game's optional lock hook, which could refuse this, is installed by nothing.
            character->targetRecord.object = picked->object;
            character->targetRecord.word = picked->word | 0x840u;
            character->targetRecord.subIndex = picked->subIndex;
            character->targetRecord.bolt = picked->bolt;
        }
    } else {
        bool inList = false;
        for (int32_t k = 0; k < list->count && !inList; ++k)
            inList = list->entries[k].object == picked->object && Target_EntrySubIndex(list->entries[k].word) == sub;
        if (inList) {
            // A target already listed only becomes the hover object again, with no new entry, fade
            // or rumble.
            list->hoverObject = picked->object;
            return;
        }
        TargetMarkers_DrawHover(character, nullptr, 1);
        isNew = true;
        // A target that is not plainly visible is hovered but never added to the list; it still
        // fills the action block below.
        if (Target_Visibility(picked->word) != kTargetVisible) {
            list->hoverTarget = picked->object;
            list->hoverKind = picked->word;
        } else {
            TargetListEntry entry{picked->object, Target_EntryWord(*picked) | kTargetKept, 1.0f};
            // The game's optional add hook, which could refuse this, is installed by nothing.
            if (list->count >= list->limit)
                TargetList_PopFront(list);
            // The count is read after a full list has dropped its front entry, so the new one goes
            // to the end.
            TargetList_InsertAt(list, list->count, &entry);
        }
        list->hoverObject = picked->object;
    }
    if (!isNew)
        return;
    a.value = 1.0f; // the lock fade
    a.targetRecord = picked->object;
    a.words2[0] = static_cast<uint32_t>(Target_Kind(picked->word));
    a.slot = static_cast<uint8_t>(Target_Visibility(picked->word));
    if (picked->word & kTargetLockAnim)
        a.flags |= 0x400000u;
    else
        a.flags &= ~0x400000u;
    Copy3(a.point, picked->position);
    Copy3(a.victimOffset, picked->second);
    if (RyPadRecord* pad = character->typeBlock.control ? character->typeBlock.control->engineRecord : nullptr)
        GamePad_RumbleFrames(pad, 1);
}
