#include "engine/core/ClassState.h"

#include <vector>

namespace engine {

namespace {

struct Entry {
    void* state;
    void (*reset)(void*);
};

// Made on the first state's construction, so before any of them is used and gone after.
std::vector<Entry>& entries() {
    static std::vector<Entry> all;
    return all;
}

} // namespace

void ClassStates::add(void* state, void (*reset)(void*)) {
    entries().push_back({state, reset});
}

void ClassStates::resetAll() {
    for (const Entry& e : entries()) e.reset(e.state);
}

} // namespace engine
