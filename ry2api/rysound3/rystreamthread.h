#pragma once

// The streamed player's thread: woken by its 500 ms refill tick and by queued
// commands (open, play, stop, pause, resume, quit).

#include "ry2api/rysound3/rystreamplayer.h"

#include <cstdint>

// The thread body; returns 0 after the quit command.
uint32_t RyStreamThreadMain(RyStreamPlayer* player);
// The sound system's name for the same body.
inline uint32_t RyStreamThread(RyStreamPlayer* player)
{
    return RyStreamThreadMain(player);
}

// The owner's side: queues a command and wakes the thread; 1 when queued, 0
// (dropped) when the ring already holds 32 commands.
int32_t RyStreamPlayerSend(RyStreamPlayer* player, uint32_t command, uint32_t argument);
inline int32_t RyStreamCommand(RyStreamPlayer* player, uint32_t command, uint32_t argument)
{
    return RyStreamPlayerSend(player, command, argument);
}
// Sets up the player's four locks and its wake event (manual reset, clear).
bool RyStreamPlayerInitSync(RyStreamPlayer* player);
void RyStreamPlayerFreeSync(RyStreamPlayer* player);
