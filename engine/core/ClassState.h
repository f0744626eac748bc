// Class-level state that resets itself. A class keeps its process-wide mutable fields in
// one struct whose in-class initialisers are their defaults, held as
// `static inline engine::ClassState<State> state;`, and names them as references into it
// where other code reads them by name. Every ClassState lists itself as it is made, so a
// new game puts them all back to their defaults at once (ClassStates::resetAll) and no
// list of fields ever repeats a default.
#pragma once

namespace engine {

class ClassStates {
public:
    /// Each class-level state back to its defaults, as a fresh program start has them.
    static void resetAll();
    /// Called by each ClassState as it is made.
    static void add(void* state, void (*reset)(void*));
};

template <class S> class ClassState : public S {
public:
    ClassState() : S() { ClassStates::add(this, &ClassState::resetThis); }
    ClassState(const ClassState&) = delete;
    ClassState& operator=(const ClassState&) = delete;

    /// This class's fields back to their defaults.
    void reset() { static_cast<S&>(*this) = S{}; }

private:
    static void resetThis(void* p) { static_cast<ClassState*>(p)->reset(); }
};

} // namespace engine
