#pragma once

// The game's configuration object: installs this game's hooks into the shared
// code and applies the game-specific keywords of "stuff\game.txt".

#include <cstdint>

struct RyParser;

class cKuboApiConfig {
public:
    cKuboApiConfig() = default;
    cKuboApiConfig(const cKuboApiConfig&) = delete;
    cKuboApiConfig& operator=(const cKuboApiConfig&) = delete;
    virtual ~cKuboApiConfig() = default;
    virtual int32_t Reset() { return 1; }
    virtual void Apply() {}
};

class cDovanConfig : public cKuboApiConfig {
public:
    int32_t Reset() override;
    void Apply() override;
};

// The configuration object (null before the first InstallGameConfig).
extern cKuboApiConfig* gGameConfigObject;

// The magic settings the keywords and Apply work on.
struct DovanMagicSettings {
    uint8_t masterSwitches[3] = {1, 1, 0};
    int32_t magicMode = 2;
    int32_t lastAppliedMode = -1;
    int32_t secondMagicWord = 1;
    uint8_t magicHud = 0;
    uint8_t magicIcons = 0;
    uint8_t wandFlourish = 0;
    float wandFlourishGap = 0.0f;
    uint8_t simpleTargeting = 0;
    uint8_t simplifiedWandAnims = 0;
    uint8_t alternativeControls = 0; // a constant, clear
};
extern DovanMagicSettings gDovanMagic;

// Resets the object, fills the hook records and runs Apply.
void DovanConfig_InstallHooks(cKuboApiConfig* config);
// The file reader's unknown-keyword hook: the parser stands after the keyword.
void DovanConfig_HandleKeyword(RyParser* parser);
