#pragma once

// Reads from the open buffered data file, refusing any read past its end, so
// a short or lying file fails instead of delivering zeros: after the first
// refusal every read answers 0 and ok stays false.

#include "gameapi/levels/BufferedDataFile.h"

#include <cstdint>

struct CheckedDataReader {
    bool ok = true;
    bool Has(int64_t n)
    {
        if (ok && (n < 0 || BufferedDataFile_BytesLeft() < n))
            ok = false;
        return ok;
    }
    int32_t S32() { return Has(4) ? BufferedDataFile_ReadS32() : 0; }
    int16_t S16() { return Has(2) ? BufferedDataFile_ReadS16() : 0; }
    int8_t S8() { return Has(1) ? BufferedDataFile_ReadS8() : 0; }
    float F32() { return Has(4) ? BufferedDataFile_ReadF32() : 0.0f; }
    bool Bytes(void* out, int32_t n) { return Has(n) && BufferedDataFile_Read(out, n) == n; }
};
