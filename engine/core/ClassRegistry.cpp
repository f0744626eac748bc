/*
 * Keeps one function per class name in a list searched from the front; adding a name again
 * replaces its function, so names stay unique and keep their first-added order.
 */
#include "engine/core/ClassRegistry.h"

#include <utility>

namespace engine {
namespace {
// Being local, the list is built on first use, so even static initialisers can register.
std::vector<std::pair<std::string, ClassRegistry::StaticFields>>& table() {
    static std::vector<std::pair<std::string, ClassRegistry::StaticFields>> t;
    return t;
}
} // namespace

void ClassRegistry::add(std::string_view className, StaticFields fn) {
    for (auto& [n, f] : table())
        if (n == className) {
            f = fn;
            return;
        }
    table().emplace_back(std::string(className), fn);
}

ClassRegistry::StaticFields ClassRegistry::find(std::string_view className) {
    for (auto& [n, f] : table())
        if (n == className) return f;
    return nullptr;
}

std::vector<std::string> ClassRegistry::names() {
    std::vector<std::string> out;
    for (auto& [n, f] : table()) out.push_back(n);
    return out;
}

} // namespace engine
