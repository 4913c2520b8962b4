// The yard walk: the walker gets into the parked cart, drives it at half
// and full stick, steers it right and left, crashes it into the wall and
// backs off, rams the second cart parked at the wall into it and gets out,
// while the game camera follows the cart from its near zone into its far
// one; a frame read back on the way and one at the wall show the cart where
// it is.
#include "sample/testdata/probe/Probe.h"

#include "game/characters/ControlSwap.h"
#include "game/actions/TakeOver.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/controls/GamePads.h"
#include "game/levels/GameWorld.h"
#include "game/vehicles/VehicleInstance.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/poVehicle.h"
#include "physics/Entity.h"
#include "sample/SampleYard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace probe {
namespace {

enum class YardStep {
    Request, Loading, Approach, Enter, HalfStick, HalfStickShot, SteerRight, SteerLeft, Crash, CrashShot, Back, Ram,
    Leave
};
YardStep gYardStep = YardStep::Request;
uint32_t gYardFrom = 0;
int32_t gYardLevel = -1;
// The pad's button that takes over and leaves a mount (the game's switch button).
constexpr SDL_GameControllerButton kSwitchButton = SDL_CONTROLLER_BUTTON_Y;
// Held while driving, the vehicle backs (the game's secondary button).
constexpr SDL_GameControllerButton kReverseButton = SDL_CONTROLLER_BUTTON_B;
float gLastSpeed = 0.0f;
uint32_t gSteady = 0;
float gYawStart = 0.0f, gYawMost = 0.0f;
float gCrashTop = 0.0f;
// The most contacts the cart's body recorded in one frame on the way into the wall.
int gCrashContact = 0;
int gHitsBefore = -1;
float gCameraStart[3] = {};
float gCameraFarthest = 0.0f, gTargetFarthest = 0.0f;
// The camera's strongest jolt while the cart was driven.
float gCameraJolt = 0.0f;
// The player's own character: once it rides the cart, the player's slot holds the cart.
CharacterInstance* gWalker = nullptr;
// The cart that is driven and the one parked at the wall, as the level made them.
CharacterInstance* gCart = nullptr;
CharacterInstance* gParked = nullptr;
// The parked cart's hit points before the ram, its fewest since and the
// driven cart's speed when they met.
int gParkedHitsBefore = -1, gParkedHitsLeast = -1;
float gRamSpeed = 0.0f, gParkedPending = 0.0f;
bool gRamMet = false;
// The point behind the parked cart the driven one makes for before it runs
// at it, so that it comes from straight behind and the blow knocks the parked
// cart forward into the wall.
constexpr float kRamRunUp[][2] = {{0.0f, -8.0f}};
size_t gRamWaypoint = 0;
// The cart backs off the wall until it is this far down the yard: well behind
// the run-up point, which then lies ahead of it wherever the back-off ends. A
// point behind it, or beside it closer than its turning circle, it would turn
// about on the spot and never reach.
constexpr float kBackTo = -4.0f;

// The in-use cart nearest the point.
CharacterInstance* CartNear(const float* at)
{
    CharacterInstance* best = nullptr;
    float bestD = 0.0f;
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        if (!(c->stateFlags & kCharInUse) || !c->typeName || std::strcmp(c->typeName, sample::kYardCartType) != 0)
            continue;
        const float d = std::hypot(c->position[0] - at[0], c->position[2] - at[2]);
        if (!best || d < bestD) {
            best = c;
            bestD = d;
        }
    }
    return best;
}

CharacterInstance* Cart()
{
    if (!gCart)
        gCart = CartNear(sample::kYardCart);
    return gCart;
}

VehicleInstance* Vehicle(const CharacterInstance* cart)
{
    return cart ? Vehicles_FindByCharacter(gVehicleManager, cart) : nullptr;
}

poVehicle* Body(const VehicleInstance* v) { return v && v->controller && v->controller->body ? v->controller : nullptr; }

// The cart's heading in degrees from +z towards +x, from its body's forward axis.
float Heading(const poVehicle* pv)
{
    const KineVec4& f = pv->body->matrix.row[2];
    return std::atan2(f.x, f.z) * 57.2957795f;
}

