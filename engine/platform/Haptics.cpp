/*
 * Turns a game moment into a vibration length and a label; pulse() counts and records it before
 * handing the length to the hook, so scripts see the same totals where nothing can vibrate.
 */
#include "engine/platform/Haptics.h"

#include "engine/core/Log.h"

namespace engine {

int Haptics::durationMs(Pulse p) {
    switch (p) {
    case Pulse::Crash:
        return 300;
    case Pulse::GearLocked:
        return 40;
    case Pulse::Touchdown:
        return 70;
    case Pulse::Marker:
        return 30;
    }
    return 0;
}

const char* Haptics::name(Pulse p) {
    switch (p) {
    case Pulse::Crash:
        return "crash";
    case Pulse::GearLocked:
        return "gear";
    case Pulse::Touchdown:
        return "touchdown";
    case Pulse::Marker:
        return "marker";
    }
    return "?";
}

void Haptics::pulse(Pulse p) {
    // While switched off, a pulse leaves the count and the last name untouched too.
    if (!enabled_) return;
    ++pulses;
    last = name(p);
    Log::debug(std::string("Haptics: ") + last);
    if (hook) hook(durationMs(p));
}

void Haptics::staticFields(Fields& f) {
    f("pulses", pulses);
    f("last", last);
}

void Haptics::reset() {
    state.reset();
}

} // namespace engine
