/*
 * Runs and draws the customiser's wheel of entries, its letter fields and the boxes of the
 * character booth. Pad input becomes at most one action per frame; left and right set a target
 * position, the wheel's position follows it, and once the two meet the entry at that index becomes
 * current. Positions are counted in entries and turned into angles of 65536 to the full turn,
 * taken from the camera's direction, so the entry at the current position faces the viewer. The
 * wheel's list owns its entries, and icons fetched as instances are released along with them.
 */
#include "game/front-end/Customiser.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterQueries.h"
#include "game/characters/Players.h"
#include "game/front-end/CustomiserServices.h"
#include "game/hud/GameTimers.h"
#include "game/hud/KuboapiText.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// The marker texts above and below a wheel's current entry.
const char* gCustomiserMarkerUp = "\xC2\xAB";
const char* gCustomiserMarkerDown = "\xC2\xA3";

namespace {

constexpr float kTwoPi = 6.2831853f;

// A quarter turn is 16384, so the cosine is the sine read a quarter further on. Converting a
// negative angle to unsigned keeps its low sixteen bits, and with them its place in the turn.
float Cos16(int32_t angle) { return Sin16(static_cast<uint32_t>(angle + 16384)); }
float Sine16(int32_t angle) { return Sin16(static_cast<uint32_t>(angle)); }

// A view of -1 means that no particular view is asked for, so drawing goes ahead in whichever one
// is current.
bool ViewMatches(int32_t view)
{
    return view == -1 || Customiser_DrawnView() == view;
}

// Despite its name, alphaScale is the finished alpha from 0 to 255. Callers have to multiply it
// out and stay in that range, because converting a float that does not fit a byte is undefined.
void Text(const char* text, const float* point, float size, uint8_t r, uint8_t g, uint8_t b, float alphaScale,
          int32_t view)
{
    Customiser_WorldText(text, point, size, r, g, b, static_cast<uint8_t>(alphaScale), view);
}

// The angle from the centre towards the camera.
int32_t CameraAngle(const CustomiserMenu* wheel)
{
    float camera[3];
    Customiser_CameraPosition(camera);
    // The difference runs from the camera to the centre, so half a turn is added below to point
    // back at the camera. With the camera straight along +z, dz is negative and the result is
    // 65536, the same direction as 0.
    const float dx = wheel->centre[0] - camera[0];
    const float dz = wheel->centre[2] - camera[2];
    // Fixes the result for a camera exactly in line with the centre, where the sign of a zero dx
    // could otherwise decide between 0 and 65536. A camera at the centre itself gives 32768.
    if (dx == 0.0f)
        return dz >= 0.0f ? 32768 : 65536;
    return static_cast<int32_t>(std::atan2(dx, dz) * 65536.0f / kTwoPi) + 32768;
}

// With 13 entries, position 10 becomes 10 * 65536 / 13 = 50412. The count must not be zero;
// callers pass 1 for an empty wheel.
int32_t Turn(const CustomiserMenu* wheel, int32_t n)
{
    return static_cast<int32_t>(wheel->position * 65536.0f / static_cast<float>(n));
}

} // namespace

int32_t CustomiserMenu_Count(const CustomiserMenu* wheel) { return static_cast<int32_t>(wheel->entries.count); }

// Walks the list from its head, so the cost grows with the index. An index that is negative or
// past the end gives null.
CustomiserMenuEntry* CustomiserMenu_EntryAt(const CustomiserMenu* wheel, int32_t index)
{
    if (index < 0)
        return nullptr;
    CustomiserMenuEntry* e = wheel->entries.First();
    for (; e && index > 0; --index)
        e = CSListHeader<CustomiserMenuEntry>::Next(e);
    return e;
}

// Gives -1 for an entry that is not on this wheel, null included.
int32_t CustomiserMenu_IndexOf(const CustomiserMenu* wheel, const CustomiserMenuEntry* entry)
{
    int32_t i = 0;
    for (CustomiserMenuEntry* e = wheel->entries.First(); e; e = CSListHeader<CustomiserMenuEntry>::Next(e), ++i)
        if (e == entry)
            return i;
    return -1;
}

// The wheel owns the new entry until CustomiserMenu_FreeEntries deletes it. Entries are appended,
// so the order of the calls is the order around the wheel.
CustomiserMenuEntry* CustomiserMenu_AddEntry(CustomiserMenu* wheel, int32_t category, int32_t type, int32_t value)
{
    auto* entry = new CustomiserMenuEntry;
    entry->category = category;
    entry->type = type;
    entry->value = value;
    wheel->entries.Append(entry);
    return entry;
}

