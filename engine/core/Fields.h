// The field list of a behaviour: visited once, in declaration order, by the scenario
// runner (print / expect / set), a debug inspector and scene files.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class GameObject;
class Component;

/// A link to a scene object or component, shown by the target's name; read-only to tools.
struct LinkRef {
    std::function<std::string()> describe;
};

using FieldRef = std::variant<bool*, int32_t*, float*, double*, std::string*, Vec2*, Vec3*, LinkRef>;

class Fields {
public:
    virtual ~Fields() = default;
    virtual void field(const char* name, FieldRef ref) = 0;

    void operator()(const char* n, bool& v) { field(n, &v); }
    void operator()(const char* n, int32_t& v) { field(n, &v); }
    void operator()(const char* n, float& v) { field(n, &v); }
    void operator()(const char* n, double& v) { field(n, &v); }
    void operator()(const char* n, std::string& v) { field(n, &v); }
    void operator()(const char* n, Vec2& v) { field(n, &v); }
    void operator()(const char* n, Vec3& v) { field(n, &v); }
    template <class T> void operator()(const char* n, Handle<T>& h);
    /// A list of links, shown as "[a, b, c]".
    template <class T> void operator()(const char* n, std::vector<Handle<T>>& v);
    /// A shared asset (sound clip, animation clip): anything with a `name`.
    template <class T> void operator()(const char* n, std::shared_ptr<const T>& p);
    template <class T> void operator()(const char* n, std::vector<std::shared_ptr<const T>>& v);
};

/// The public operations of a behaviour, by name, for buttons and the scenario runner.
class Operations {
public:
    virtual ~Operations() = default;
    virtual void op(const char* name, std::function<void()> fn) = 0;
    /// Operations taking one boolean (the menu's two sound toggles).
    virtual void opBool(const char* name, std::function<void(bool)> fn) = 0;
    void operator()(const char* name, std::function<void()> fn) { op(name, std::move(fn)); }
};

/// Picks one field out of a list by its listed name: the scenario runner, the window's
/// focus handling and the tests all reach behaviours' fields (private ones too) this way.
struct FieldFinder : Fields {
    explicit FieldFinder(std::string name) : want(std::move(name)) {}
    std::string want;
    std::optional<FieldRef> found;
    void field(const char* n, FieldRef r) override {
        if (!found && want == n) found = std::move(r);
    }
    /// The field's variable, or null when it is missing or holds another type.
    template <class T> T* as() const {
        if (!found) return nullptr;
        T* const* p = std::get_if<T*>(&*found);
        return p ? *p : nullptr;
    }
};

/// Picks one operation out of a list by name; `fnBool` is the one that takes a boolean.
struct OperationFinder : Operations {
    explicit OperationFinder(std::string name) : want(std::move(name)) {}
    std::string want;
    std::function<void()> fn;
    std::function<void(bool)> fnBool;
    void op(const char* n, std::function<void()> f) override {
        if (!fn && want == n) fn = std::move(f);
    }
    void opBool(const char* n, std::function<void(bool)> f) override {
        if (!fnBool && want == n) fnBool = std::move(f);
    }
};

std::string describeLink(const GameObject* obj);
std::string describeLink(const Component* c);

template <class T> void Fields::operator()(const char* n, Handle<T>& h) {
    field(n, LinkRef{[&h] { return describeLink(h.get()); }});
}

template <class T> void Fields::operator()(const char* n, std::vector<Handle<T>>& v) {
    field(n, LinkRef{[&v] {
              std::string s = "[";
              for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + describeLink(v[i].get());
              return s + "]";
          }});
}

template <class T> void Fields::operator()(const char* n, std::shared_ptr<const T>& p) {
    field(n, LinkRef{[&p] { return p ? p->name : std::string("(none)"); }});
}

template <class T> void Fields::operator()(const char* n, std::vector<std::shared_ptr<const T>>& v) {
    field(n, LinkRef{[&v] {
              std::string s = "[";
              for (size_t i = 0; i < v.size(); ++i)
                  s += (i ? ", " : "") + (v[i] ? v[i]->name : std::string("(none)"));
              return s + "]";
          }});
}

} // namespace engine
