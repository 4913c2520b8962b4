#include "game/hub/CharSelect.h"

#include "game/front-end/MenuPages.h"

#include <algorithm>
#include <utility>

CharSelectState gCharSelect;
CharSelectServices gCharSelectServices{};

namespace {

constexpr int32_t kShuffleSwaps = 64;

CharSelectServices& S() { return gCharSelectServices; }
void Sound(int32_t id)
{
    if (S().playSound)
        S().playSound(id);
}
bool Ask(bool (*q)()) { return q && q(); }
void Do(void (*f)())
{
    if (f)
        f();
}
void Enter(int32_t state, float delay)
{
    gCharSelect.state = state;
    gCharSelect.timer = 0.0f;
    gCharSelect.delay = delay;
}

} // namespace

void CharSelect_PlayerInput(int32_t player, bool accept, bool back)
{
    if (player < 0 || player > 1 || gCharSelect.state != kSelectChoosing)
        return;
    CharSelectPlayer& p = gCharSelect.players[player];
    const CharSelectPlayer& other = gCharSelect.players[1 - player];
    if (!p.present)
        return;
    const bool ready = p.cooldown <= 0.0f;
    if (accept) {
        if (p.pick == kPickChoosing && ready) {
            if (S().available && S().available(p.character)) {
                p.pick = kPickPicked;
                p.cooldown = kCharSelectLock;
                Sound(kSoundAccept);
            } else {
                Sound(kSoundRefused);
                if (S().jolt)
                    S().jolt();
            }
        } else if (p.pick == kPickPicked && ready) {
            p.pick = kPickReady;
            Sound(kSoundAccept);
        }
        return;
    }
    if (!back)
        return;
    if (p.pick == kPickPicked && ready) {
        p.pick = kPickChoosing;
        p.cooldown = kCharSelectLock;
        p.highlight = 0.0f;
        Sound(kSoundBack);
    } else if (p.pick == kPickReady) {
        if (other.present && other.pick != kPickReady) {
            p.pick = kPickPicked;
            Sound(kSoundBack);
        }
    } else if (p.pick == kPickChoosing && ready) {
        Enter(kSelectClosing, kCharSelectClose);
        gCharSelect.companionCount = 0;
        gCharSelect.companions[0] = -1;
        Sound(kSoundBack);
        if (S().leave)
            S().leave();
    }
}

namespace {

void ChoosingStep()
{
    bool anyone = false, all = true;
    for (const CharSelectPlayer& p : gCharSelect.players) {
        if (!p.present)
            continue;
        anyone = true;
        all = all && p.pick == kPickReady;
    }
    if (!anyone || !all)
        return;
    // Only a line-up that is shown waits the longer delay.
    Enter(kSelectLineUp, Ask(S().ordinaryArea) ? kCharSelectClose : kCharSelectLineUp);
    Sound(kSoundBack);
    Do(S().allReady);
}

} // namespace

void CharSelect_Step(float dt)
{
    CharSelectState& s = gCharSelect;
    for (CharSelectPlayer& p : s.players)
        p.cooldown = std::max(0.0f, p.cooldown - dt);
    if (s.state != kSelectChoosing)
        s.timer += dt;
    const bool due = s.timer >= s.delay;
    switch (s.state) {
    case kSelectChoosing:
        ChoosingStep();
        break;
    case kSelectClosing:
        if (due)
            Do(S().resetMenus);
        break;
    case kSelectLineUp:
        if (Ask(S().ordinaryArea))
            s.state = kSelectClosing;
        else if (due)
            Enter(kSelectStarting, kCharSelectStart);
        break;
    case kSelectStarting:
        if (due) {
            Do(S().startLevel);
            s.state = kSelectClosing;
            if (!Ask(S().areaStartFlag))
                Do(S().startFreePlay);
        }
        break;
    default:
        break;
    }
    for (CharSelectPlayer& p : s.players)
        p.highlight = s.state == kSelectChoosing ? std::min(1.0f, p.highlight + kCharSelectHighlightRate * dt) : 0.0f;
}

void CharSelect_Shuffle(int16_t* ids, int32_t n)
{
    if (!ids || n <= 3 || !S().random)
        return;
    for (int32_t k = 0; k < kShuffleSwaps; ++k) {
        const int32_t r1 = S().random();
        const int32_t r2 = S().random();
        const int32_t i = r1 / (65535 / (n - 2) + 1) + 2;
        const int32_t j = (r2 / (65535 / (n - 3) + 1) + i - 2) % (n - 2) + 2;
        std::swap(ids[i], ids[j]);
    }
}

float CharSelect_LineUpSize(int32_t n)
{
    return n <= 8 ? 0.35f : std::max(0.35f - 0.02f * float(n - 8), 0.1f);
}
