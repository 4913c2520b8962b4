#pragma once

// The framework's one buffered data file: bytes and little-endian values
// moved through a 4096-byte buffer between the caller and a file (the
// level's pak first, then the disc) or a memory block. Only one is open at a
// time; its state is global and for the main thread only.

#include <cstdint>

struct RyPak;

constexpr int32_t BDF_SOURCE_FILE = 1;
constexpr int32_t BDF_SOURCE_MEMORY = 3;
constexpr int32_t BDF_BUFFER_SIZE = 4096;

void BufferedDataFile_SetSource(int32_t kind);
// The memory block of a memory source and its length in bytes: reads past
// the length deliver zero bytes, writes past it are dropped.
void BufferedDataFile_SetMemoryPointer(void* pointer, uint32_t length);
void* BufferedDataFile_GetMemoryPointer();
// The pak searched first when a file is opened for reading (a counted
// reference the file drops at Close).
void BufferedDataFile_SetPak(RyPak* pak);

// Mode 0 reads, 1 writes. 1 on success, 0 on failure (also while a file is open).
int BufferedDataFile_Open(const char* name, int mode);
// Bytes moved; 0 without an open file.
int32_t BufferedDataFile_Read(void* destination, int32_t count);
int32_t BufferedDataFile_Write(const void* source, int32_t count);
// 1 when a file was open and has been closed.
int BufferedDataFile_Close();
bool BufferedDataFile_IsOpen();

uint8_t BufferedDataFile_ReadU8();
int8_t BufferedDataFile_ReadS8();
uint16_t BufferedDataFile_ReadU16();
int16_t BufferedDataFile_ReadS16();
uint32_t BufferedDataFile_ReadU32();
int32_t BufferedDataFile_ReadS32();
float BufferedDataFile_ReadF32();
void BufferedDataFile_ReadVec3(uint32_t destination[3]);

void BufferedDataFile_WriteU8(uint8_t value);
void BufferedDataFile_WriteS8(int8_t value);
void BufferedDataFile_WriteU16(uint16_t value);
void BufferedDataFile_WriteS16(int16_t value);
void BufferedDataFile_WriteU32(uint32_t value);
void BufferedDataFile_WriteS32(int32_t value);
void BufferedDataFile_WriteF32(float value);

// Bytes left before the end of the open source (memory: its length; file:
// its size), counting what the buffer still holds.
int64_t BufferedDataFile_BytesLeft();
