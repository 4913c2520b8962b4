#pragma once

// Level gizmo file (.giz) bytes for tests, written little-endian from the file layout.

#include <cstdint>
#include <string>

namespace gizmo_test {

// Little-endian .giz bytes, written from the file layout.
struct Giz {
    std::string bytes;
    Giz& i8(int8_t v) { return raw(&v, 1); }
    Giz& u8(uint8_t v) { return raw(&v, 1); }
    Giz& i16(int16_t v) { return raw(&v, 2); }
    Giz& u16(uint16_t v) { return raw(&v, 2); }
    Giz& i32(int32_t v) { return raw(&v, 4); }
    Giz& f32(float v) { return raw(&v, 4); }
    Giz& vec(float x, float y, float z) { return f32(x).f32(y).f32(z); }
    Giz& str(const std::string& s) { return s.empty() ? u8(0) : u8(static_cast<uint8_t>(s.size() + 1)).raw(s.c_str(), s.size() + 1); }
    Giz& raw(const void* p, size_t n)
    {
        bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    Giz& section(const std::string& name, const Giz& body)
    {
        return i32(static_cast<int32_t>(name.size())).raw(name.data(), name.size()).i32(static_cast<int32_t>(body.bytes.size())).raw(body.bytes.data(), body.bytes.size());
    }
    // One TestGizmo record of file version 11: value, name, position, flag, instance byte, user value, no link.
    Giz& gizmo(uint16_t value, const std::string& name, uint8_t referenceable = 1)
    {
        return u16(value).str(name).vec(1, 2, 3).u8(referenceable).u8(0).i32(7).u8(0);
    }
};

} // namespace gizmo_test