void CustomiserMenu_FreeEntries(CustomiserMenu* wheel)
{
    // Takes the head afresh on each pass, so no link is read from an entry that has already been
    // deleted.
    while (CustomiserMenuEntry* e = wheel->entries.First()) {
        wheel->entries.Unlink(e);
        // A box is the level's own special; icons are instances of ours.
        if (e->icon && e->type != kEntryCharacterBox)
            e->icon->ReleaseInstance();
        delete e;
    }
    // The current entry was one of those just deleted, so the pointer must not stay behind.
    wheel->current = nullptr;
}

int32_t CustomiserMenu_ReadInput(CustomiserMenu* wheel, float frameTime, GamePadState* pad, int32_t textMode)
{
    const CustomiserServices& sv = gCustomiserServices;
    wheel->sinceAction += frameTime;
    // Cleared before the early return, so that a frame without a pad, or with a menu open, does
    // not leave last frame's action standing. The pad's words are left untouched in that case.
    wheel->action = kActNone;
    if (!pad || Menu_GetCurrentWord() != 0)
        return kActNone;
    float vertical = 0.0f, horizontal = 0.0f;
    if (pad->enginePad) {
        // Maps a stick byte to -1 up to just under 1, with 128 as the centre. The limit of 0.3
        // below makes readings from 90 to 166 count as centred.
        vertical = pad->enginePad->stickY / 128.0f - 1.0f;
        horizontal = pad->enginePad->stickX / 128.0f - 1.0f;
    }
    if (std::fabs(vertical) < 0.3f)
        vertical = 0.0f;
    if (std::fabs(horizontal) < 0.3f)
        horizontal = 0.0f;
    const uint32_t held = pad->words[1], pressed = pad->requested;
    const uint32_t* b = sv.buttons;
    int32_t a = kActNone;
    // The first match wins, so a frame gives one action: vertical before horizontal, directions
    // before buttons. Directions use the held word and can repeat from frame to frame, while
    // accept, back, action and tag need a fresh press.
    if (vertical < 0.0f || (held & b[0]))
        a = kActUp;
    else if (vertical > 0.0f || (held & b[1]))
        a = kActDown;
    else if (horizontal > 0.0f || (held & b[3]))
        a = kActRight;
    else if (horizontal < 0.0f || (held & b[2]))
        a = kActLeft;
    else if (pressed & b[4])
        a = kActAccept;
    else if (pressed & b[5])
        a = kActBack;
    else if (pressed & b[6])
        a = kActAction;
    else if (pressed & b[7])
        a = kActTag;
    // The input is used up even if the wait below drops the action, so a button pressed too early
    // is lost and does not fire later.
    pad->words[1] = 0;
    pad->requested = 0;
    // On the wheel, left and right skip the 0.2 second wait, so a held direction keeps it turning.
    // In text mode they wait as well, or the cursor would race along the letters. This method only
    // adds to sinceAction; restarting the wait is up to the caller.
    if (wheel->sinceAction < 0.2f && (textMode || (a != kActLeft && a != kActRight)))
        a = kActNone;
    wheel->action = a;
    return a;
}

// An empty wheel returns before the pad is read, so its input stays there for others.
void CustomiserMenu_Navigate(CustomiserMenu* wheel, float frameTime, GamePadState* pad)
{
    const int32_t n = CustomiserMenu_Count(wheel);
    if (n == 0)
        return;
    const int32_t a = CustomiserMenu_ReadInput(wheel, frameTime, pad, 0);
    const bool turning = a == kActRight || a == kActLeft;
    if (turning) {
        // Rounds from where the wheel is, not from the old target. From 3.0, right aims at 4;
        // while the direction is held, the aim becomes 5 once the position reaches 3.5, so the
        // wheel runs on without stopping at each entry.
        const float target = std::round(wheel->position + (a == kActRight ? 1.0f : -1.0f));
        // Plays the sound only when the target moves to another entry, not on each frame the
        // direction is held.
        if (std::trunc(target) != std::trunc(wheel->target)) {
            const float at[3] = {wheel->centre[0], wheel->centre[1] + wheel->height, wheel->centre[2]};
            GameSfx_PlayVolume(wheel->MoveSound(), at, 0.5f);
        }
        wheel->target = target;
        // Speed is in entries per second. It builds up while a direction is held, from at least 1
        // to topSpeed, and drops back to 1 when the wheel comes to rest.
        wheel->speed = std::fmin(std::fmax(wheel->speed + frameTime * wheel->acceleration, 1.0f), wheel->topSpeed);
    }
    wheel->position = Math_Approach(wheel->position, wheel->target, frameTime * wheel->speed);
    if (wheel->spinner) {
        float m[16];
        CustomiserMenu_GetSpinnerMatrix(wheel, m);
        Customiser_SetEngineMatrix(wheel->spinner, m, frameTime);
    }
    // The position is brought back into the range from 0 to n only at rest. Halfway through a turn
    // from 12 to 13, wrapping it without the target would send the wheel the long way round. With
    // 13 entries, a rest at -1 becomes 12 and one at 13 becomes 0.
    if (wheel->position == wheel->target && !turning) {
        wheel->speed = 1.0f;
        while (wheel->position < 0.0f)
            wheel->position += static_cast<float>(n);
        wheel->position = std::fmod(wheel->position, static_cast<float>(n));
        wheel->target = wheel->position;
        wheel->current = CustomiserMenu_EntryAt(wheel, static_cast<int32_t>(wheel->position + 0.5f));
    } else {
        // While the wheel turns no entry is current, so code that uses it has to expect null.
        wheel->current = nullptr;
    }
}

