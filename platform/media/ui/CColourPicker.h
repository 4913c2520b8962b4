#pragma once

#include "platform/foundation/system/CMsgBroadcaster.h"
#include "platform/media/ui/CBevelButton.h"

constexpr UInt32 kMsgColourChanged = FourCharCodeOf("coch");
constexpr UInt32 kColourPickerCommand = FourCharCodeOf("CoLp");

// The class identifier the picker is registered under.
extern const char* const kColourPickerClassID;

// A button showing a colour swatch; a click opens the colour chooser and a
// confirmed colour is taken (opaque), drawn and broadcast as 'coch'. The
// control's value is the colour packed as 0xRRGGBBAA.
class CColourPicker : public CBevelButton, public CMsgBroadcaster {
public:
    CColourPicker();
    explicit CColourPicker(ControlRef control);

    OSStatus HandleControlDraw(CCarbonEvent& event) override;
    OSStatus HandleCommandProcess(CCarbonEvent& event) override;
    SInt32 GetValue() override { return SInt32(GetColour()); }
    void SetValue(SInt32 value) override { SetColour(UInt32(value)); }

    UInt32 GetColour() const;
    void SetColour(UInt32 rgba);
    void SetPrompt(const CString& prompt) { fPrompt = prompt; }

private:
    void Setup();

    float fRed = 1.0f;
    float fGreen = 1.0f;
    float fBlue = 1.0f;
    float fAlpha = 1.0f;
    CString fPrompt;
};

// Registers the picker's wrapping factory under its class identifier.
void RegisterColourPickerClass();
