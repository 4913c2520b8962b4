#pragma once

// An item offered to a socket (a level plug): the plug takes it when it
// accepts the item's bits and holds nothing; a placed item used up is
// recorded as taken and is no longer active.
bool GizItem_OfferToSocket(void* socket, void* item);
void GizItem_MarkUsed(void* item);
