#pragma once

// The three-float vector the Direct3D and DirectSound structures share.
struct D3DVECTOR {
    float x, y, z;
};
