// Links and share through the window: the desktop's browser and clipboard, or the page's.
#pragma once

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/gl/Window.h"

#include <string>
#include <string_view>
#include <vector>

namespace app {

/// Opens the settings' links (only https to the hosts the game's links go to: share, more
/// games, privacy policy) and copies shared text with a short notice.
inline void installLinkHooks(engine::gl::Window& window) {
    static const std::vector<std::string> kLinkHosts = {"vantorel.example.com"};
    engine::Platform::openUrlHook = [&window](const std::string& url) {
        if (!engine::Platform::linkAllowed(url, kLinkHosts)) {
            engine::Log::warning("Refused to open a link to a host the game does not know: " + url);
            return false;
        }
        return window.openUrl(url);
    };
    engine::Platform::clipboardHook = [&window](std::string_view text) {
        if (window.copyToClipboard(std::string(text)))
            engine::Platform::showNotice("Copied to the clipboard");
    };
}

} // namespace app
