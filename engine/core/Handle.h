// Generation-checked handles. A handle names an object or component by slot and
// generation; once its target is destroyed the slot's generation moves on and the
// handle reads as empty. Instance links between behaviours are handles, so they
// never dangle.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class HandleRegistry {
public:
    struct Slot {
        void* ptr = nullptr;
        uint32_t generation = 1;
    };
    static uint32_t acquire(void* ptr);
    static void release(uint32_t index);
    static void* resolve(uint32_t index, uint32_t generation) {
        auto& s = slots();
        if (index >= s.size()) return nullptr;
        const Slot& slot = s[index];
        return slot.generation == generation ? slot.ptr : nullptr;
    }
    static uint32_t generation(uint32_t index) { return slots()[index].generation; }

private:
    // Inline: every handle read goes through here. Constant-initialised, so ready before
    // any other static and gone after them.
    static std::vector<Slot>& slots() { return slots_; }
    static std::vector<uint32_t>& freeList();
    static inline std::vector<Slot> slots_;
};

/// Things that can be named by a handle carry their slot.
class Handled {
public:
    Handled() : slot_(HandleRegistry::acquire(this)), generation_(HandleRegistry::generation(slot_)) {}
    Handled(const Handled&) : Handled() {}
    Handled& operator=(const Handled&) { return *this; }
    virtual ~Handled() { HandleRegistry::release(slot_); }
    uint32_t handleSlot() const { return slot_; }
    uint32_t handleGeneration() const { return generation_; }

private:
    uint32_t slot_;
    uint32_t generation_;
};

template <class T> class Handle {
public:
    Handle() = default;
    Handle(T* p) { *this = p; }  // NOLINT: links are assigned from plain pointers in scene builders
    Handle(T& p) { *this = &p; } // NOLINT
    Handle& operator=(T* p) {
        if (p) {
            const Handled* h = p;
            slot_ = h->handleSlot();
            generation_ = h->handleGeneration();
            ptr_ = p;
        } else {
            slot_ = 0;
            generation_ = 0;
            ptr_ = nullptr;
        }
        return *this;
    }
    template <class U> Handle(const Handle<U>& o) { *this = o.get(); }
    /// The target, or nullptr once it has been destroyed.
    T* get() const {
        if (!ptr_) return nullptr;
        return HandleRegistry::resolve(slot_, generation_) ? ptr_ : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { *this = nullptr; }

private:
    T* ptr_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

} // namespace engine