void CustomiserMenu_GetEntryPosition(float* out, const CustomiserMenu* wheel, int32_t index, int32_t* outAngle)
{
    const int32_t n = CustomiserMenu_Count(wheel) > 0 ? CustomiserMenu_Count(wheel) : 1;
    const int32_t p = Turn(wheel, n);
    // The entry whose index equals the position has no offset left and sits on the camera's side.
    // With 4 entries at position 1, the turn is 16384: entry 1 gets exactly the camera's angle and
    // entry 2 lies a quarter turn from it.
    const int32_t t = CameraAngle(wheel) - (index * 65536 / n - p);
    out[0] = wheel->centre[0] + wheel->radius * Sine16(t);
    out[1] = wheel->centre[1] + wheel->height;
    out[2] = wheel->centre[2] + wheel->radius * Cos16(t);
    if (outAngle)
        *outAngle = p + t + 16384;
}

// Gives the point on the rim nearest the camera's direction, whatever entries there are. The
// optional offset leaves out the height, so it stays level and can serve to find a sideways
// direction.
void CustomiserMenu_GetFrontPosition(float* out, const CustomiserMenu* wheel, float* outOffset)
{
    const int32_t a = CameraAngle(wheel);
    const float offset[3] = {wheel->radius * Sine16(a), 0.0f, wheel->radius * Cos16(a)};
    for (int i = 0; i < 3; ++i) {
        out[i] = wheel->centre[i] + offset[i] + (i == 1 ? wheel->height : 0.0f);
        if (outOffset)
            outOffset[i] = offset[i];
    }
}

void CustomiserMenu_GetSpinnerMatrix(const CustomiserMenu* wheel, float* m)
{
    const int32_t n = CustomiserMenu_Count(wheel) > 0 ? CustomiserMenu_Count(wheel) : 1;
    // The cast folds the turn into half a turn either way, which is the same angle for sine and
    // cosine.
    const int32_t a = static_cast<int16_t>(Turn(wheel, n));
    const float c = Cos16(a), s = Sine16(a);
    const float rows[12] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0};
    for (int i = 0; i < 12; ++i)
        m[i] = rows[i];
    // The spinner's own position goes back into the matrix, so that setting it turns the object on
    // the spot. Without a spinner the translation is zero.
    float at[3] = {};
    if (wheel->spinner)
        Customiser_SpecialPosition(wheel->spinner, at);
    m[12] = at[0];
    m[13] = at[1];
    m[14] = at[2];
    m[15] = 1.0f;
}

// A box entry borrows the level's special by name, category 0 being "characterBox1", while other
// types take an instance that CustomiserMenu_FreeEntries later releases. If no icon is found, the
// entry is drawn as text. An icon the entry already holds is not released here.
void CustomiserMenuEntry_FindIcon(CustomiserMenuEntry* entry, WorldInfo* world)
{
    if (!world || !world->specialSystem)
        return;
    char name[96];
    if (entry->type == kEntryCharacterBox) {
        std::snprintf(name, sizeof name, "characterBox%i", entry->category + 1);
        entry->icon = SpecialSystem_FindSpecial(world->specialSystem, name, 0);
        return;
    }
    std::snprintf(name, sizeof name, "MenuIcon_%s", CustomiserEntry_GetName(entry->type, entry->category));
    if (KuboSpecial* found = SpecialSystem_FindSpecial(world->specialSystem, name, 1))
        entry->icon = SpecialSystem_GetInstance(world->specialSystem, found, nullptr, 0);
}

