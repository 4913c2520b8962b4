#pragma once

// Imposed states that show a GUI page as the play engine's modal page, the
// message box on the "BigMessage" page and its event function.

#include "gameapi/framework/FrameworkImpose.h"

#include <cstdint>

class GUIPage;
class GUIDrawObject;
class GUIObject;
class GUISerialiseEvent;
namespace GameGUI {
class GUIText;
}

class ImposedStateGUIPage : public ImposedState {
public:
    ImposedStateGUIPage(int32_t priority, GUIPage* page, uint8_t ownsPage)
        : ImposedState(priority, 1), page(page), ownsPage(ownsPage)
    {
    }
    ~ImposedStateGUIPage() override;
    int32_t HandleMessage(int32_t message) override;

    GUIPage* page = nullptr;
    uint8_t ownsPage = 0;
};

class ImposedStateMessage : public ImposedStateGUIPage {
public:
    static constexpr uint32_t kTextSize = 256;

    // Shows the "BigMessage" page (none when the GUI has no such page).
    ImposedStateMessage(int32_t priority, const char* text, uint8_t accept, uint8_t cancel, int32_t pad);
    ~ImposedStateMessage() override;
    int32_t HandleMessage(int32_t message) override;

    char text[kTextSize] = {}; // a string-table key, or the text itself
    uint8_t accept = 0;
    uint8_t cancel = 0;
    uint32_t closeEvent = 0;
    FrameworkEventData* closeRecord = nullptr; // owned
};

// The big message page's parts, looked up by the first message built.
struct BigMessageParts {
    bool lookedUp = false;
    GUIPage* page = nullptr;
    GameGUI::GUIText* messageText = nullptr;
    GameGUI::GUIText* pressButtonText = nullptr;
    GameGUI::GUIText* cancelText = nullptr;
    GUISerialiseEvent* inputA = nullptr;
    GUISerialiseEvent* inputB = nullptr;
    uint8_t ready = 0; // set once the page has fully appeared
};
extern BigMessageParts gBigMessage;
// The accept and cancel labels the framework sets in the current language.
extern const char* gBigMessageAcceptLabel;
extern const char* gBigMessageCancelLabel;
// The controller message; its two integer conversions both take the pad's number.
extern const char* gControllerMessageText;

// Forgets the looked-up page (when the GUI that held it goes).
void BigMessage_Forget();

ImposedStateMessage* ImposedStateMessage_Show(FrameworkImpose* impose, const char* text, int32_t priority,
                                              uint8_t accept, uint8_t cancel);
ImposedStateMessage* ImposedStateMessage_ShowForPad(FrameworkImpose* impose, const char* text, int32_t priority,
                                                    uint8_t accept, int32_t pad);

// "OnGUIEventBigMessage": takes the answer to the current message; always 1.
int32_t BigMessage_OnGUIEvent(GUIObject* object, uint32_t code, void* record);
// Plays the page's closing animation and sends the current message's close event.
void BigMessage_Close(GUIObject* object);
