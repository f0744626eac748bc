// The fingers on a touch screen, kept by the device's own finger ids in a few numbered slots:
// a slot's pointer id is what the UI and the touch layer see (the mouse is pointer 0).
#pragma once

#include "engine/core/Math.h"

namespace engine {

template <class FingerId> class FingerSlots {
public:
    static constexpr int kFirstPointer = 1;
    static constexpr int kCount = 10;

    static int pointerOf(int slot) { return kFirstPointer + slot; }

    /// The slot finger `f` holds; with `create` a free one is taken for a new touch.
    /// -1: not down (or, with `create`, every slot taken).
    int slot(FingerId f, bool create) {
        for (int i = 0; i < kCount; ++i)
            if (used_[i] && ids_[i] == f) return i;
        if (!create) return -1;
        for (int i = 0; i < kCount; ++i)
            if (!used_[i]) {
                used_[i] = true;
                ids_[i] = f;
                return i;
            }
        return -1;
    }
    /// Where the finger in `slot` is now (drawable pixels), for a cancel later.
    void moved(int slot, Vec2 pixels) { at_[slot] = pixels; }
    void lift(int slot) { used_[slot] = false; }
    /// Every finger still down is lifted: `cancel(pointerId, lastPixels)` for each.
    template <class Cancel> void cancelAll(Cancel&& cancel) {
        for (int i = 0; i < kCount; ++i)
            if (used_[i]) {
                used_[i] = false;
                cancel(pointerOf(i), at_[i]);
            }
    }

private:
    FingerId ids_[kCount] = {};
    bool used_[kCount] = {};
    Vec2 at_[kCount] = {};
};

} // namespace engine
