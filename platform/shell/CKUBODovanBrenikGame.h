#pragma once

#include "platform/shell/CMacGame.h"

// The port's game class: the application object of this game.
class CKUBODovanBrenikGame : public CMacGame {
public:
    CKUBODovanBrenikGame() = default;
    ~CKUBODovanBrenikGame() override = default;

    // 'main' is the game's entry function; every other code goes to the base.
    FunctionProperty GetFunctionProperty(UInt32 code) override;
};
