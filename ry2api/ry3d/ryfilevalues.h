#pragma once

// Binary values, wide text lines, padding and formatted output over engine
// file handles, file copies, grouped numbers and the Direct3D warning line.
// Every call uses only the handle's low byte and does nothing (0) for an
// empty slot.

#include <cstdint>

// Process-wide byte-swap flag of the binary readers; returns the previous value.
uint32_t RyFileSetByteSwap(uint32_t on);

int32_t RyFileReadS8(uint32_t handle);
int32_t RyFileReadByte(uint32_t handle);
int32_t RyFileReadS16(uint32_t handle);
int32_t RyFileReadU16(uint32_t handle);
int32_t RyFileReadS32(uint32_t handle);
uint32_t RyFileReadU32(uint32_t handle);
float RyFileReadF32(uint32_t handle);
// The next byte sign-extended, without consuming it; -1 when nothing can be read.
int32_t RyFilePeekS8(uint32_t handle);

// Reads one line of 16-bit text into buffer (capacity units, terminator
// included): leading blanks skipped, ';' outside quotes starts a comment,
// empty lines skipped; longer lines are cut. Returns the length.
int32_t RyFileReadLineW(uint16_t* buffer, int32_t capacity, uint32_t handle);
// Writes 0xFE until (position & mask) == 0; returns the bytes written.
int32_t RyFilePadTo(uint32_t handle, int32_t mask);
// Formats into a 2104-byte buffer (longer text is cut) and writes it without
// its terminator; returns the bytes written.
int32_t RyFilePrintf(uint32_t handle, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Copies source to destination through the caller's buffer; bytes written,
// 0 when either file does not open.
int32_t RyFileCopy(const char* destination, const char* source, void* buffer, int32_t bufferSize);
int32_t RyFileCopySmall(const char* destination, const char* source);

// " %3d,%03d,%03d" style text of value ('-' in place of the blank when
// negative). With width non-zero the text is the last width - 1 characters,
// blank-padded on the left. destination holds at least 16 bytes, or width.
void RyFormatGrouped(int32_t value, char* destination, int32_t width);

// The device set-up's log: written only when both words are set.
struct RyDeviceLog {
    uint32_t file;   // engine file handle
    uint8_t enabled;
};
// Warning lines also go to standard output while set.
extern uint32_t ryConsoleEcho;
// Formats the message (or keeps the last one when format is null) and writes
// "RYD3DWARNING: <message>, DirectDescription: <result name>, <platform text>\r\n"
// to the debug output, the device log and, with the echo flag, standard output.
void RyD3DWarning(const RyDeviceLog* log, int32_t result, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The last line RyD3DWarning formed.
const char* RyD3DWarningLastLine();