std::string VehicleText(const VehicleInstance* v)
{
    const poVehicle* pv = Body(v);
    if (!pv)
        return "none";
    char text[200];
    std::snprintf(text, sizeof text, "speed %.3f limit %.3f top %.3f steer %.3f heading %.2f at %s", pv->forwardSpeed,
                  pv->speedLimit, v->topSpeed, v->steeringAngle, Heading(pv),
                  PositionText(&pv->body->matrix.row[3].x).c_str());
    return text;
}

// The camera's zones: the sock its eye starts in and the next one it enters,
// with the blend that change started; and the eye's height on the way: where
// it started, the frames from its first rise to its last, and its largest
// step from one frame to the next.
struct ZoneWatch {
    int first = -2, next = -2;
    float blend = 0.0f;
    float eyeFrom = 0.0f, eyeLast = 0.0f, mostStep = 0.0f;
    uint32_t frames = 0, risingFrom = 0, risingTo = 0;
};
ZoneWatch gZones;

void WatchZones(const GameCamera* cam)
{
    ZoneWatch& z = gZones;
    const int sock = cam->sock.sock;
    const float y = cam->eye[1];
    if (z.first == -2) {
        z.first = sock;
        z.eyeFrom = y;
    } else {
        if (z.next == -2 && sock != z.first) {
            z.next = sock;
            z.blend = cam->blendDuration;
        }
        const float step = y - z.eyeLast;
        z.mostStep = std::max(z.mostStep, std::fabs(step));
        if (step > 0.001f) {
            if (!z.risingFrom)
                z.risingFrom = z.frames;
            z.risingTo = z.frames;
        }
    }
    z.eyeLast = y;
    ++z.frames;
}

std::string ZonesText()
{
    const ZoneWatch& z = gZones;
    char text[200];
    std::snprintf(text, sizeof text, "from %d to %d blend %.3f eye height %.3f to %.3f over %u frames most step %.3f",
                  z.first, z.next, z.blend, z.eyeFrom, z.eyeLast, z.risingTo - z.risingFrom + 1, z.mostStep);
    return text;
}

// The camera's eye and target; follows: how far each is from the cart.
void WatchCamera(const poVehicle* pv)
{
    const GameCamera* cam = gGameCamDefault;
    if (!cam || !pv)
        return;
    WatchZones(cam);
    gCameraJolt = std::max(gCameraJolt, cam->joltAmplitude);
    const float* at = &pv->body->matrix.row[3].x;
    gCameraFarthest = std::max(gCameraFarthest, std::hypot(cam->eye[0] - at[0], cam->eye[2] - at[2]));
    gTargetFarthest = std::max(gTargetFarthest, std::hypot(cam->target[0] - at[0], cam->target[2] - at[2]));
}

// The cart's red over the yard's grey floor and the walker's green.
bool CartRed(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return r >= 90 && r > g + 50 && r > b + 50;
}

// The last shot about the cart: the pixel its body's middle projects to, and
// the red pixels in a square a fifth of the picture wide about it, their
// count and their mean place.
std::string CartInPicture(const poVehicle* pv)
{
    UINT x = 0, y = 0;
    if (!gShotHasView || !PixelOf(gShotViewProjection, &pv->body->matrix.row[3].x, gShotWidth, gShotHeight, &x, &y))
        return "not in the picture";
    const int reach = int(gShotWidth / 10);
    int count = 0;
    double sumX = 0.0, sumY = 0.0;
    for (int row = std::max(0, int(y) - reach); row <= std::min(int(gShotHeight) - 1, int(y) + reach); ++row)
        for (int col = std::max(0, int(x) - reach); col <= std::min(int(gShotWidth) - 1, int(x) + reach); ++col)
            if (CartRed(gShot[size_t(row) * gShotWidth + size_t(col)])) {
                ++count;
                sumX += col;
                sumY += row;
            }
    char text[200];
    std::snprintf(text, sizeof text, "at %u %u red %d about %.0f %.0f of %u %u", x, y, count,
                  count ? sumX / count : -1.0, count ? sumY / count : -1.0, gShotWidth, gShotHeight);
    return text;
}

