#pragma once

#include <cstdint>

// The platform's image.
class CImage {
public:
    // (0, 0, 32, true) makes an empty 32-bit image.
    CImage(int width, int height, short depth, bool alpha);
    virtual ~CImage();

    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // Replaces the pixels with a copy of these (pixel-format code 11: 32-bit BGRA).
    void SetPixels(int width, int height, int pixelFormat, int rowBytes, const void* pixels);
};
