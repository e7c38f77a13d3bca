#pragma once
// Room in a Box2D world's broad-phase, made while the world is still empty, so that play never
// grows it: the proxy tree's node pool, its list of moved proxies, its pair buffer and (when
// asked) the contact blocks of the world's block allocator.
//
// Contract: called on a world that holds no body, before anything else is made in it. The world
// then hands out the same proxy ids, builds the same tree and finds the same pairs, in the same
// order, as a world that never had the room made; only the growth is gone. That is what keeps
// play bit for bit the same:
// - Box2D's tree takes nodes from a LIFO free list; a fresh tree's list reads 0, 1, 2, ... and
//   growth appends the next ids in order, so a fresh tree behaves as one of endless capacity.
// - The room is made by inserting leaves laid out so that every insertion is placed as a
//   sibling of an existing leaf with all nodes' heights within one of each other: the tree's
//   balancing never rotates. They are then removed newest first, and each removal gives back
//   exactly the two nodes its insertion took, in reverse order: the list reads 0, 1, 2, ...
//   again and the tree is empty, as fresh, only longer.
// Traps: on a world that holds anything the tree's shape would change (and with it the order of
// pairs); make_room refuses and returns false. With `contacts`, neighbouring leaves belong to a
// static and a dynamic body, so their pairs become contacts: call it before the world is given a
// contact filter or listener of its own (those would see bodies that are no game object's).
class b2World;

namespace vb {

// Room for `fixtures` single-child fixtures at once (rounded up to a power of two, at most 4096)
// and, with `contacts`, for half as many contacts. False, and nothing done, when the world is not
// empty.
bool make_room(b2World& world, int fixtures, bool contacts);

}  // namespace vb