// Speed that has stopped changing: the same to a hundredth over 15 frames in a row.
bool Steady(float speed)
{
    gSteady = std::fabs(speed - gLastSpeed) < 0.01f ? gSteady + 1 : 0;
    gLastSpeed = speed;
    return gSteady >= 15;
}

} // namespace

bool YardWalk(uint32_t in)
{
    const uint32_t at = in - gYardFrom;
    const auto step = [&](YardStep next) {
        gYardStep = next;
        gYardFrom = in;
        gSteady = 0;
    };
    if (gYardStep <= YardStep::Loading) {
        gWalker = PlayerSlots[0];
        gCart = nullptr;
    }
    CharacterInstance* walker = gWalker;
    CharacterInstance* cart = Cart();
    VehicleInstance* vehicle = Vehicle(cart);
    poVehicle* pv = Body(vehicle);
    switch (gYardStep) {
    case YardStep::Request:
        gYardLevel = LevelIndex("yard");
        if (gYardLevel < 0) {
            Saw("yard", "not in the level list");
            return true;
        }
        RequestLevel(gYardLevel);
        step(YardStep::Loading);
        return false;
    case YardStep::Loading: {
        // Playing, with the cart's vehicle made on its first frame.
        if (LevelPlaying(gYardLevel) && pv) {
            gParked = CartNear(sample::kYardParkedCart);
            char text[240];
            std::snprintf(text, sizeof text, "level %d cart %s vehicle ready %s wheels %d class %d hits %d player %s",
                          int(gCurrentWorld->levelIndex), PositionText(cart->position).c_str(),
                          (vehicle->flags & VEHICLE_READY) ? "yes" : "no", int(pv->wheelCount),
                          int(vehicle->damageClass), int(cart->hitPoints), PositionText(walker->position).c_str());
            Saw("yard", text);
            Pad(0.0f, 1.0f, false);
            step(YardStep::Approach);
        } else if (at > 1500) {
            char text[200];
            std::snprintf(text, sizeof text, "never played, level %d cart %s vehicle %s",
                          gCurrentWorld ? int(gCurrentWorld->levelIndex) : -1, cart ? "yes" : "none",
                          vehicle ? (pv ? "ready" : "placeholder") : "none");
            Saw("yard", text);
            return true;
        }
        return false;
    }
    case YardStep::Approach:
        // The walker walks up to the cart until it is the mount within reach.
        if (walker && cart && TakeOver_FindCandidate(walker) == cart) {
            Pad(0.0f, 0.0f, false);
            PadButton(kSwitchButton, true);
            Saw("cart approach", PositionText(walker->position));
            step(YardStep::Enter);
        } else if (at > 600) {
            Pad(0.0f, 0.0f, false);
            Saw("cart approach", std::string("never in reach, ") + (walker ? StateText(walker) : "none"));
            return true;
        }
        return false;
    case YardStep::Enter:
        if (at == 2)
            PadButton(kSwitchButton, false);
        // The pad now drives the cart: the vehicle is the player's.
        if (vehicle && (vehicle->flags & VEHICLE_PLAYER_DRIVEN) && at > 2) {
            Saw("cart enter", std::string("rider ") + (TakeOver_Partner(cart) == walker ? "walker" : "other") + " " +
                             VehicleText(vehicle));
            const GameCamera* cam = gGameCamDefault;
            if (cam)
                std::copy(cam->eye, cam->eye + 3, gCameraStart);
            Pad(0.0f, 0.5f, false);
            step(YardStep::HalfStick);
        } else if (at > 300) {
            Saw("cart enter", std::string("never drove, ") + (vehicle ? VehicleText(vehicle) : "no vehicle") +
                             " walker " + (walker ? StateText(walker) : "none"));
            return true;
        }
        return false;
    case YardStep::HalfStick:
        // Half stick: the speed settles where the stick's share of the top speed puts it.
        WatchCamera(pv);
        if (pv && at > 30 && Steady(pv->forwardSpeed)) {
            Saw("cart half stick", VehicleText(vehicle));
            step(YardStep::HalfStickShot);
        } else if (!pv || at > 600) {
            Saw("cart half stick", "never steady, " + VehicleText(vehicle));
            return true;
        }
        return false;
    case YardStep::HalfStickShot:
        // The cart on its way, in the picture the camera following it makes.
        WatchCamera(pv);
        if (!pv) {
            Saw("cart driving picture", "the cart is gone");
            return true;
        }
        if (!PlayerViewShotReady())
            return false;
        Saw("cart driving picture", CartInPicture(pv) + " cart " + PositionText(&pv->body->matrix.row[3].x));
        gYawStart = gYawMost = Heading(pv);
        Pad(1.0f, 0.5f, false);
        step(YardStep::SteerRight);
        return false;
    case YardStep::SteerRight: {
        // Stick to the right: the cart turns towards +x until it heads 40 degrees off.
        WatchCamera(pv);
        if (!pv) {
            Saw("cart steer right", "the cart is gone");
            return true;
        }
        const float turned = Heading(pv) - gYawStart;
        if (std::fabs(turned) > 40.0f || at > 600) {
            char text[240];
            std::snprintf(text, sizeof text, "turned %.2f %s", turned, VehicleText(vehicle).c_str());
            Saw("cart steer right", text);
            if (std::fabs(turned) <= 40.0f)
                return true;
            gYawMost = Heading(pv);
            Pad(-1.0f, 0.5f, false);
            step(YardStep::SteerLeft);
        }
        return false;
    }
    case YardStep::SteerLeft: {
        // Stick to the left: it turns back until it heads for the wall again.
        WatchCamera(pv);
        if (!pv) {
            Saw("cart steer left", "the cart is gone");
            return true;
        }
        const float heading = Heading(pv);
        if (std::fabs(heading) < 5.0f || at > 600) {
            char text[240];
            std::snprintf(text, sizeof text, "turned %.2f %s", heading - gYawMost, VehicleText(vehicle).c_str());
            Saw("cart steer left", text);
            if (std::fabs(heading) >= 5.0f)
                return true;
            gHitsBefore = cart->hitPoints;
            Pad(0.0f, 1.0f, false);
            step(YardStep::Crash);
        }
        return false;
    }
    case YardStep::Crash: {
        // Full stick into the wall: at speed, then stopped against it with a hit taken.
        WatchCamera(pv);
        if (!pv) {
            Saw("cart crash", "the cart is gone");
            return true;
        }
        gCrashTop = std::max(gCrashTop, pv->forwardSpeed);
        gCrashContact = std::max(gCrashContact, int(vehicle->contactCount));
        const float z = pv->body->matrix.row[3].z;
        const bool stopped = gCrashTop > 4.0f && pv->forwardSpeed < 1.0f;
        if (stopped || at > 900) {
            char text[300];
            std::snprintf(text, sizeof text, "top %.3f z %.3f hits %d to %d contact %d %s", gCrashTop, z, gHitsBefore,
                          int(cart->hitPoints), gCrashContact, VehicleText(vehicle).c_str());
            Saw("cart crash", text);
            const GameCamera* cam = gGameCamDefault;
            if (cam) {
                std::snprintf(text, sizeof text, "eye from %s to %s target %s farthest eye %.3f target %.3f mode %d",
                              PositionText(gCameraStart).c_str(), PositionText(cam->eye).c_str(),
                              PositionText(cam->target).c_str(), gCameraFarthest, gTargetFarthest, int(cam->mode));
                Saw("cart camera", text);
                Saw("cart camera zones", ZonesText());
                std::snprintf(text, sizeof text, "%.3f", gCameraJolt);
                Saw("cart camera jolt", text);
            }
            Pad(0.0f, 0.0f, false);
            if (!stopped)
                return true;
            step(YardStep::CrashShot);
        }
        return false;
    }
    case YardStep::CrashShot:
        // At the wall, far down the yard, and still in the picture.
        if (!pv) {
            Saw("cart wall picture", "the cart is gone");
            return true;
        }
        if (!PlayerViewShotReady())
            return false;
        Saw("cart wall picture", CartInPicture(pv) + " cart " + PositionText(&pv->body->matrix.row[3].x));
        PadButton(kReverseButton, true);
        step(YardStep::Back);
        return false;
    case YardStep::Back: {
        // Backing off the wall, far enough to run at the parked cart from behind.
        if (!pv) {
            Saw("cart back", "the cart is gone");
            return true;
        }
        const float z = pv->body->matrix.row[3].z;
        if (z < kBackTo || at > 900) {
            PadButton(kReverseButton, false);
            Saw("cart back", VehicleText(vehicle));
            if (at > 900)
                return true;
            gParkedHitsBefore = gParkedHitsLeast = gParked ? gParked->hitPoints : -1;
            step(YardStep::Ram);
        }
        return false;
    }
    case YardStep::Ram: {
        // Straight at the parked cart: the blow knocks it into the wall, which
        // costs it a hit point.
        VehicleInstance* parked = Vehicle(gParked);
        if (!pv || !Body(parked)) {
            Saw("cart ram", "a cart is gone");
            return true;
        }
        const float* p = &Body(parked)->body->matrix.row[3].x;
        const float* c = &pv->body->matrix.row[3].x;
        if (gRamWaypoint < std::size(kRamRunUp)) {
            const float* w = kRamRunUp[gRamWaypoint];
            const float wx = sample::kYardParkedCart[0] + w[0], wz = sample::kYardParkedCart[2] + w[1];
            if (std::hypot(wx - c[0], wz - c[2]) < 1.5f)
                ++gRamWaypoint;
            else if (StickKnown(cart))
                SteerTowards(cart, wx - c[0], wz - c[2], 0.5f, false);
        } else if (StickKnown(cart)) {
            SteerTowards(cart, p[0] - c[0], p[2] - c[2], 0.7f, false);
        }
        gParkedPending = std::max(gParkedPending, parked->impactPending);
        if (!gRamMet && std::hypot(p[0] - c[0], p[2] - c[2]) < 2.5f) {
            gRamMet = true;
            gRamSpeed = pv->forwardSpeed;
        }
        gParkedHitsLeast = std::min(gParkedHitsLeast, int(gParked->hitPoints));
        if (gParkedHitsLeast < gParkedHitsBefore || at > 600) {
            char text[300];
            std::snprintf(text, sizeof text,
                          "parked hits %d to %d knocks %d pending %.3f class %d speed %.3f parked at %s "
                          "driven hits %d to %d",
                          gParkedHitsBefore, gParkedHitsLeast, int(parked->knockCount), gParkedPending,
                          int(parked->damageClass), gRamSpeed, PositionText(p).c_str(), gHitsBefore,
                          int(cart->hitPoints));
            Saw("cart ram", text);
            Pad(0.0f, 0.0f, false);
            if (at > 600)
                return true;
            PadButton(kSwitchButton, true);
            step(YardStep::Leave);
        }
        return false;
    }
    case YardStep::Leave:
        if (at == 2)
            PadButton(kSwitchButton, false);
        // Out of the cart: the walker hops off onto its own feet, the pad is its
        // again and the cart no longer the player's.
        if (at > 2 && walker && !TakeOver_Partner(walker) && vehicle && !(vehicle->flags & VEHICLE_PLAYER_DRIVEN) &&
            walker->onGround) {
            const float d = pv ? std::hypot(walker->position[0] - pv->body->matrix.row[3].x,
                                            walker->position[2] - pv->body->matrix.row[3].z)
                               : -1.0f;
            char text[200];
            std::snprintf(text, sizeof text, "walker %s from cart %.3f slot %s", PositionText(walker->position).c_str(), d,
                          PlayerSlots[0] == walker ? "walker" : "other");
            Saw("cart leave", text);
            return true;
        } else if (at > 600) {
            Saw("cart leave", std::string("never out, ") + (walker ? StateText(walker) : "none"));
            return true;
        }
        return false;
    }
    return true;
}

} // namespace probe