void CustomiserMenu_Draw(CustomiserMenu* wheel, float alpha, int32_t view)
{
    if (alpha > 0.95f)
        alpha = 1.0f;
    const int32_t n = CustomiserMenu_Count(wheel) > 0 ? CustomiserMenu_Count(wheel) : 1;
    const int32_t p = Turn(wheel, n);
    int32_t i = 0;
    for (CustomiserMenuEntry* e = wheel->entries.First(); e; e = CSListHeader<CustomiserMenuEntry>::Next(e), ++i) {
        float point[3];
        int32_t angle = 0;
        CustomiserMenu_GetEntryPosition(point, wheel, i, &angle);
        float emphasis = 1.0f;
        if (wheel->flags & kWheelEmphasis) {
            // The cast takes the shorter way round, so a difference of 65530 counts as -6. Within
            // 4096, a sixteenth of a turn, the size goes from 1.5 at zero down to 1.0 at the edge,
            // where it meets the normal size without a jump.
            const int32_t d = static_cast<int16_t>(p - angle);
            if (std::abs(d) < 4096)
                emphasis = 1.5f - 0.5f * std::fabs(std::sin(static_cast<float>(d) / 4096.0f * kTwoPi / 4.0f));
        }
        if (!e->icon) {
            if (ViewMatches(view)) {
                // Names are white for 0.2 seconds after an action, the time in which most input is
                // ignored, and yellowish afterwards.
                const uint8_t blue = wheel->sinceAction <= 0.2f ? 255 : 127;
                Text(CustomiserEntry_GetName(e->type, e->category), point, 0.3f * emphasis, 255, 255, blue,
                     alpha * 128.0f, view);
            }
        } else if (wheel->flags & kWheelIcons) {
            float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            Customiser_CameraRotation(m);
            const float scale = (wheel->flags & kWheelEmphasis) ? 0.12f * emphasis : 1.0f;
            // Scales the three rotation rows and passes over each row's fourth element, which is
            // not part of the rotation.
            for (int r = 0; r < 12; ++r)
                if ((r & 3) != 3)
                    m[r] *= scale;
            m[12] = point[0];
            m[13] = point[1];
            m[14] = point[2];
            m[15] = 1.0f;
            e->icon->SetMatrix(m);
            e->icon->SetAlpha(alpha);
        }
    }
    const CustomiserMenuEntry* c = wheel->current;
    // The markers frame only entries in the range from material to weapon, and only at rest, since
    // current is null while the wheel turns.
    if (c && c->type >= kEntryMaterial && c->type <= kEntryWeapon && ViewMatches(view)) {
        float front[3];
        CustomiserMenu_GetFrontPosition(front, wheel, nullptr);
        const float up[3] = {front[0], front[1] + 0.07f, front[2]};
        const float down[3] = {front[0], front[1] - 0.07f, front[2]};
        Text(gCustomiserMarkerUp, up, 0.6f, 255, 255, 255, alpha * 128.0f, view);
        Text(gCustomiserMarkerDown, down, 0.6f, 255, 255, 255, alpha * 128.0f, view);
    }
}

void CustomiserTextField_Draw(const CustomiserTextField* field, const float* point, const float* direction,
                              float alpha, const char* caption, int32_t view)
{
    if (view != -1 && !ViewMatches(view))
        return;
    // Half the length of the row, which centres the letters on the point. The last letter is at
    // size - 2, because size counts the terminator: size 12 gives places 0 to 10 and runs from
    // -0.125 to 0.125.
    const float h = static_cast<float>(field->size - 2) * 0.5f * 0.025f;
    for (int32_t i = 0; i <= field->size - 2; ++i) {
        const char ch = field->edit ? field->edit[i] : 0;
        // Blanks show as dots, so the player can see how many places there are and where the
        // cursor stands.
        const char text[2] = {ch == 0 || ch == ' ' ? '.' : ch, 0};
        const float along = static_cast<float>(i) * 0.025f - h;
        const float at[3] = {point[0] + direction[0] * along,
                             point[1] + direction[1] * along - (caption ? 0.05f : 0.0f),
                             point[2] + direction[2] * along};
        const bool cursor = i == field->cursor;
        // The cursor's letter swells between 0.5 and 0.65 twice a second; the others stay at 0.5.
        const float size = cursor ? 0.5f * (1.15f + 0.15f * std::sin(field->time * 2.0f * kTwoPi)) : 0.5f;
        Text(text, at, size, 255, 255, 255, (cursor ? 1.0f : 0.65f) * alpha * 128.0f, view);
    }
    // The caption waits until the field has almost faded in, then takes the point itself; the
    // letters were already set 0.05 lower to make room for it.
    if (caption && alpha > 0.95f) {
        char line[96];
        std::snprintf(line, sizeof line, "- %s -", caption);
        Text(line, point, 0.5f, 255, 255, 255, alpha * 255.0f, view);
    }
}

