#pragma once

// The animation-set sub-record of a gizmo section in the .giz file: a gizmo's
// game animation set written and read back, with each object's own data
// handed to the owning type's callback.

#include <cstdint>

struct GameAnimSet;
struct GameAnimObj;
struct WorldInfo;

// One entry of an animation-set sub-record (u8 version, u8 count, entries):
// an i8 name length counting the terminator (0: no name), the name, start and
// end frames and, from version 2, a flags word.
constexpr int32_t kAnimSetNameMax = 75;
struct GizmoAnimSetEntry {
    int8_t length = 0;
    char name[kAnimSetNameMax + 2] = {}; // a name whose terminator is missing still ends
    float start = 0.0f, end = 0.0f;
    uint32_t flags = 0;
};
// The version and count; a version above 3 fails the read.
bool GizmoFile_ReadAnimSetHeader(uint8_t* version, uint8_t* count);
// One entry's fixed fields; a negative length, a name over the limit or a
// read past the window fails the read. Version 2 flags lose bit 0x2.
bool GizmoFile_ReadAnimSetEntry(uint8_t version, GizmoAnimSetEntry* out);
void GizmoFile_WriteAnimSetEntry(const char* name, float start, float end, uint32_t flags);
// Fails the read: the reason joins the loading system's error text and the
// rest of the current window is skipped as an overrun.
void GizmoFile_Refuse(const char* reason);
// A named object the loading level lacks, reported with its two contexts.
void GizmoFile_ReportMissing(const char* name, const char* context1, const char* context2);

using GizmoAnimSetCallback = void (*)(GameAnimObj* object, void* argument);

// Version 3; a null set writes count 0. Objects go out last to first so the
// reader, which puts each at the list's head, keeps their order.
void GizmoFile_WriteAnimSets(GameAnimSet* set, GizmoAnimSetCallback callback, void* argument);
// Rebuilds the set from the open file. Unknown names still consume their
// fields and the callback's data (the callback gets null) and are reported
// with the two names; false when the sub-record is malformed.
bool GizmoFile_ReadAnimSets(GameAnimSet* set, WorldInfo* level, GizmoAnimSetCallback callback, void* argument,
                            const char* typeName, const char* gizmoName, int32_t flag);
