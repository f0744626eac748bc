/*
 * Hands out handle slots, reusing the last one freed and growing the table only when none is free.
 */
#include "engine/core/Handle.h"

namespace engine {

std::vector<uint32_t>& HandleRegistry::freeList() {
    static std::vector<uint32_t> f;
    return f;
}

uint32_t HandleRegistry::acquire(void* ptr) {
    auto& s = slots();
    auto& f = freeList();
    if (!f.empty()) {
        uint32_t i = f.back();
        f.pop_back();
        // The generation stays as release() raised it: a slot first used at 1 is reused at 2.
        s[i].ptr = ptr;
        return i;
    }
    s.push_back({ptr, 1});
    return static_cast<uint32_t>(s.size() - 1);
}

void HandleRegistry::release(uint32_t index) {
    auto& s = slots();
    s[index].ptr = nullptr;
    ++s[index].generation;
    freeList().push_back(index);
}

} // namespace engine