void CustomiserEditor_Draw(CustomiserEditor* editor)
{
    const VirtualSplitScreen* split = Framework_GetSplitScreen();
    // Without a split screen the view is -1, which draws the editor in any view; with one, it
    // appears only in the view of its own player.
    const int32_t view = split && VirtualSplitScreen_IsSplit(split) ? Customiser_ViewOf(editor->character) : -1;
    if (editor->returnAlpha > 0.001f) {
        // The return marker pulses on the free-running timer, which runs on while the game is paused.
        const float t = gGameTimers.free.time;
        Customiser_Marker(editor->padPosition, editor->returnAlpha * (1.0f + 0.5f * std::sin(t * 3.0f * kTwoPi)));
    }
    CustomiserMenu_Draw(&editor->wheel, editor->wheelAlpha, view);
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const struct {
        float alpha;
        const CustomiserTextField* field;
        int32_t caption;
    } fields[2] = {{editor->nameAlpha, &editor->nameField, 131}, {editor->codeAlpha, &editor->codeField, 132}};
    for (const auto& f : fields) {
        if (f.alpha <= 0.001f)
            continue;
        float front[3], offset[3], direction[3];
        CustomiserMenu_GetFrontPosition(front, &editor->wheel, offset);
        // The cross product of the offset towards the camera with the up vector is level and runs
        // across the view. Its length is the wheel's radius, so it is normalised, or the letters
        // would spread with the size of the wheel.
        RyVecCross(direction, offset, up);
        RyVecNormalise(direction, direction);
        CustomiserTextField_Draw(f.field, front, direction, f.alpha, gKuboapiText.GetText(f.caption), view);
    }
}

void CharacterMenu_UpdateBoxes(CharacterMenu* booth)
{
    // The boxes pulse on the play clock, which stops with the game.
    const float clock = gGameTimers.play.time;
    for (CustomiserMenuEntry* e = booth->entries.First(); e; e = CSListHeader<CustomiserMenuEntry>::Next(e)) {
        if (!e->icon || !e->character)
            continue;
        const float slot = static_cast<float>(CustomType_Slot(e->character->entry));
        // Swings between 0 and 1 every three seconds. The slot shifts the phase, slot 3 running a
        // quarter of a second ahead of slot 0, so the boxes do not move in step.
        const float k = (1.0f + std::sin((slot / 12.0f + clock) * kTwoPi / 3.0f)) / 2.0f;
        // The velocity comes back as four words; a box without a body reads still.
        float v[4] = {};
        e->icon->GetLinearVelocity(v);
        const float m = e->character->customiser ? 6.0f : 5.0f;
        // The push acts along x and z, while the part against the velocity brakes all three axes
        // and keeps the sway from building up. A box whose character has an editor open is braked
        // harder.
        const float force[4] = {k * 0.5f - m * v[0], -m * v[1], k * 0.5f - m * v[2], 1.0f};
        e->icon->AddForce(force);
        e->icon->UpdateEngineObject();
    }
}

// Gives the first player, in slot order, who stands on the booth's pad and could open an editor;
// one who already has an editor is passed over. Without a pad or its corners the result is null.
CharacterInstance* CharacterMenu_FindPadCharacter(CharacterMenu* booth)
{
    float corners[4][3];
    if (!booth->pad || !Customiser_PadCorners(booth->pad, corners))
        return nullptr;
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
        CharacterInstance* c = PlayerSlots[i];
        if (!c || !(c->stateFlags & kCharPlayerControlled) || c->customiser)
            continue;
        if (Customiser_InAnimalForm(c))
            continue;
        // A booth pad is ground whose terrain carries the customiser bit.
        if (!Character_TerrainHasFlag(c, 0x2000000))
            continue;
        // The triangle test is one-sided: the corners may come either way round.
        const float* p = c->position;
        if (RyPointInTriangleXZ(p, corners[0], corners[1], corners[2]) ||
            RyPointInTriangleXZ(p, corners[0], corners[2], corners[3]) ||
            RyPointInTriangleXZ(p, corners[2], corners[1], corners[0]) ||
            RyPointInTriangleXZ(p, corners[3], corners[2], corners[0]))
            return c;
    }
    return nullptr;
}
