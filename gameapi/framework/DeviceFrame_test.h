#pragma once

// The engine's drawing made ready on an emulated device already created
// (ryDeviceRecord): a material pool and display lists of its own, the texture
// system, the frame pools, the primitive formats, the shader manager over the
// engine's material source and its default material, and render context 0
// clearing to a colour, drawn on the calling thread. Each frame records what
// the caller draws in one scene, hands it over, draws and presents it.
// Shared by the device tests of the GUI and the particles and the GUI's frame
// benchmark.

#include <cstdint>
#include <functional>
#include <vector>

class DeviceFrame {
public:
    DeviceFrame();
    ~DeviceFrame();
    DeviceFrame(const DeviceFrame&) = delete;
    DeviceFrame& operator=(const DeviceFrame&) = delete;

    // False when the default material could not be made.
    bool Start(uint32_t background);
    // One frame of what record draws; with keep, the presented picture is
    // kept for ry::test::PresentedAt. False when the frame recorded no one
    // scene.
    bool Frame(const std::function<void()>& record, bool keep);
    // One frame recorded by the engine's view loop (the views' stages and the
    // dynamic targets' pictures), handed over, drawn and presented as Frame's.
    // With viewContexts each view is drawn by its own render context, where
    // it lies on the screen and masked as the hand-over gives it; else
    // context 0 stays the rig's.
    void ViewsFrame(bool keep, bool viewContexts = false);
    // Gives back everything Start took; also run by the destructor.
    void Stop();

private:
    // The frame end: hand-over, uploads, the draw and the present.
    void Present(bool keep);
    struct Saved;
    std::vector<uint8_t> memory_;
    uint8_t* cursor_ = nullptr;
    std::vector<uint8_t> shaderBlock_;
    Saved* saved_ = nullptr;
};

// Makes view 0 current, afresh, seen through a camera at the world matrix
// (rows x, y, z axes and position) with a square aspect.
void DeviceFrame_SetCamera(const float world[16], float fov, float nearDist, float farDist);
