/*
 * Bridges the game's C++ to the page's JavaScript: the EM_JS bodies run in the browser, and the
 * engine::web functions wrap them so that callers deal in std::string and bool. Text crosses as
 * UTF-8 pointers, yes-or-no answers as 0 or 1. Save and flight calls go to objects the page hangs
 * on Module, and are skipped where such an object is absent.
 */
#include "engine/web/WebPage.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// clang-format off
EM_JS(char*, vantorelPageText, (const char* name), {
    const v = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (v === null) return 0;
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});

EM_JS(void, vantorelOpenLink, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener");
});

// The clipboard write finishes later, so 1 means only that it was started; the empty catch keeps a
// refusal from becoming an unhandled rejection.
EM_JS(int, vantorelCopyText, (const char* text), {
    if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
    navigator.clipboard.writeText(UTF8ToString(text)).catch(function() {});
    return 1;
});

EM_JS(void, vantorelPersist, (), {
    if (Module.vantorelSave) Module.vantorelSave.persist();
});

EM_JS(void, vantorelFlightChanged, (const char* file), {
    if (Module.vantorelFlights) Module.vantorelFlights.changed(UTF8ToString(file));
});

EM_JS(int, vantorelSettled, (), {
    return Module.vantorelSave && Module.vantorelSave.settled() ? 1 : 0;
});

EM_JS(int, vantorelRefused, (), {
    return Module.vantorelSave && Module.vantorelSave.refused() ? 1 : 0;
});

EM_JS(int, vantorelHeld, (), {
    return Module.vantorelSave && Module.vantorelSave.held() ? 1 : 0;
});

EM_JS(void, vantorelFirstFrame, (), {
    if (Module.onFirstFrame) Module.onFirstFrame();
});

EM_JS(int, vantorelCanVibrate, (), {
    return typeof navigator.vibrate === 'function' ? 1 : 0;
});

// A browser that refuses (no tap on the page yet, or the user's setting) just says false.
EM_JS(void, vantorelVibrate, (int ms), {
    try { navigator.vibrate(ms); } catch (e) {}
});
// clang-format on

} // namespace

namespace engine::web {

std::string pageText(const char* name) {
    char* p = vantorelPageText(name);
    if (!p) return {};
    // The JavaScript side took this buffer with _malloc, so the text is copied out before it is
    // freed here.
    std::string s(p);
    std::free(p);
    return s;
}

int pageFlag(const char* name, int missing) {
    const std::string s = pageText(name);
    // A bare ?NAME or ?NAME= gives empty text and counts as missing too.
    if (s.empty()) return missing;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    // The number must run to the end of the text: "12" gives 12, while "12px" stops at the p and
    // gives `missing`.
    return end && *end == 0 ? static_cast<int>(v) : missing;
}

void openLink(const std::string& url) {
    vantorelOpenLink(url.c_str());
}

bool copyText(const std::string& text) {
    return vantorelCopyText(text.c_str()) != 0;
}

void persistSave() {
    vantorelPersist();
}

void flightChanged(const std::string& file) {
    vantorelFlightChanged(file.c_str());
}

// Also false when the page has no save object, so false alone does not prove that a write is
// pending.
bool saveSettled() {
    return vantorelSettled() != 0;
}

bool saveRefused() {
    return vantorelRefused() != 0;
}

bool saveHeld() {
    return vantorelHeld() != 0;
}

void firstFrameDrawn() {
    vantorelFirstFrame();
}

bool canVibrate() {
    return vantorelCanVibrate() != 0;
}

void vibrate(int ms) {
    vantorelVibrate(ms);
}

} // namespace engine::web
