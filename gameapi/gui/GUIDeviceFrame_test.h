#pragma once

// The engine's drawing made ready on an emulated device already created
// (ryDeviceRecord): a material pool and display lists of its own, the texture
// system, the frame pools, the primitive formats, the shader manager over the
// engine's material source and its default material, and render context 0
// clearing to a colour, drawn on the calling thread. Each frame records the
// GUI thing's drawing in one scene, hands it over, draws and presents it.
// Shared by the GUI's device tests and its frame benchmark.

#include <cstdint>
#include <vector>

class GameGUIThing;

class GUIDeviceFrame {
public:
    GUIDeviceFrame();
    ~GUIDeviceFrame();
    GUIDeviceFrame(const GUIDeviceFrame&) = delete;
    GUIDeviceFrame& operator=(const GUIDeviceFrame&) = delete;

    // False when the default material could not be made.
    bool Start(uint32_t background);
    // One frame of the GUI thing; with keep, the presented picture is kept
    // for ry::test::PresentedAt. False when the frame recorded no one scene.
    bool Frame(GameGUIThing* gui, bool keep);
    // Gives back everything Start took; also run by the destructor.
    void Stop();

private:
    struct Saved;
    std::vector<uint8_t> memory_;
    uint8_t* cursor_ = nullptr;
    std::vector<uint8_t> shaderBlock_;
    Saved* saved_ = nullptr;
};
