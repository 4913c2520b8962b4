#pragma once

// An engine pad record as a connected pad at rest reports it.

#include "ry2api/rycore/rypad.h"

#include <cstdint>

inline void GamePadsTest_PresentPad(RyPadRecord& record)
{
    record.flags = RY_PAD_FLAG_ACTIVE;
    for (uint8_t& b : record.sticks)
        b = 128;
}

#include "game/basics/GameMaths.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/controls/GamePads.h"

#include <vector>

// What the pad's motor was asked, in order: a recorder in the engine's rumble entry, the entry
// put back afterwards.
struct PadRumbleCall {
    RyPadRecord* pad;
    float seconds;
    int32_t level;
    int32_t pattern;
    float strength;
};

class PadRumbleRecorder {
public:
    PadRumbleRecorder()
    {
        Current() = this;
        gPadRumble = Record;
    }
    ~PadRumbleRecorder()
    {
        gPadRumble = kept_;
        Current() = previous_;
    }
    PadRumbleRecorder(const PadRumbleRecorder&) = delete;
    PadRumbleRecorder& operator=(const PadRumbleRecorder&) = delete;

    std::vector<PadRumbleCall> calls;

    std::vector<float> Strengths() const
    {
        std::vector<float> out;
        for (const PadRumbleCall& c : calls)
            out.push_back(c.strength);
        return out;
    }
    std::vector<float> Seconds() const
    {
        std::vector<float> out;
        for (const PadRumbleCall& c : calls)
            out.push_back(c.seconds);
        return out;
    }
    // Requests that bring the pad to rest for the given frames.
    int32_t RestsFor(const RyPadRecord* pad, int32_t frames) const
    {
        int32_t n = 0;
        for (const PadRumbleCall& c : calls)
            n += c.pad == pad && c.level == 0 && c.seconds == float(frames) / Game_FrameRate;
        return n;
    }

private:
    static PadRumbleRecorder*& Current()
    {
        static PadRumbleRecorder* current = nullptr;
        return current;
    }
    static void Record(RyPadRecord* pad, float seconds, int32_t level, int32_t pattern, float strength)
    {
        if (Current())
            Current()->calls.push_back({pad, seconds, level, pattern, strength});
    }
    const PadRumbleEntry kept_ = gPadRumble;
    PadRumbleRecorder* const previous_ = Current();
};

// A pad the pad layer rumbles for a character: the character made player-controlled, holding a slot
// that reads a present pad.
struct PlayerPadFor {
    RyPadRecord record{};
    GamePadState slot{};
    void Give(CharacterInstance* c)
    {
        GamePadsTest_PresentPad(record);
        slot.engineRecord = &record;
        c->typeBlock.control = &slot;
        c->stateFlags |= kCharPlayerControlled;
    }
};

// A player-controlled character with a pad in a player slot, the slot put back afterwards.
class PadPlayerInSlot {
public:
    explicit PadPlayerInSlot(int32_t slot = 0) : slot_(slot), kept_(PlayerSlots[slot])
    {
        pad.Give(&character);
        PlayerSlots[slot] = &character;
    }
    ~PadPlayerInSlot() { PlayerSlots[slot_] = kept_; }
    PadPlayerInSlot(const PadPlayerInSlot&) = delete;
    PadPlayerInSlot& operator=(const PadPlayerInSlot&) = delete;

    CharacterInstance character{};
    PlayerPadFor pad;

private:
    const int32_t slot_;
    CharacterInstance* const kept_;
};

// The first two players as the menus read their pads from the player slots: a joined player is a
// character in its slot whose pad slot reads its record; the others' slots are empty. The slots come
// back afterwards.
class MenuPlayers {
public:
    MenuPlayers()
    {
        for (int32_t i = 0; i < 2; ++i) {
            kept_[i] = PlayerSlots[i];
            PlayerSlots[i] = nullptr;
        }
    }
    ~MenuPlayers()
    {
        for (int32_t i = 0; i < 2; ++i)
            PlayerSlots[i] = kept_[i];
    }
    MenuPlayers(const MenuPlayers&) = delete;
    MenuPlayers& operator=(const MenuPlayers&) = delete;

    // The player's pad record, at rest and present.
    RyPadRecord& Join(int32_t player)
    {
        pads_[player] = PlayerPadFor{};
        pads_[player].Give(&characters_[player]);
        PlayerSlots[player] = &characters_[player];
        return pads_[player].record;
    }
    void Leave(int32_t player) { PlayerSlots[player] = nullptr; }
    // The player's pad record, joined or not.
    RyPadRecord& Pad(int32_t player) { return pads_[player].record; }
    CharacterInstance& Character(int32_t player) { return characters_[player]; }

private:
    CharacterInstance characters_[2]{};
    PlayerPadFor pads_[2];
    CharacterInstance* kept_[2] = {};
};
