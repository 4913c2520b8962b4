#pragma once

// The .giz level file: the write primitives with their sizing pass, the
// bounded read primitives, and the whole-level reader and writer.

#include <cstdint>
#include <vector>

struct WorldInfo;
struct GizmoSys;

// The version written; versions 0 to 10 are read too.
constexpr int32_t kGizmoFileVersion = 11;

// Sizing pass: while set, writes only count their bytes.
extern bool gGizmoFileSizing;
extern int32_t gGizmoFileSize;

void GizmoFile_WriteS8(int8_t value);
void GizmoFile_WriteU8(uint8_t value);
void GizmoFile_WriteS16(int16_t value);
void GizmoFile_WriteU16(uint16_t value);
void GizmoFile_WriteS32(int32_t value);
void GizmoFile_WriteU32(uint32_t value);
void GizmoFile_WriteFloat(float value);
void GizmoFile_WriteVec3(const float* value);
void GizmoFile_WriteBytes(const void* data, int32_t n);
// u8 length counting the terminator, then the bytes; an empty or null string is length 0.
void GizmoFile_WriteString(const char* text);

// Reads stay inside the current window (a section or an extra block) and the
// bytes the file has left: a value that does not fit is read as 0, consumes
// what is left of the window and marks an overrun.
uint8_t GizmoFile_ReadU8();
int8_t GizmoFile_ReadS8();
uint16_t GizmoFile_ReadU16();
int16_t GizmoFile_ReadS16();
uint32_t GizmoFile_ReadU32();
int32_t GizmoFile_ReadS32();
float GizmoFile_ReadFloat();
void GizmoFile_ReadVec3(float* out);
bool GizmoFile_ReadBytes(void* out, int32_t n);
// Into a 32-byte destination: at most 31 characters are kept, the rest of a
// longer field is skipped. 0 (and an empty destination) for length 0.
bool GizmoFile_ReadString(char* destination);
// An i8 length and that many bytes into a 32-byte destination: a length of 0
// or less reads as empty, more than 31 characters are cut (the rest skipped).
void GizmoFile_ReadShortName(char* destination);
void GizmoFile_Skip(int64_t n);
// Bytes readable now (window and file).
int64_t GizmoFile_ReadLeft();
bool GizmoFile_Overrun();

// A window of n bytes inside the current one; End skips what is left of it
// and restores the outer window.
struct GizmoFileWindow {
    int64_t outer;
    bool outerOverrun;
};
GizmoFileWindow GizmoFile_BeginWindow(int64_t n);
void GizmoFile_EndWindow(const GizmoFileWindow& saved);

// One object of an object-reference block: its scene name, start and end
// frames, flags and, for types that keep one, an extra value per named entry.
struct GizmoObjectRef {
    char name[32] = {};
    float a = 0.0f, b = 0.0f;
    int32_t flags = 0;
    int16_t extra = 0;
};
// Reads a block (s8 version, s8 count, entries); stops at the end of the data.
std::vector<GizmoObjectRef> GizmoFile_ReadObjectRef(bool withExtra);
// Writes a block of version 3 (at most 127 entries).
void GizmoFile_WriteObjectRef(const std::vector<GizmoObjectRef>& objects, bool withExtra);

class KuboSpecial;
// The level's special of that name; when there is none while the system reads
// a .giz file, the name and the two contexts (each when given) are added to
// the error text.
KuboSpecial* Gizmo_FindSpecialReported(WorldInfo* level, const char* name, GizmoSys* gizmoSys, const char* context1,
                                       const char* context2);

// Reads base path + ".giz"; 1 when the file was read, 0 when it could not be
// opened, was cut short or malformed (gizmos already made stay), or without system.
bool LoadGizmoSys(GizmoSys* gizmoSys, WorldInfo* level, const char* basePath);
// The same over the buffered data file already open for reading (a memory source).
bool LoadGizmoSysOpen(GizmoSys* gizmoSys, WorldInfo* level);
// Writes path + ".tmp", keeps the old file's backups, then copies the ".tmp" over path.
bool SaveGizmoSys(GizmoSys* gizmoSys, WorldInfo* level, const char* path, const char* backupFolder);
// The same body over the buffered data file already open for writing (a
// memory source); the caller closes it.
bool SaveGizmoSysOpen(GizmoSys* gizmoSys, WorldInfo* level);
