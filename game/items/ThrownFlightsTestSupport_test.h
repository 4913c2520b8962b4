#pragma once

// The real flights of thrown and released items, for tests of what sends an
// item flying: a pool of real effect parts the flights fly in, read back as
// the item, its launch velocity and whether it went as a throw. Every flight
// still up is ended when it goes, so the game's flight records stay free.

#include "game/items/ThrownItems.h"
#include "gameapi/effects/objects/part/PartPoolScope_test.h"

#include <vector>

namespace itemtest {

struct FlightSeen {
    GizItem* item = nullptr;
    float velocity[3] = {};
    bool thrown = false; // a throw's flight also hits what its thrower may hit
    EffectPart* part = nullptr;
};

class ThrownFlights {
public:
    ThrownFlights() = default;
    ~ThrownFlights() { Clear(); }
    ThrownFlights(const ThrownFlights&) = delete;
    ThrownFlights& operator=(const ThrownFlights&) = delete;

    // The flights up, oldest first.
    std::vector<FlightSeen> Seen() const
    {
        std::vector<FlightSeen> out;
        for (const EffectPart* made : pool_.Made()) {
            auto* p = const_cast<EffectPart*>(made);
            const ItemFlight* f = ThrownItem_Flight(p);
            if (!f)
                continue;
            FlightSeen s;
            s.item = static_cast<GizItem*>(f->item);
            for (int i = 0; i < 3; ++i)
                s.velocity[i] = p->velocity[i];
            s.thrown = (f->collisionMask & 0x20000u) != 0;
            s.part = p;
            out.push_back(s);
        }
        return out;
    }
    // Every flight ended, its part taken away.
    void Clear()
    {
        for (const FlightSeen& s : Seen())
            ThrownItem_KillPart(s.part);
        pool_.Clear();
    }

private:
    partest::PartPoolScope pool_;
};

} // namespace itemtest
