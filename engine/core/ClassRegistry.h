// Class-level ("static") fields of the game's classes, by class name, for the scenario
// runner and the inspector. Instance fields come from Component::fields().
#pragma once

#include "engine/core/Fields.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ClassRegistry {
public:
    using StaticFields = void (*)(Fields&);
    static void add(std::string_view className, StaticFields fn);
    /// nullptr when the class has no class-level fields registered.
    static StaticFields find(std::string_view className);
    static std::vector<std::string> names();
};

} // namespace engine
