/*
 * Turns a scenario script into commands and plays them on a running game, frame by frame. Each
 * line is split into words, matched to an entry of one command table and checked there, so a
 * malformed line is reported before anything runs. A run then walks the accepted commands through
 * the same table: they press controls, read or write targets, or run frames, while touches and
 * device input wait in a queue for the next frame to take them. Checks and failures are counted as
 * it goes and become the exit code. A run can pause inside a wait and go on later, and can be
 * written to a recording meanwhile.
 */
#include "app/Runner.h"
#include "engine/platform/Ads.h"

#include "app/LastFlight.h"
#include "app/Replay.h"

#include "engine/audio/Audio.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Tilt.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/scenes/Scenes.h"
#include "engine/ui/DeviceInput.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <sys/stat.h>
#include <utility>
#include <variant>

namespace app {

using engine::FieldRef;
using engine::GameObject;
using engine::Vec3;

namespace {

// ---- values --------------------------------------------------------------------------

struct Value {
    // Says which of the members below holds the value; the others keep their zero or empty state.
    // Code that reads i, f, s or v has to look at this first.
    enum class Kind { None, Bool, Int, Float, Text, Vector } kind = Kind::None;
    bool b = false;
    long long i = 0;
    double f = 0;
    std::string s;
    Vec3 v{};

    // These makers fill the members by position, so a member that is added or moved has to be
    // matched in each of these lists.
    static Value ofBool(bool x) { return {Kind::Bool, x, 0, 0, {}, {}}; }
    static Value ofInt(long long x) { return {Kind::Int, false, x, static_cast<double>(x), {}, {}}; }
    static Value ofFloat(double x) { return {Kind::Float, false, 0, x, {}, {}}; }
    static Value ofText(std::string x) { return {Kind::Text, false, 0, 0, std::move(x), {}}; }
    static Value ofVector(Vec3 x) { return {Kind::Vector, false, 0, 0, {}, x}; }
    bool numeric() const { return kind == Kind::Int || kind == Kind::Float; }
    // An integer is converted from i, so number() serves both numeric kinds; for the other kinds
    // it gives the unused f, so numeric() is tested first.
    double number() const { return kind == Kind::Int ? static_cast<double>(i) : f; }
};

// The form a value takes in printed read-outs and failure messages. Numbers get six significant
// digits, so two values that compare as different can print alike: 100 against 100.0002 fails an
// expect, yet both show as 100.
std::string show(const Value& v) {
    char buf[128];
    switch (v.kind) {
    case Value::Kind::None:
        return "(nothing)";
    case Value::Kind::Bool:
        return v.b ? "true" : "false";
    case Value::Kind::Int:
        return std::to_string(v.i);
    case Value::Kind::Float:
        std::snprintf(buf, sizeof buf, "%.6g", v.f);
        return buf;
    case Value::Kind::Text:
        return "\"" + v.s + "\"";
    case Value::Kind::Vector:
        std::snprintf(buf, sizeof buf, "%.6g %.6g %.6g", static_cast<double>(v.v.x),
                      static_cast<double>(v.v.y), static_cast<double>(v.v.z));
        return buf;
    }
    // Reached only by a kind outside the enumerators, since each listed kind has returned by now.
    return "?";
}

// Takes the whole text or nothing: "12abc" leaves the end pointer short of the end and is refused.
// strtod itself accepts "inf" and "nan", so the finite test is what keeps those out of every later
// range check.
bool parseNumber(const std::string& t, double& out, bool& isInt) {
    if (t.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    out = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(out)) return false;
    // Whether a number is an integer goes by its spelling, not its value: "3" is one, while "3.0",
    // "1e3" and "0x10" are not. This decides which fields a script value can be written to.
    isInt = t.find_first_of(".eEpPxXnN") == std::string::npos;
    return true;
}

/// A whole number written with digits only (an optional sign first) inside [lo, hi];
/// anything else (fractions, exponents, hex, out of range) is refused before converting.
bool parseInteger(const std::string& t, long long lo, long long hi, long long& out) {
    // Steps over one sign. A sign with nothing after it leaves i at the end of the text and is
    // refused on the next line.
    size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    // The digits are checked before converting because strtoll by itself would skip leading blanks
    // and stop quietly at the first other character.
    if (i >= t.size() || t.find_first_not_of("0123456789", i) != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(t.c_str(), &end, 10);
    if (errno == ERANGE || end != t.c_str() + t.size() || v < lo || v > hi) return false;
    // Written only on success, so a caller's variable keeps its old value when the text is
    // refused.
    out = v;
    return true;
}

/// A finite number inside [lo, hi].
bool parseBounded(const std::string& t, double lo, double hi, double& out) {
    // The out value may already hold the parsed number when this returns false, as for 200 in a
    // range of 0 to 100, so callers have to test the result before using it.
    bool isInt;
    return parseNumber(t, out, isInt) && out >= lo && out <= hi;
}

// Numbers are compared with this as doubles before they are narrowed, because converting a double
// beyond the range of float is undefined.
constexpr double kFloatMax = static_cast<double>(std::numeric_limits<float>::max());
// Longest run a single wait or clock move may ask for: about a century of seconds keeps
// every frame count and the clock's whole seconds far from overflowing.
constexpr double kMaxSeconds = 3.2e9;
// Bounds the x and y of touches, pointers and the mouse, in both directions from zero.
constexpr double kMaxPixels = 1e6;
// Used both when a script is read and when the value is written. The messages spell out "0 to
// 100", so they have to change along with it.
constexpr double kMaxTimeScale = 100.0;

/// A value written in a script: true/false, a number, a "text" or three numbers.
std::optional<Value> parseValue(const std::vector<std::string>& toks, const std::vector<bool>& quoted,
                                size_t from, size_t count) {
    // The number of words decides the kind: one word is a single value, three are a vector, and
    // any other count, including none, gives nullopt.
    if (count == 1) {
        const std::string& t = toks[from];
        // Quotes are looked at first, so "true" or "5" in quotes is a text and not a Bool or an
        // Int.
        if (quoted[from]) return Value::ofText(t);
        if (t == "true") return Value::ofBool(true);
        if (t == "false") return Value::ofBool(false);
        double d;
        bool isInt;
        if (!parseNumber(t, d, isInt)) return std::nullopt;
        long long n;
        // A whole number too long for a long long is not refused: 9223372036854775808 fails
        // parseInteger and goes on as a Float.
        if (isInt &&
            parseInteger(t, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), n))
            return Value::ofInt(n);
        return Value::ofFloat(d);
    }
    // Each part has to be an unquoted number that a float can hold. One bad part refuses the whole
    // vector.
    if (count == 3) {
        float c[3];
        for (size_t k = 0; k < 3; ++k) {
            double d;
            if (quoted[from + k] || !parseBounded(toks[from + k], -kFloatMax, kFloatMax, d))
                return std::nullopt;
            c[k] = static_cast<float>(d);
        }
        return Value::ofVector({c[0], c[1], c[2]});
    }
    // Two words end here as well: even a field with two components is written with three numbers
    // in a script.
    return std::nullopt;
}

// ---- targets -------------------------------------------------------------------------

enum class TargetKind {
    // The one kind without a keyword: a word such as Class.field, told by the dot inside it.
    Field,
    Pref,
    Scene,
    SceneIndex,
    TimeScale,
    Active,
    // Read through activeInHierarchy, where Active reads activeSelf. Setting either one makes the
    // same setActive call on the object.
    Shown,
    Enabled,
    Position,
    Text,
    // Reads as true when the log contains the given text, so a script compares it with true or
    // false.
    Log,
    Axis
};

// A parsed target is not stored with its command. The check at load and the run each parse it from
// the words again, so both depend on parseTarget giving the same answer for the same words.
struct Target {
    TargetKind kind;
    std::string a, b; // field: class, field path; pref: key; objects: name, class
    bool aQuoted = false;
};

/// Reads a target starting at toks[i]; advances i. Returns an error text on failure.
std::optional<std::string> parseTarget(const ScenarioRunner::Command& c, size_t& i, Target& t) {
    // The index i moves past the target only on success, by one, two or three words; on an error
    // it stays on the word that was wrong. Whatever follows i belongs to the caller, such as the
    // value of a set.
    const auto& a = c.args;
    if (i >= a.size()) return "a target is missing";
    const std::string& w = a[i];
    // Shared by the kinds written as a keyword and an object name. It takes two words, and the
    // name may be quoted or bare.
    auto obj = [&](TargetKind k) -> std::optional<std::string> {
        if (i + 1 >= a.size()) return "'" + w + "' needs an object name";
        t = {k, a[i + 1], {}, c.quoted[i + 1]};
        i += 2;
        return std::nullopt;
    };
    // Refused before the keywords are compared, since the quotes are already gone from the word
    // and "scene" in quotes would otherwise pass for the keyword.
    if (c.quoted[i]) return "a target cannot be a quoted text";
    if (w == "pref") {
        if (i + 1 >= a.size()) return "'pref' needs a key";
        t = {TargetKind::Pref, a[i + 1], {}, c.quoted[i + 1]};
        i += 2;
        return std::nullopt;
    }
    // The comma operators fill the target, step past the keyword and yield nullopt, which here
    // means there was no error.
    if (w == "scene") return t = {TargetKind::Scene, {}, {}}, ++i, std::nullopt;
    if (w == "sceneindex") return t = {TargetKind::SceneIndex, {}, {}}, ++i, std::nullopt;
    if (w == "timescale") return t = {TargetKind::TimeScale, {}, {}}, ++i, std::nullopt;
    if (w == "active") return obj(TargetKind::Active);
    if (w == "shown") return obj(TargetKind::Shown);
    if (w == "position") return obj(TargetKind::Position);
    if (w == "text") return obj(TargetKind::Text);
    if (w == "axis") {
        if (i + 1 >= a.size()) return "'axis' needs an axis name (\"Horizontal\", \"Vertical\")";
        t = {TargetKind::Axis, a[i + 1], {}, c.quoted[i + 1]};
        i += 2;
        return std::nullopt;
    }
    if (w == "log") {
        // The quotes are required here, unlike for object names and keys, so a bare word after log
        // is an error.
        if (i + 1 >= a.size() || !c.quoted[i + 1]) return "'log' needs a \"quoted text\"";
        t = {TargetKind::Log, a[i + 1], {}, true};
        i += 2;
        return std::nullopt;
    }
    if (w == "enabled") {
        // Needs two words after the keyword, the object's name and then the class of the component
        // on it, so i moves by three.
        if (i + 2 >= a.size()) return "'enabled' needs an object name and a class";
        t = {TargetKind::Enabled, a[i + 1], a[i + 2], c.quoted[i + 1]};
        i += 3;
        return std::nullopt;
    }
    // Split at the first dot: Ship.speed.x becomes class Ship and path speed.x, and lookupField
    // deals with the last part. A dot at either end leaves one side empty and is refused.
    size_t dot = w.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= w.size())
        return "unknown target '" + w +
               "' (expected Class.field, pref, scene, sceneindex, timescale, active, shown, "
               "enabled, position, text, axis or log)";
    t = {TargetKind::Field, w.substr(0, dot), w.substr(dot + 1)};
    ++i;
    return std::nullopt;
}

// Returns an enabled instance if either pass meets one, otherwise the first disabled one,
// otherwise null. A field can therefore be read on a disabled component when nothing better
// exists.
engine::Component* findInstance(engine::World& w, const std::string& cls) {
    engine::Component* any = nullptr;
    for (engine::Behaviour* b : w.behaviours()) {
        if (!b || b->destroyed() || cls != b->className()) continue;
        if (b->isActiveAndEnabled()) return b;
        // Remembered but not returned yet, because an enabled instance may still come later in
        // this pass or in the next.
        if (!any) any = b;
    }
    // The second pass looks at each component of each object, so a class that is not in the
    // behaviour list is found too.
    for (auto& o : w.objects())
        for (auto& c : o->components()) {
            if (c->destroyed() || cls != c->className()) continue;
            if (c->isActiveAndEnabled()) return c.get();
            if (!any) any = c.get();
        }
    return any;
}

// A name that starts with tag: is looked up by its tag alone, without falling back to names:
// tag:Enemy searches for the tag Enemy. Otherwise findAny is asked only after find has come back
// empty.
GameObject* findObject(engine::World& w, const std::string& nameOrTag) {
    if (nameOrTag.rfind("tag:", 0) == 0) return w.findWithTag(nameOrTag.substr(4));
    if (GameObject* o = w.find(nameOrTag)) return o;
    return w.findAny(nameOrTag);
}

// Turns a reference to a live field into a script value. An int32_t widens to long long and a
// float to double without rounding, so a float field set to 0.1 reads as about 0.1000000015; this
// is why floats are compared with a tolerance.
Value readRef(const FieldRef& r) {
    return std::visit(
        [](auto&& p) -> Value {
            using P = std::decay_t<decltype(p)>;
            // The branch is picked at compile time from the type the reference holds. The last one
            // takes whatever is not a plain value and gives its description as a text, so a link
            // can be compared with a text but not set.
            if constexpr (std::is_same_v<P, bool*>)
                return Value::ofBool(*p);
            else if constexpr (std::is_same_v<P, int32_t*>)
                return Value::ofInt(*p);
            else if constexpr (std::is_same_v<P, float*>)
                return Value::ofFloat(*p);
            else if constexpr (std::is_same_v<P, double*>)
                return Value::ofFloat(*p);
            else if constexpr (std::is_same_v<P, std::string*>)
                return Value::ofText(*p);
            else if constexpr (std::is_same_v<P, engine::Vec2*>)
                return Value::ofVector({p->x, p->y, 0});
            else if constexpr (std::is_same_v<P, engine::Vec3*>)
                return Value::ofVector(*p);
            else
                return Value::ofText(p.describe());
        },
        r);
}

// Writes through the reference and returns nullopt, or the reason it refused, phrased to follow
// the target's name in a message. The field is left as it was whenever a reason is returned.
std::optional<std::string> writeRef(const FieldRef& r, const Value& v) {
    return std::visit(
        [&v](auto&& p) -> std::optional<std::string> {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, bool*>) {
                if (v.kind != Value::Kind::Bool) return "needs true or false";
                *p = v.b;
            } else if constexpr (std::is_same_v<P, int32_t*>) {
                // The spelling counts: 3 is accepted, while 3.0 was parsed as a Float and is
                // refused. A float field takes both.
                if (v.kind != Value::Kind::Int) return "needs an integer";
                // Tested before the cast, which would otherwise wrap a value such as 3000000000
                // into a different number.
                if (v.i < INT32_MIN || v.i > INT32_MAX)
                    return "needs an integer from -2147483648 to 2147483647";
                *p = static_cast<int32_t>(v.i);
            } else if constexpr (std::is_same_v<P, float*> || std::is_same_v<P, double*>) {
                if (!v.numeric()) return "needs a number";
                // The limit applies to float fields only; a double field takes any number that was
                // parsed.
                if (std::is_same_v<P, float*> && std::fabs(v.number()) > kFloatMax)
                    return "needs a number a float can hold";
                *p = static_cast<std::remove_pointer_t<P>>(v.number());
            } else if constexpr (std::is_same_v<P, std::string*>) {
                if (v.kind != Value::Kind::Text) return "needs a \"text\"";
                *p = v.s;
            } else if constexpr (std::is_same_v<P, engine::Vec2*>) {
                // A Vec2 also takes three numbers, and the third is dropped. Reading such a field
                // back gives 0 as the third.
                if (v.kind != Value::Kind::Vector) return "needs three numbers";
                *p = {v.v.x, v.v.y};
            } else if constexpr (std::is_same_v<P, engine::Vec3*>) {
                if (v.kind != Value::Kind::Vector) return "needs three numbers";
                *p = v.v;
            } else {
                return "is a link and cannot be set";
            }
            return std::nullopt;
        },
        r);
}

/// Finds Class.field (class-level first, then the first enabled instance). `sub` is the
/// component of a vector field (".x", ".y", ".z") or 0.
std::optional<FieldRef> lookupField(engine::World& w, const Target& t, char& sub, std::string& error) {
    // Works on a copy of the path, because a trailing .x, .y or .z is cut off below before the
    // search.
    std::string path = t.b;
    sub = 0;
    // The path velocity.x is looked up as velocity with sub set to 'x'. The length test leaves a
    // path that is just "x" whole, so a field of that name can still be found.
    if (path.size() > 2 && path[path.size() - 2] == '.' &&
        (path.back() == 'x' || path.back() == 'y' || path.back() == 'z')) {
        sub = path.back();
        path.resize(path.size() - 2);
    }
    engine::FieldFinder look(path);
    // Class-level fields need no instance, so they are tried first and can be reached in a scene
    // that holds no object of the class.
    if (auto st = engine::ClassRegistry::find(t.a)) st(look);
    if (look.found) return look.found;
    engine::Component* c = findInstance(w, t.a);
    if (!c) {
        error = "no " + t.a + " in scene \"" + engine::SceneManager::activeSceneName() + "\"";
        return std::nullopt;
    }
    // The component reports its fields to the finder, which keeps the one whose name matches the
    // path.
    c->fields(look);
    if (!look.found) error = t.a + " has no field '" + path + "'";
    // The result points into the live component or class, so it has to be used at once and not
    // kept over a frame in which the object could go away.
    return look.found;
}

// Picks one part of a vector. The value comes back whole when no part was asked for, or when it is
// not a vector.
Value component(const Value& v, char sub) {
    if (!sub || v.kind != Value::Kind::Vector) return v;
    return Value::ofFloat(sub == 'x' ? v.v.x : (sub == 'y' ? v.v.y : v.v.z));
}

// Gives the first component of exactly this class that has not been destroyed. Disabled ones
// count, since the enabled target has to be able to read and change them.
engine::Component* componentByClass(GameObject& o, const std::string& cls) {
    for (auto& c : o.components())
        if (!c->destroyed() && cls == c->className()) return c.get();
    return nullptr;
}

/// Reads a target; nullopt with `error` when it names nothing.
std::optional<Value> readTarget(Game& g, const Target& t, std::string& error, bool forExpect,
                                const Value* expected) {
    engine::World& w = g.world();
    // The kinds handled here need no object and return at once. The rest leave the switch and
    // share the object lookup below it.
    switch (t.kind) {
    case TargetKind::Field: {
        char sub;
        auto ref = lookupField(w, t, sub, error);
        if (!ref) return std::nullopt;
        return component(readRef(*ref), sub);
    }
    case TargetKind::Pref: {
        // A saved value can be read as a text or as an integer, and the store is not asked which
        // it is. With an expected value its kind decides; a print has none, so it shows the text
        // when there is one and the integer otherwise.
        bool text = expected ? expected->kind == Value::Kind::Text : false;
        if (!forExpect && !engine::Prefs::getString(t.a).empty()) text = true;
        if (text) return Value::ofText(engine::Prefs::getString(t.a));
        return Value::ofInt(engine::Prefs::getInt(t.a));
    }
    case TargetKind::Scene:
        return Value::ofText(engine::SceneManager::activeSceneName());
    case TargetKind::SceneIndex:
        return Value::ofInt(engine::SceneManager::activeSceneIndex());
    case TargetKind::TimeScale:
        return Value::ofFloat(engine::Time::timeScale);
    case TargetKind::Log:
        return Value::ofBool(engine::Log::contains(t.a));
    case TargetKind::Axis:
        return Value::ofFloat(engine::TouchInput::getAxis(t.a));
    default:
        break;
    }
    // From here on t.a is the name, or the tag, of an object.
    GameObject* o = findObject(w, t.a);
    if (!o) {
        // A missing object is simply not active or shown.
        if (t.kind == TargetKind::Active || t.kind == TargetKind::Shown) return Value::ofBool(false);
        error = "no object \"" + t.a + "\"";
        return std::nullopt;
    }
    switch (t.kind) {
    case TargetKind::Active:
        return Value::ofBool(o->activeSelf());
    case TargetKind::Shown:
        return Value::ofBool(o->activeInHierarchy());
    case TargetKind::Position:
        return Value::ofVector(o->transform().position());
    case TargetKind::Text: {
        // The text may sit on a child, so naming the object that carries a label is enough to read
        // it.
        auto* tx = o->getInChildren<engine::Text>();
        if (!tx) {
            error = "object \"" + t.a + "\" has no text";
            return std::nullopt;
        }
        return Value::ofText(tx->text);
    }
    case TargetKind::Enabled: {
        engine::Component* c = componentByClass(*o, t.b);
        if (!c) {
            error = "object \"" + t.a + "\" has no " + t.b;
            return std::nullopt;
        }
        return Value::ofBool(c->enabled());
    }
    default:
        return std::nullopt;
    }
}

/// Targets only read, whatever the game's state: why they cannot be set.
std::optional<std::string> readOnly(TargetKind k) {
    // Asked twice: when the script is read, so that a set on such a target is refused before the
    // game moves, and again by writeTarget.
    switch (k) {
    case TargetKind::Scene:
    case TargetKind::SceneIndex:
    case TargetKind::Log:
        return "cannot be set (use the 'scene' or 'log clear' commands)";
    case TargetKind::Axis:
        return "cannot be set (use the 'axis' command)";
    default:
        return std::nullopt;
    }
}

// Returns nullopt when the value was written, otherwise the reason, to which the caller adds the
// command and the target's words. Field types and missing objects can only be judged here, because
// they depend on the scene at that moment.
std::optional<std::string> writeTarget(Game& g, const Target& t, const Value& v) {
    engine::World& w = g.world();
    switch (t.kind) {
    case TargetKind::Field: {
        char sub;
        std::string error;
        auto ref = lookupField(w, t, sub, error);
        if (!ref) return error;
        // One part of a vector is set by reading the whole, replacing that part and writing the
        // whole back: with a field at 1 2 3, setting its .y to 5 writes 1 5 3.
        if (sub) {
            Value cur = readRef(*ref);
            if (cur.kind != Value::Kind::Vector || !v.numeric()) return "needs a number";
            if (std::fabs(v.number()) > kFloatMax) return "needs a number a float can hold";
            float f = static_cast<float>(v.number());
            (sub == 'x' ? cur.v.x : (sub == 'y' ? cur.v.y : cur.v.z)) = f;
            return writeRef(*ref, cur);
        }
        return writeRef(*ref, v);
    }
    case TargetKind::Pref:
        if (v.kind == Value::Kind::Text)
            engine::Prefs::setString(t.a, v.s);
        else if (v.kind == Value::Kind::Int && v.i >= INT32_MIN && v.i <= INT32_MAX)
            engine::Prefs::setInt(t.a, static_cast<int32_t>(v.i));
        else if (v.kind == Value::Kind::Int)
            return "a saved integer runs from -2147483648 to 2147483647";
        else
            return "a saved value is an integer or a \"text\"";
        return std::nullopt;
    case TargetKind::TimeScale:
        if (!v.numeric()) return "needs a number";
        // Written as a negated range so that a NaN, which fails both comparisons, would be refused
        // as well.
        if (!(v.number() >= 0 && v.number() <= kMaxTimeScale)) return "needs a number from 0 to 100";
        engine::Time::timeScale = static_cast<float>(v.number());
        return std::nullopt;
    default:
        // The kinds that can only be read return here; the others go on to the object lookup.
        if (auto e = readOnly(t.kind)) return e;
        break;
    }
    GameObject* o = findObject(w, t.a);
    if (!o) return "no object \"" + t.a + "\"";
    switch (t.kind) {
    case TargetKind::Active:
    case TargetKind::Shown:
        if (v.kind != Value::Kind::Bool) return "needs true or false";
        o->setActive(v.b);
        return std::nullopt;
    case TargetKind::Position:
        if (v.kind != Value::Kind::Vector) return "needs three numbers";
        o->transform().setPosition(v.v);
        return std::nullopt;
    case TargetKind::Text: {
        auto* tx = o->getInChildren<engine::Text>();
        if (!tx || v.kind != Value::Kind::Text) return "needs a text object and a \"text\"";
        tx->text = v.s;
        return std::nullopt;
    }
    case TargetKind::Enabled: {
        engine::Component* c = componentByClass(*o, t.b);
        if (!c || v.kind != Value::Kind::Bool) return "needs an existing component and true or false";
        c->setEnabled(v.b);
        return std::nullopt;
    }
    default:
        return "cannot be set";
    }
}

// Vectors are compared axis by axis, numbers by their difference, and the rest only with their own
// kind, so the text "5" does not equal the number 5. An Int and a Float may be compared with each
// other: 5 matches 5.00005 at a tolerance of 1e-4.
bool sameValue(const Value& expected, const Value& actual, double tol) {
    if (expected.kind == Value::Kind::Vector || actual.kind == Value::Kind::Vector) {
        if (expected.kind != actual.kind) return false;
        return std::fabs(expected.v.x - actual.v.x) <= tol && std::fabs(expected.v.y - actual.v.y) <= tol &&
               std::fabs(expected.v.z - actual.v.z) <= tol;
    }
    if (expected.numeric() && actual.numeric()) {
        // Two integers under a tight tolerance are compared as integers, so large ones lose
        // nothing in the conversion to double. A wider tolerance, as in expect near, falls through
        // to the difference: 5 and 6 agree within 1.
        if (expected.kind == Value::Kind::Int && actual.kind == Value::Kind::Int && tol <= 1e-4)
            return expected.i == actual.i;
        return std::fabs(expected.number() - actual.number()) <= tol;
    }
    if (expected.kind != actual.kind) return false;
    if (expected.kind == Value::Kind::Bool) return expected.b == actual.b;
    if (expected.kind == Value::Kind::Text) return expected.s == actual.s;
    return false;
}

// ---- parsing -------------------------------------------------------------------------

/// Splits a line into words; "quoted texts" are one word (\" and \\ escape, \n is a line
/// feed). A # outside quotes starts a comment.
bool tokenize(const std::string& line, std::vector<std::string>& toks, std::vector<bool>& quoted,
              std::string& error) {
    // Appends to toks and quoted in step, one flag for each word. Neither is cleared here, so a
    // caller that reuses them has to empty them first.
    size_t i = 0;
    while (i < line.size()) {
        char ch = line[i];
        if (ch == ' ' || ch == '\t' || ch == '\r') {
            ++i;
            continue;
        }
        if (ch == '#') break;
        if (ch == '"') {
            std::string s;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char q = line[i++];
                if (q == '\\' && i < line.size()) {
                    const char e = line[i++];
                    // A backslash before any character other than n gives that character itself,
                    // which covers both the quote and the backslash.
                    s += e == 'n' ? '\n' : e;
                } else if (q == '"') {
                    closed = true;
                    break;
                } else
                    s += q;
            }
            if (!closed) {
                error = "a quoted text is not closed";
                return false;
            }
            // An empty quoted text is still a word. The next word may follow the closing quote
            // without a blank between them.
            toks.push_back(std::move(s));
            quoted.push_back(true);
            continue;
        }
        // A bare word ends at a blank or at a #. A quote in the middle of it is an ordinary
        // character, so ab"c is one word.
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != '#') ++j;
        toks.push_back(line.substr(i, j - i));
        quoted.push_back(false);
        i = j;
    }
    return true;
}

/// Looks a script word up in a table of names; `out` is left alone when it is not there.
template <class T, size_t N>
bool byName(const std::pair<const char*, T> (&table)[N], const std::string& name, T& out) {
    // The match is exact, upper and lower case included.
    for (auto& [n, v] : table)
        if (name == n) {
            out = v;
            return true;
        }
    return false;
}

// The key names of the key down and key up commands. The input key command takes its names from
// engine::keyFromName instead.
bool parseKey(const std::string& name, engine::Key& k) {
    static const std::pair<const char*, engine::Key> keys[] = {
        {"Escape", engine::Key::Escape}, {"Space", engine::Key::Space}, {"Return", engine::Key::Return},
        {"G", engine::Key::G},           {"B", engine::Key::B},         {"C", engine::Key::C},
        {"Up", engine::Key::Up},         {"Down", engine::Key::Down},   {"Left", engine::Key::Left},
        {"Right", engine::Key::Right},
    };
    return byName(keys, name, k);
}

bool parsePhase(const std::string& p, engine::TouchPhase& out) {
    using engine::TouchPhase;
    static const std::pair<const char*, TouchPhase> phases[] = {{"began", TouchPhase::Began},
                                                                {"moved", TouchPhase::Moved},
                                                                {"stationary", TouchPhase::Stationary},
                                                                {"ended", TouchPhase::Ended},
                                                                {"cancelled", TouchPhase::Canceled}};
    return byName(phases, p, out);
}

using Problem = std::optional<std::string>;

/// The argument checks the commands share, each with the message a malformed line gets.
struct Args {
    // Both members are references, so an Args must not outlive its command; it is made on the spot
    // for one check. The order matters too, since a is initialised from c.
    const ScenarioRunner::Command& c;
    const std::vector<std::string>& a = c.args;

    Problem count(size_t n) const {
        if (a.size() != n)
            return "'" + c.verb + "' takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s") +
                   ", got " + std::to_string(a.size());
        return std::nullopt;
    }
    Problem number(size_t i, const std::string& what) const {
        double d;
        bool isInt;
        // A missing word gets the same message as one that is not a number, so this can be called
        // without counting the arguments first.
        if (i >= a.size() || c.quoted[i] || !parseNumber(a[i], d, isInt)) return what + " must be a number";
        return std::nullopt;
    }
    Problem bounded(size_t i, double lo, double hi, const std::string& what) const {
        // Checked as a number first, so that a word and an out-of-range value each get their own
        // message.
        if (auto e = number(i, what)) return e;
        double d;
        if (!parseBounded(a[i], lo, hi, d)) {
            char buf[96];
            std::snprintf(buf, sizeof buf, " must be from %g to %g", lo, hi);
            return what + buf;
        }
        return std::nullopt;
    }
    /// One number, inside [lo, hi].
    Problem one(double lo, double hi, const std::string& what) const {
        if (auto e = count(1)) return e;
        return bounded(0, lo, hi, what);
    }
    /// An object name and a finite number (axis, slider).
    Problem nameAndValue() const {
        if (auto e = count(2)) return e;
        return bounded(1, -kFloatMax, kFloatMax, "the value");
    }
    /// The target the command starts with; `i` is left after it.
    Problem target(size_t& i, Target& t) const {
        i = 0;
        return parseTarget(c, i, t);
    }
};

/// A number the checks have let through, as the devices take it.
float num(const std::string& t) {
    // Does no checking of its own: a text that is not a number would come out as 0, so the
    // command's check has to run before it.
    return static_cast<float>(std::strtod(t.c_str(), nullptr));
}

/// The words of a command's target as written, for its messages.
std::string targetWords(const ScenarioRunner::Command& c, size_t n) {
    // Here n is the count of words the target took, as parseTarget left it. Quotes are put back
    // around the words that had them.
    std::string out;
    for (size_t k = 0; k < n; ++k)
        out += (k ? " " : "") + (c.quoted[k] ? "\"" + c.args[k] + "\"" : c.args[k]);
    return out;
}

/// A scene named by its build index (a whole number) or by its name.
int sceneIndexOf(const ScenarioRunner::Command& c) {
    double d;
    bool isInt;
    long long n;
    // Quotes choose between the two readings: scene 2 is the build index 2, while scene "2" is
    // looked up by name. The result can be negative or past the last scene, and callers have to
    // check it.
    if (!c.quoted[0] && parseNumber(c.args[0], d, isInt) && isInt &&
        parseInteger(c.args[0], INT_MIN, INT_MAX, n))
        return static_cast<int>(n);
    return engine::SceneManager::indexOf(c.args[0]);
}

/// A command as a script line again, for recordings.
std::string commandText(const ScenarioRunner::Command& c) {
    // Undoes what tokenize did, so that reading the line again gives the same words and the same
    // quoted flags. A two-word verb comes out with its space and is joined again on loading.
    std::string out = c.verb;
    for (size_t i = 0; i < c.args.size(); ++i) {
        out += ' ';
        if (!c.quoted[i]) {
            out += c.args[i];
            continue;
        }
        out += '"';
        for (char ch : c.args[i]) {
            // The quote, the backslash and the line feed are the three characters that would break
            // a quoted word, or the line, if they were written as they are.
            if (ch == '"' || ch == '\\')
                out += '\\', out += ch;
            else if (ch == '\n')
                out += "\\n";
            else
                out += ch;
        }
        out += '"';
    }
    return out;
}

} // namespace

// ---- the command table ---------------------------------------------------------------

/// Every script command once: its name, whether a recording keeps it, its help (the
/// README's list), the checks its arguments get as the script is read, and what it does
/// as it runs (false: it could not be carried out, and the script stops there).
struct ScenarioRunner::Verbs {
    enum class Kept {
        No,       ///< not written to a recording (read-outs, headers, or input the devices record)
        Yes,      ///< written as it is
        OwnFrames ///< written, and the frames it runs are not counted: it plays them again
    };
    struct Verb {
        // May be two words, as in pref set; load tries the first two words of a line together
        // before it settles on one.
        const char* name;
        Kept kept;
        /// Help lines "USAGE\tWHAT IT DOES" ("\tMORE" goes on); empty when the usage of the
        /// verb before names this one too ("press NAME | release NAME").
        const char* help;
        // Runs while the script is being read, before any of its commands, so it must leave the
        // game and its settings as they were.
        Problem (*check)(const Command&);
        // Is called only for commands whose check passed, so it converts and dereferences its
        // arguments without testing them again.
        bool (*run)(ScenarioRunner&, const Command&);
    };
    static const std::vector<Verb>& table();
    // Null when there is no such command. The whole name has to match, so "key" alone is not found
    // although "key down" is.
    static const Verb* find(const std::string& name) {
        for (const Verb& v : table())
            if (name == v.name) return &v;
        return nullptr;
    }
    /// A command that could not be carried out: counted as a failed check.
    static bool refuse(ScenarioRunner& r, const Command& c, const std::string& message) {
        // Counted as a check as well as a failure, because the passed figure is checks less
        // failures: three good expects and one refused tap make 4 checks and 1 failure, shown as 3
        // passed.
        ++r.checks_;
        r.fail(c, message);
        return false;
    }
    static bool tapPressRelease(ScenarioRunner& r, const Command& c);
    static bool key(ScenarioRunner& r, const Command& c);
    // Stores a pointer into the runner's command list, not a copy, so the list must not grow or be
    // cleared while something is queued; load empties both together.
    static bool queue(ScenarioRunner& r, const Command& c) {
        // Fed after the next frame's input start, which would otherwise turn a began or
        // moved touch into a stationary one and drop an ended one unseen.
        r.queued_.push_back(&c);
        return true;
    }
    /// The checks a command gets as the script is read: nullopt, or what is wrong with it.
    static Problem check(const Command& c);
    static Problem checkInput(const Command& c);
    using R = ScenarioRunner&;
    // One kind of device input. Both functions get all the words after input, the form's own name
    // included, so the first real argument has index 1.
    struct InputForm {
        const char* name; ///< the word after `input`
        Problem (*check)(const Args&);
        void (*apply)(ScenarioRunner&, const std::vector<std::string>&);
    };
    static const std::vector<InputForm>& inputForms();
    // Null when there are no words or the first one names no form; the caller then words the
    // message.
    static const InputForm* inputForm(const std::vector<std::string>& args);
    /// A queued touch or device input, fed to the frame under way.
    static void apply(ScenarioRunner& r, const Command& c);
    static Problem checkTargetValue(const Command& c, bool setting);
};

bool ScenarioRunner::Verbs::tapPressRelease(ScenarioRunner& r, const Command& c) {
    const std::string& v = c.verb;
    const std::string& name = c.args[0];
    GameObject* o = findObject(r.game_.world(), name);
    // An object that is found but not active in its hierarchy is refused like a missing one.
    if (!o || !o->activeInHierarchy()) return refuse(r, c, v + " " + name + ": no shown object of that name");
    if (v == "tap") {
        // A button on the object takes the tap and the function returns, so an event trigger
        // beside it is not used as well. Without a button the tap becomes a pointer down and up on
        // the trigger.
        if (auto* b = o->get<engine::Button>()) {
            if (!b->interactable || !b->isActiveAndEnabled())
                return refuse(r, c, "tap " + name + ": the button is not interactable");
            b->click();
            return true;
        }
    }
    auto* et = o->get<engine::EventTrigger>();
    if (!et)
        return refuse(r, c,
                      v + " " + name + ": the object has no " + (v == "tap" ? "button or " : "") +
                          "event trigger");
    engine::EventTrigger::PointerEvent e;
    // The event carries the centre of the control, or the default position when the object has no
    // rectangle.
    if (auto* rt = o->get<engine::RectTransform>()) e.position = rt->canvasRect().center();
    // A tap is neither release nor press, so it makes both calls, down before up; the other two
    // verbs make one each.
    if (v != "release") et->pointerDown(e);
    if (v != "press") et->pointerUp(e);
    return true;
}

bool ScenarioRunner::Verbs::key(ScenarioRunner& r, const Command& c) {
    engine::Key k = engine::Key::Escape;
    // The result can be ignored, as the check has already accepted the name.
    parseKey(c.args[0], k);
    // The event lasts exactly one frame: run it now.
    engine::InputFeed::beginFrame();
    // Only the touches are fed here. Lines of input stay queued until runFrames runs a frame,
    // since this one does not step the device input.
    r.applyQueued(true);
    if (c.verb == "key down")
        engine::InputFeed::keyDown(k);
    else
        engine::InputFeed::keyUp(k);
    // This frame is not reported to the recorder: the recorded key command runs it again on
    // playback, and counting it would play it twice.
    r.game_.frame(kFrameTime);
    engine::Clock::tick(kFrameTime);
    if (r.afterFrame) r.afterFrame();
    return true;
}

/// The forms of `input`: each with its checks, and how it reaches the devices on the next frame.
const std::vector<ScenarioRunner::Verbs::InputForm>& ScenarioRunner::Verbs::inputForms() {
    using A = const std::vector<std::string>&;
    // Built once, on first use. The names and their order also make up the message checkInput
    // gives for an unknown form.
    static const std::vector<InputForm> forms = {
        {"key",
         [](const Args& x) -> Problem {
             const auto& a = x.a;
             // Filled in and then dropped: the check only needs to know that the name exists, and
             // the apply step looks it up again.
             engine::Key k;
             if (a.size() != 3 || (a[1] != "down" && a[1] != "up"))
                 return "'input key' takes down or up and a key";
             if (!engine::keyFromName(a[2].c_str(), k)) return "unknown key '" + a[2] + "'";
             return std::nullopt;
         },
         [](R, A a) {
             engine::Key k = engine::Key::Escape;
             engine::keyFromName(a[2].c_str(), k);
             engine::DeviceInput::key(k, a[1] == "down");
         }},
        {"pointer",
         [](const Args& x) -> Problem {
             const auto& a = x.a;
             long long id;
             engine::TouchPhase ph;
             if (a.size() != 5) return "'input pointer' takes an id, a phase, x and y";
             // The limits are those of an int, because the id is converted to one when the input
             // is applied.
             if (!parseInteger(a[1], 0, INT_MAX, id))
                 return "the pointer id must be a whole number from 0 to 2147483647";
             if (!parsePhase(a[2], ph)) return "unknown touch phase '" + a[2] + "'";
             if (auto e = x.bounded(3, -kMaxPixels, kMaxPixels, "x")) return e;
             return x.bounded(4, -kMaxPixels, kMaxPixels, "y");
         },
         [](R, A a) {
             engine::TouchPhase ph = engine::TouchPhase::Began;
             parsePhase(a[2], ph);
             engine::DeviceInput::pointer(static_cast<int>(std::strtol(a[1].c_str(), nullptr, 10)), ph,
                                          {num(a[3]), num(a[4])});
         }},
        {"mouse",
         [](const Args& x) -> Problem {
             if (x.a.size() != 4 || (x.a[3] != "true" && x.a[3] != "false"))
                 return "'input mouse' takes x, y and true/false (the button held)";
             if (auto e = x.bounded(1, -kMaxPixels, kMaxPixels, "x")) return e;
             return x.bounded(2, -kMaxPixels, kMaxPixels, "y");
         },
         [](R, A a) {
             engine::DeviceInput::mouse({num(a[1]), num(a[2])}, a[3] == "true");
         }},
        {"pad",
         [](const Args& x) -> Problem {
             // The two shapes are told apart by the word after pad together with the number of
             // words, so a stick with one value missing gets the general message.
             if (x.a.size() == 4 && x.a[1] == "stick") {
                 if (auto e = x.bounded(2, -1, 1, "the stick's x")) return e;
                 return x.bounded(3, -1, 1, "the stick's y");
             }
             if (x.a.size() == 3 && x.a[1] == "throttle") return x.bounded(2, -1, 1, "the throttle");
             return "'input pad' takes stick X Y or throttle V (each from -1 to 1)";
         },
         [](R, A a) {
             if (a[1] == "stick")
                 engine::DeviceInput::padStick({num(a[2]), num(a[3])});
             else
                 engine::DeviceInput::padThrottle(num(a[2]));
         }},
        {"tilt",
         [](const Args& x) -> Problem {
             if (x.a.size() != 4) return "'input tilt' takes beta, gamma and the screen's angle (degrees)";
             // Beta and gamma have the ranges of the browser's deviceorientation event; the
             // screen's angle may be a full turn either way.
             if (auto e = x.bounded(1, -180, 180, "beta")) return e;
             if (auto e = x.bounded(2, -90, 90, "gamma")) return e;
             return x.bounded(3, -360, 360, "the screen's angle");
         },
         [](R, A a) { engine::DeviceInput::tilt(num(a[1]), num(a[2]), num(a[3])); }},
        {"focus",
         [](const Args& x) -> Problem {
             if (x.a.size() != 2 || (x.a[1] != "lost" && x.a[1] != "gained"))
                 return "'input focus' takes lost or gained";
             return std::nullopt;
         },
         [](R r, A a) {
             if (a[1] == "lost") {
                 // As the window loop does: the mission pauses, the ads hear of the background.
                 pauseOnFocusLoss(r.game_.world());
                 engine::ads::AppStateEventNotifier::notify(engine::ads::AppState::Background);
             } else {
                 // Regaining focus only tells the ads. Nothing here resumes a mission that losing
                 // it has paused.
                 engine::ads::AppStateEventNotifier::notify(engine::ads::AppState::Foreground);
             }
         }},
    };
    return forms;
}

const ScenarioRunner::Verbs::InputForm* ScenarioRunner::Verbs::inputForm(const std::vector<std::string>& a) {
    if (a.empty()) return nullptr;
    for (const InputForm& f : inputForms())
        if (a[0] == f.name) return &f;
    return nullptr;
}

void ScenarioRunner::Verbs::apply(ScenarioRunner& r, const Command& c) {
    const auto& a = c.args;
    if (c.verb == "touch") {
        // A touch has no form name in front, so its id is at index 0 and its phase at 1, one lower
        // than in input pointer. It goes straight to the input feed instead of through the device
        // steps.
        engine::TouchPhase ph = engine::TouchPhase::Began;
        parsePhase(a[1], ph);
        engine::InputFeed::touch(static_cast<int>(std::strtol(a[0].c_str(), nullptr, 10)), ph,
                                 {num(a[2]), num(a[3])});
    } else if (const InputForm* f = inputForm(a)) {
        f->apply(r, a);
    }
}

Problem ScenarioRunner::Verbs::checkInput(const Command& c) {
    // Quotes are refused for all forms here, which is why the checks of the single forms do not
    // look at the quoted flags.
    for (size_t i = 0; i < c.args.size(); ++i)
        if (c.quoted[i]) return "'input' takes no texts";
    if (const InputForm* f = inputForm(c.args)) return f->check(Args{c});
    std::string names;
    const auto& forms = inputForms();
    // Joins the names with commas and a last "or", giving "key, pointer, mouse, pad, tilt or
    // focus".
    for (size_t i = 0; i < forms.size(); ++i)
        names += std::string(i == 0 ? "" : (i + 1 == forms.size() ? " or " : ", ")) + forms[i].name;
    return "'input' takes " + names;
}

/// set and expect: a target and a value (`setting`: one the target can hold).
Problem ScenarioRunner::Verbs::checkTargetValue(const Command& c, bool setting) {
    size_t i;
    Target t;
    if (auto e = Args{c}.target(i, t)) return e;
    // Everything after the target has to be the value: in set pref Coins 5 the target takes two
    // words, i is 2 and one word is left. A missing value leaves none and is refused by
    // parseValue.
    auto value = parseValue(c.args, c.quoted, i, c.args.size() - i);
    if (!value) return "the value must be true/false, a number, a \"text\" or three numbers";
    if (setting)
        if (auto e = readOnly(t.kind)) return "set " + targetWords(c, i) + ": " + *e;
    // Tested early because it needs nothing from the scene. Whether a field takes the value is
    // known only once the object exists, so that is left to writeTarget.
    if (setting && t.kind == TargetKind::TimeScale &&
        !(value->numeric() && value->number() >= 0 && value->number() <= kMaxTimeScale))
        return "the time scale must be a number from 0 to 100";
    if (setting && t.kind == TargetKind::Pref && value->kind == Value::Kind::Int &&
        (value->i < INT32_MIN || value->i > INT32_MAX))
        return "a saved integer runs from -2147483648 to 2147483647";
    return std::nullopt;
}

const std::vector<ScenarioRunner::Verbs::Verb>& ScenarioRunner::Verbs::table() {
    using C = const Command&;
    using R = ScenarioRunner&;
    // Built on first use and shared by loading, running and the help. The order is that of the
    // printed help, so an entry with empty help belongs right after the one whose usage names it.
    static const std::vector<Verb> verbs = {
        {"scene", Kept::OwnFrames,
         "scene NAME | scene INDEX\tload a scene as code would, then run one frame of it\n",
         [](C c) -> Problem {
             if (auto e = Args{c}.count(1)) return e;
             double d;
             bool isInt;
             long long n;
             // An unquoted number has to be a usable index, so scene 1.5 is refused; in quotes it
             // is a name. Whether the scene exists is left to the run.
             if (!c.quoted[0] && parseNumber(c.args[0], d, isInt) &&
                 (!isInt || !parseInteger(c.args[0], INT_MIN, INT_MAX, n)))
                 return "a scene index must be a whole number that fits 32 bits";
             return std::nullopt;
         },
         [](R r, C c) {
             const int index = sceneIndexOf(c);
             if (index < 0 || index >= engine::SceneManager::sceneCount())
                 return refuse(r, c, "no scene \"" + c.args[0] + "\" in the build list");
             engine::SceneManager::loadScene(index);
             // The load may take several frames to go through. The limit of 600, ten seconds of
             // game time, keeps a load that stays pending from running the script forever. These
             // frames are not pausable, so a pause asked for meanwhile takes effect at the next
             // wait or frames.
             for (int guard = 0; guard < 600 && r.game_.scenes().loadPending(); ++guard) r.runFrames(1);
             r.runFrames(1);
             return true;
         }},
        {"wait", Kept::No, "wait SECONDS\trun frames for that much real time\n",
         [](C c) -> Problem {
             const Args x{c};
             if (auto e = x.count(1)) return e;
             if (auto e = x.number(0, "the time")) return e;
             // Tested apart from the range below so that a negative time gets the plainer message.
             if (std::strtod(c.args[0].c_str(), nullptr) < 0) return "the time must not be negative";
             // The upper limit is INT_MAX frames written as seconds, about 35.8 million, so the
             // frame count worked out in the run fits an int.
             return x.bounded(0, 0, static_cast<double>(INT_MAX) / 60.0, "the time");
         },
         [](R r, C c) {
             // Rounded to the nearest frame: 0.5 s is 30 frames, 0.01 s is 1 and 0.008 s is 0.
             r.runPausableFrames(
                 static_cast<int>(std::llround(std::strtod(c.args[0].c_str(), nullptr) * 60.0)));
             return true;
         }},
        {"frames", Kept::No, "frames N\trun N frames\n",
         [](C c) -> Problem {
             if (auto e = Args{c}.count(1)) return e;
             long long n;
             if (c.quoted[0] || !parseInteger(c.args[0], 0, INT_MAX, n))
                 return "the frame count must be a whole number from 0 to 2147483647";
             return std::nullopt;
         },
         [](R r, C c) {
             r.runPausableFrames(static_cast<int>(std::strtol(c.args[0].c_str(), nullptr, 10)));
             return true;
         }},
        {"tap", Kept::Yes, "tap NAME\tuse the control on object NAME (a button runs its operation)\n",
         [](C c) { return Args{c}.count(1); }, tapPressRelease},
        {"call", Kept::Yes,
         "call Class.operation [ARG]\tcall a public operation of the first enabled Class (ARG true/false)\n",
         [](C c) -> Problem {
             const auto& a = c.args;
             if (a.empty() || a.size() > 2) return "'call' takes Class.operation and an optional true/false";
             if (a[0].find('.') == std::string::npos) return "'call' needs Class.operation";
             if (a.size() == 2 && a[1] != "true" && a[1] != "false")
                 return "the argument of 'call' must be true or false";
             return std::nullopt;
         },
         [](R r, C c) {
             const auto& a = c.args;
             const size_t dot = a[0].find('.');
             const std::string cls = a[0].substr(0, dot), opName = a[0].substr(dot + 1);
             engine::Component* comp = nullptr;
             // Takes only an enabled behaviour, with no fallback to a disabled one as reading a
             // field has.
             for (engine::Behaviour* b : r.game_.world().behaviours())
                 if (b && !b->destroyed() && b->isActiveAndEnabled() && cls == b->className()) {
                     comp = b;
                     break;
                 }
             if (!comp)
                 return refuse(r, c,
                               "call " + a[0] + ": no enabled " + cls + " in scene \"" +
                                   engine::SceneManager::activeSceneName() + "\"");
             // The behaviour reports its operations to the finder, which may end up with a plain
             // function or one that takes a bool. The form has to fit the arguments given, so an
             // operation that needs true or false is refused without it.
             engine::OperationFinder look(opName);
             comp->operations(look);
             if (a.size() == 2 && look.fnBool)
                 look.fnBool(a[1] == "true");
             else if (a.size() == 1 && look.fn)
                 look.fn();
             else
                 return refuse(r, c,
                               "call " + a[0] + ": " + cls + " has no operation '" + opName + "'" +
                                   (a.size() == 2 ? " taking true/false" : ""));
             return true;
         }},
        {"press", Kept::Yes,
         "press NAME | release NAME\tpointer down / up on the event trigger of object NAME\n",
         [](C c) { return Args{c}.count(1); }, tapPressRelease},
        {"release", Kept::Yes, "", [](C c) { return Args{c}.count(1); }, tapPressRelease},
        {"axis", Kept::Yes,
         "axis AXIS VALUE\thold a touch-input axis (\"Horizontal\", \"Vertical\") until changed\n",
         [](C c) { return Args{c}.nameAndValue(); },
         [](R, C c) {
             engine::TouchInput::holdAxis(c.args[0],
                                          static_cast<float>(std::strtod(c.args[1].c_str(), nullptr)));
             return true;
         }},
        {"slider", Kept::Yes, "slider NAME VALUE\tset the slider on object NAME as a drag would\n",
         [](C c) { return Args{c}.nameAndValue(); },
         [](R r, C c) {
             GameObject* o = findObject(r.game_.world(), c.args[0]);
             auto* s = o ? o->get<engine::Slider>() : nullptr;
             if (!s) return refuse(r, c, "slider " + c.args[0] + ": no slider of that name");
             s->setValueFromUser(static_cast<float>(std::strtod(c.args[1].c_str(), nullptr)));
             return true;
         }},
        {"key down", Kept::OwnFrames,
         "key down KEY | key up KEY\tthe back key is Escape; runs the one frame the event lasts\n",
         [](C c) -> Problem {
             if (auto e = Args{c}.count(1)) return e;
             engine::Key k;
             if (!parseKey(c.args[0], k)) return "unknown key '" + c.args[0] + "' (the back key is Escape)";
             return std::nullopt;
         },
         key},
        {"key up", Kept::OwnFrames, "", [](C c) { return find("key down")->check(c); }, key},
        {"touch", Kept::Yes,
         "touch ID PHASE X Y\ta raw touch (began, moved, stationary, ended, cancelled), pixels\n"
         "\tfrom the bottom left; takes effect on the next frame\n",
         [](C c) -> Problem {
             const Args x{c};
             if (auto e = x.count(4)) return e;
             long long id;
             if (c.quoted[0] || !parseInteger(c.args[0], 0, INT_MAX, id))
                 return "the touch id must be a whole number from 0 to 2147483647";
             engine::TouchPhase ph;
             if (!parsePhase(c.args[1], ph)) return "unknown touch phase '" + c.args[1] + "'";
             if (auto e = x.bounded(2, -kMaxPixels, kMaxPixels, "x")) return e;
             return x.bounded(3, -kMaxPixels, kMaxPixels, "y");
         },
         queue},
        // Device input is written to a recording by the devices themselves, as they take it.
        {"input", Kept::No,
         "input tilt BETA GAMMA ANGLE\tthe device's orientation as deviceorientation gives it (degrees)\n"
         "\tand the screen's angle (90: landscape, the top on the left)\n"
         "input key down|up KEY\ta key, as the window gives it (KEY as in the controls: G, Shift, Up, ...)\n"
         "input pointer ID PHASE X Y\ta mouse button (ID 0) or finger, pixels from the bottom left\n"
         "input mouse X Y true|false\tthe mouse moved (button held or not)\n"
         "input pad stick X Y\ta gamepad's left stick, -1..1 each, dead zone taken out\n"
         "input pad throttle V\ta gamepad's throttle, -1..1 (its buttons are recorded as keys)\n"
         "input focus lost|gained\tthe window lost focus (a mission pauses) or got it back\n"
         "\t(each plays on the next frame, through the window's own steps)\n",
         checkInput, queue},
        {"pref set", Kept::Yes, "pref set KEY VALUE\twrite the store (an integer, or a \"quoted text\")\n",
         [](C c) -> Problem {
             if (auto e = Args{c}.count(2)) return e;
             long long n;
             // A quoted value is saved as it is; an unquoted one has to be a 32-bit whole number,
             // so 1.5 is refused.
             if (!c.quoted[1] && !parseInteger(c.args[1], INT32_MIN, INT32_MAX, n))
                 return "a saved value is an integer or a \"text\" (integers run from -2147483648 to "
                        "2147483647)";
             return std::nullopt;
         },
         [](R, C c) {
             if (c.quoted[1])
                 engine::Prefs::setString(c.args[0], c.args[1]);
             else
                 engine::Prefs::setInt(c.args[0],
                                       static_cast<int32_t>(std::strtol(c.args[1].c_str(), nullptr, 10)));
             return true;
         }},
        {"clock advance", Kept::Yes,
         "clock advance SECONDS\tmove the local clock (negative moves it back); in scripts the\n"
         "\tclock starts at the machine's time and advances with the frames\n",
         [](C c) { return Args{c}.one(-kMaxSeconds, kMaxSeconds, "the time"); },
         [](R, C c) {
             engine::Clock::advance(std::strtod(c.args[0].c_str(), nullptr));
             return true;
         }},
        {"log clear", Kept::No, "log clear\tforget the log lines seen so far\n",
         [](C c) { return Args{c}.count(0); },
         [](R, C) {
             engine::Log::clear();
             return true;
         }},
        {"ads", Kept::Yes,
         "ads SETTING VALUE | ads close\tset one --ads setting from here on; close the full-screen\n"
         "\tad (or the ad inspector) as its close button would\n",
         [](C c) -> Problem {
             const Args x{c};
             if (c.args.size() == 1 && c.args[0] == "close") return std::nullopt;
             if (auto e = x.count(2)) return e;
             if (auto e = x.number(1, "the value")) return e;
             // The check tries the setting on the live settings, so applySetting alone decides
             // which names and ranges are good. The copy is put back whatever the outcome; without
             // that, reading a script would change the ads before its first command ran.
             engine::ads::AdSettings keep = engine::ads::MobileAds::settings();
             const bool ok =
                 engine::ads::MobileAds::applySetting(c.args[0], std::strtod(c.args[1].c_str(), nullptr));
             engine::ads::MobileAds::settings() = keep;
             if (!ok)
                 return "'ads' takes fill 0..1, fail 0..1, latency S, closedelay S, rewarded S, or close";
             return std::nullopt;
         },
         [](R, C c) {
             if (c.args[0] == "close")
                 engine::ads::MobileAds::closeShowing();
             else
                 engine::ads::MobileAds::applySetting(c.args[0], std::strtod(c.args[1].c_str(), nullptr));
             return true;
         }},
        {"app", Kept::Yes,
         "app background | app foreground\tthe app-state notification a phone sends (the window sends\n"
         "\tthem on losing and regaining focus)\n",
         [](C c) -> Problem {
             if (auto e = Args{c}.count(1)) return e;
             if (c.args[0] != "background" && c.args[0] != "foreground")
                 return "'app' takes background or foreground";
             return std::nullopt;
         },
         [](R, C c) {
             engine::ads::AppStateEventNotifier::notify(c.args[0] == "background"
                                                            ? engine::ads::AppState::Background
                                                            : engine::ads::AppState::Foreground);
             return true;
         }},
        {"set", Kept::Yes, "set TARGET VALUE\twrite a target (see TARGET below)\n",
         [](C c) { return checkTargetValue(c, true); },
         [](R r, C c) {
             size_t i;
             Target t;
             Args{c}.target(i, t);
             // Parses the same words the check accepted, so the value is there and can be
             // dereferenced.
             auto val = parseValue(c.args, c.quoted, i, c.args.size() - i);
             if (auto e = writeTarget(r.game_, t, *val))
                 return refuse(r, c, "set " + targetWords(c, i) + ": " + *e);
             return true;
         }},
        {"print", Kept::No, "print TARGET\tprint a target's value\n",
         [](C c) -> Problem {
             size_t i;
             Target t;
             if (auto e = Args{c}.target(i, t)) return e;
             // Words left over after the target are refused, so a print written like an expect
             // does not pass unnoticed.
             if (i != c.args.size()) return "'print' takes only a target";
             return std::nullopt;
         },
         [](R r, C c) {
             size_t i;
             Target t;
             Args{c}.target(i, t);
             std::string error;
             // Without an expected value, a saved value is shown as its text if it has one,
             // otherwise as an integer.
             auto val = readTarget(r.game_, t, error, false, nullptr);
             // A target that cannot be read prints its reason in brackets and is not counted as a
             // failure.
             r.out_ << targetWords(c, i) << " = " << (val ? show(*val) : "(" + error + ")") << "\n";
             return true;
         }},
        {"expect", Kept::No, "expect TARGET VALUE\tcheck a target (floats compare to 1e-4)\n",
         [](C c) { return checkTargetValue(c, false); },
         [](R r, C c) {
             size_t i;
             Target t;
             Args{c}.target(i, t);
             // Counted before the target is read, so one that cannot be read is a failed check
             // too.
             ++r.checks_;
             auto expected = parseValue(c.args, c.quoted, i, c.args.size() - i);
             std::string error;
             // The expected value goes along because a saved value is read as a text or an integer
             // to match it.
             auto actual = readTarget(r.game_, t, error, true, &*expected);
             if (!actual)
                 r.fail(c, "expect " + targetWords(c, i) + ": " + error);
             else if (!sameValue(*expected, *actual, 1e-4))
                 r.fail(c, "expect " + targetWords(c, i) + ": expected " + show(*expected) + ", got " +
                               show(*actual));
             // True even after a mismatch: a failed expectation is counted and the script goes on,
             // whereas a command that is refused ends it.
             return true;
         }},
        {"expect near", Kept::No, "expect near TARGET VALUE TOL\tcheck a number or three within TOL\n",
         [](C c) -> Problem {
             size_t i;
             Target t;
             if (auto e = Args{c}.target(i, t)) return e;
             // The value takes one or three words and the tolerance one, so 2 or 4 must be left.
             // In expect near position Ship 1 2 3 0.5 the target takes two words and four remain.
             const size_t rest = c.args.size() - i;
             if (rest != 2 && rest != 4) return "'expect near' needs a target, a value and a tolerance";
             auto value = parseValue(c.args, c.quoted, i, rest - 1);
             if (!value || !(value->numeric() || value->kind == Value::Kind::Vector))
                 return "the value is not a number or three numbers";
             return Args{c}.number(c.args.size() - 1, "the tolerance");
         },
         [](R r, C c) {
             size_t i;
             Target t;
             Args{c}.target(i, t);
             ++r.checks_;
             // The last word is the tolerance, so it is left out of the value.
             auto expected = parseValue(c.args, c.quoted, i, c.args.size() - i - 1);
             // The sign is dropped, so a tolerance of -0.5 works as 0.5.
             const double tol = std::fabs(std::strtod(c.args.back().c_str(), nullptr));
             std::string error;
             auto actual = readTarget(r.game_, t, error, true, &*expected);
             if (!actual)
                 r.fail(c, "expect " + targetWords(c, i) + ": " + error);
             else if (!sameValue(*expected, *actual, tol))
                 r.fail(c, "expect " + targetWords(c, i) + ": expected " + show(*expected) + " within " +
                               c.args.back() + ", got " + show(*actual));
             return true;
         }},

        // What a recording's header holds (see Replays in the README); any script may use them.
        {"replay", Kept::No,
         "replay FORMAT \"VERSION\"\ta recording's first line: its format and the version that made it\n",
         [](C c) -> Problem {
             const auto& a = c.args;
             long long format = 0;
             if (a.size() != 2 || c.quoted[0] || !c.quoted[1] || !parseInteger(a[0], 0, INT_MAX, format))
                 return "'replay' takes the format number and the \"version\" that recorded it";
             // Both the format and the game's version have to match exactly. When they do not,
             // load gives up on the whole script at this line.
             if (format != kReplayFormat || a[1] != gameVersion())
                 return "this replay was recorded by Vantorel " + a[1] + " (replay format " + a[0] +
                        "); this is Vantorel " + gameVersion() + " (replay format " +
                        std::to_string(kReplayFormat) + "), which would not play it the same way";
             return std::nullopt;
         },
         [](R, C) { return true; }}, // checked, and the script marked a recording, as the file was read
        {"seed", Kept::No, "seed N\tthe random seed (the game's and the offline ad network's)\n",
         [](C c) -> Problem {
             if (auto e = Args{c}.count(1)) return e;
             const std::string& s = c.args[0];
             // The seed uses all 64 unsigned bits, more than parseInteger can hold, so the text
             // itself is checked. At 20 digits both texts have the same length, and comparing them
             // as strings is comparing the numbers.
             if (c.quoted[0] || s.empty() || s.size() > 20 ||
                 s.find_first_not_of("0123456789") != std::string::npos ||
                 (s.size() == 20 && s > "18446744073709551615"))
                 return "the seed must be a whole number from 0 to 18446744073709551615";
             return std::nullopt;
         },
         [](R, C c) {
             const uint64_t seed = std::strtoull(c.args[0].c_str(), nullptr, 10);
             engine::Random::seed(seed);
             engine::ads::MobileAds::seed(seed); // as the game seeds both at start
             return true;
         }},
        {"clock at", Kept::No,
         "clock at SECONDS\tthe local clock, frozen there (it then moves with the frames)\n",
         [](C c) { return Args{c}.one(0, 1e11, "the clock"); },
         [](R, C c) {
             engine::Clock::freezeAt(std::strtod(c.args[0].c_str(), nullptr));
             return true;
         }},
        {"screen", Kept::No, "screen W H [DPI]\tthe screen's size in pixels and its dots per inch\n",
         [](C c) -> Problem {
             const auto& a = c.args;
             if (a.size() != 2 && a.size() != 3)
                 return "'screen' takes a width, a height and an optional dpi";
             long long n;
             for (size_t i = 0; i < 2; ++i)
                 if (c.quoted[i] || !parseInteger(a[i], 160, 16384, n))
                     return "the screen size must be whole numbers of pixels from 160 to 16384";
             if (a.size() == 3) return Args{c}.bounded(2, 1, 10000, "the dpi");
             return std::nullopt;
         },
         [](R, C c) {
             engine::Screen::width = static_cast<int>(std::strtod(c.args[0].c_str(), nullptr));
             engine::Screen::height = static_cast<int>(std::strtod(c.args[1].c_str(), nullptr));
             // Without a third word the dots per inch stay as they were.
             if (c.args.size() == 3)
                 engine::Screen::dpi = static_cast<float>(std::strtod(c.args[2].c_str(), nullptr));
             return true;
         }},
        {"start", Kept::No, "start\tload the first scene, as the game does at start\n",
         [](C c) { return Args{c}.count(0); },
         [](R r, C) {
             r.game_.loadFirstScene(0);
             return true;
         }},
        {"flight", Kept::No,
         "flight \"SCENE\"\ta flight starts: the ad controller the menu keeps, then SCENE\n",
         [](C c) -> Problem {
             if (auto e = Args{c}.count(1)) return e;
             // The name can be checked only when a scene manager already exists. Otherwise the
             // check lets it through, and the run looks it up again and refuses an unknown scene.
             if (engine::SceneManager::current() && engine::SceneManager::indexOf(c.args[0]) < 0)
                 return "'flight' names a scene the game does not have: \"" + c.args[0] + "\"";
             return std::nullopt;
         },
         [](R r, C c) {
             const int index = engine::SceneManager::indexOf(c.args[0]);
             if (index < 0) return refuse(r, c, "no scene \"" + c.args[0] + "\" in the build list");
             enterFlightScene(r.game_, index, r.replay_);
             return true;
         }},
        {"digest", Kept::No,
         "digest | digest \"HEX\"\tprint the digest of the game's state, or check it (a recording's\n"
         "\tlast line: the state the session ended in)\n",
         [](C c) -> Problem {
             const auto& a = c.args;
             // The digits have to be in lower case, because the run compares the two digests as
             // plain texts.
             if (a.size() > 1 ||
                 (a.size() == 1 && (!c.quoted[0] || a[0].size() != 16 ||
                                    a[0].find_first_not_of("0123456789abcdef") != std::string::npos)))
                 return "'digest' takes nothing, or the \"16 hex digits\" the state must hash to";
             return std::nullopt;
         },
         [](R r, C c) {
             const std::string d = stateDigest(r.game_);
             r.out_ << "digest " << d << "\n";
             // Without a value the digest is only printed, and nothing is counted as a check.
             if (c.args.empty()) return true;
             ++r.checks_;
             if (d != c.args[0])
                 r.fail(c, "digest: expected " + c.args[0] + ", got " + d +
                               " (the session did not end in the same state: recorded by a build that plays "
                               "differently, or the file was edited)");
             return true;
         }},
    };
    return verbs;
}

std::string ScenarioRunner::commandHelp() {
    // The explanations start at this column. A usage of 12 characters, such as wait SECONDS, gets
    // 20 blanks; one that is too long gets a single blank.
    constexpr size_t kColumn = 32;
    std::string out;
    for (const Verbs::Verb& v : Verbs::table())
        for (const char* p = v.help; *p;) {
            // Finds the end of one help line; the last one may lack its line feed. An empty help
            // makes no turn of this loop at all.
            const char* end = std::strchr(p, '\n');
            const std::string line(p, end ? end : p + std::strlen(p));
            p = end ? end + 1 : p + line.size();
            const size_t tab = line.find('\t');
            // A line that begins with a tab has an empty usage, so its text lines up under the
            // explanation before it.
            std::string usage = line.substr(0, tab);
            if (tab != std::string::npos) {
                usage.resize(std::max(kColumn, usage.size() + 1), ' ');
                usage += line.substr(tab + 1);
            }
            out += usage + "\n";
        }
    return out;
}

std::vector<std::string> ScenarioRunner::commandNames() {
    std::vector<std::string> out;
    for (const Verbs::Verb& v : Verbs::table()) out.emplace_back(v.name);
    return out;
}

bool ScenarioRunner::isCommand(const std::string& verb) {
    return Verbs::find(verb) != nullptr;
}

Problem ScenarioRunner::Verbs::check(const Command& c) {
    if (const Verb* v = find(c.verb)) return v->check(c);
    // "key left", "clock" alone: name the commands that start with that word.
    std::string alike;
    // Finds the names that go on with a space after the given word: for key it adds "(there is
    // 'key down' or 'key up')". Reading the character after the word stays inside the name or on
    // its end, since that many characters have just matched.
    for (const Verb& v : table())
        if (std::strncmp(v.name, c.verb.c_str(), c.verb.size()) == 0 && v.name[c.verb.size()] == ' ')
            alike += std::string(alike.empty() ? "" : " or ") + "'" + v.name + "'";
    return "unknown command '" + c.verb + "'" + (alike.empty() ? "" : " (there is " + alike + ")");
}

bool ScenarioRunner::execute(const Command& c) {
    // The lookup is not tested for null because load keeps only commands that were found and
    // passed their check.
    return Verbs::find(c.verb)->run(*this, c);
}

// ---- the runner ------------------------------------------------------------------------

ScenarioRunner::ScenarioRunner(Game& game, std::ostream& out) : game_(game), out_(out) {}

bool ScenarioRunner::load(std::istream& in, const std::string& name) {
    // Reads the whole script and reports each bad line with its number instead of stopping at the
    // first, except for a refused replay line or one without in-memory saved values. The result is
    // false if any line was bad, though the good ones are kept.
    name_ = name;
    commands_.clear();
    queued_.clear();
    std::string line;
    int n = 0;
    bool ok = true;
    while (std::getline(in, line)) {
        ++n;
        Command c;
        c.line = n;
        std::vector<std::string> toks;
        std::vector<bool> quoted;
        std::string error;
        if (!tokenize(line, toks, quoted, error)) {
            out_ << name_ << ":" << n << ": " << error << "\n";
            ok = false;
            continue;
        }
        if (toks.empty()) continue;
        size_t words = 1;
        c.verb = toks[0];
        // The first two words become one verb when together they name a command, so expect near is
        // its own command while expect pref stays expect with a target. Quoted words are not
        // joined.
        if (!quoted[0] && toks.size() > 1 && !quoted[1]) {
            if (isCommand(c.verb + " " + toks[1])) {
                c.verb += " " + toks[1];
                words = 2;
            }
        }
        // With its quotes back, the word matches no command, and the message shows it as it was
        // written.
        if (quoted[0]) c.verb = "\"" + c.verb + "\"";
        c.args.assign(toks.begin() + static_cast<long>(words), toks.end());
        c.quoted.assign(quoted.begin() + static_cast<long>(words), quoted.end());
        if (auto e = Verbs::check(c)) {
            out_ << name_ << ":" << n << ": " << *e << "\n";
            ok = false;
            if (c.verb == "replay") return false; // nothing else in it can be trusted
            continue;
        }
        if (c.verb == "replay") {
            // Comments and blank lines add no command, so they may stand before the replay line.
            if (!commands_.empty() || replay_) {
                out_ << name_ << ":" << n << ": 'replay' must be the first line\n";
                ok = false;
                continue;
            }
            // From here on the frames are fed through the device input steps a recording was made
            // with, and the script has to end with a digest.
            replay_ = true;
            // However the game was started, a recording plays on its own saved values.
            if (!engine::Prefs::inMemory()) {
                out_ << name_ << ":" << n
                     << ": a replay plays only on the saved values written in it, never on the player's "
                        "progress\n";
                return false;
            }
        }
        commands_.push_back(std::move(c));
    }
    // A recording always ends with the digest of the state it ended in: without it (or
    // with the word alone) the file was cut short, and nothing would check the end state.
    if (ok && replay_ && commands_.back().verb != "digest") {
        out_ << name_
             << ": the replay ends early (no closing digest line): the file is damaged or cut short\n";
        ok = false;
    } else if (ok && replay_ && commands_.back().args.empty()) {
        out_ << name_ << ":" << commands_.back().line
             << ": the replay's closing digest has no value: the file is damaged or cut short\n";
        ok = false;
    }
    return ok;
}

// A lenient look ahead: lines that do not split into words are skipped here and left for load to
// report. It reads the stream to its end, so load needs a fresh one.
ReplayHeader ScenarioRunner::peek(std::istream& in) {
    ReplayHeader r;
    bool inHeader = false;
    std::string line;
    std::vector<std::string> toks;
    std::vector<bool> quoted;
    std::string error;
    while (std::getline(in, line)) {
        toks.clear();
        quoted.clear();
        if (!tokenize(line, toks, quoted, error) || toks.empty() || quoted[0]) continue;
        if (toks[0] == "replay") {
            r.isReplay = inHeader = true;
        } else if (inHeader && toks[0] == "screen" && toks.size() >= 3) {
            long long w = 0, h = 0;
            // The last good size in the header wins. Width and height stay 0 when the recording
            // gives none, and a size outside the limits is ignored.
            if (!quoted[1] && !quoted[2] && parseInteger(toks[1], 160, 16384, w) &&
                parseInteger(toks[2], 120, 16384, h))
                r.width = static_cast<int>(w), r.height = static_cast<int>(h);
        } else if (toks[0] == "start" || toks[0] == "flight") {
            // The header ends where the session starts, so a screen line further down is not taken
            // for the recording's own size.
            inHeader = false;
        }
    }
    return r;
}

bool ScenarioRunner::loadScript(const Options& o) {
    // When the options already hold the script's text, that text is played and the path serves
    // only as its name in messages.
    if (o.stdinScript) {
        std::istringstream in(*o.stdinScript);
        return load(in, o.script == "-" ? "<stdin>" : o.script);
    }
    return loadFile(o.script);
}

bool ScenarioRunner::loadFile(const std::string& path) {
    if (path == "-") return load(std::cin, "<stdin>");
    struct stat st {};
    // Asked before opening because it gives the system's reason for a missing file, and because on
    // some platforms a folder opens as a stream and then reads as nothing.
    if (::stat(path.c_str(), &st) != 0) {
        out_ << "vantorel: cannot read the script '" << path << "': " << std::strerror(errno) << "\n";
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        out_ << "vantorel: the script '" << path << "' is a folder, not a file\n";
        return false;
    }
    std::ifstream f(path);
    if (!f) {
        out_ << "vantorel: cannot read the script '" << path << "'\n";
        return false;
    }
    bool ok = load(f, path);
    // A read error ends the line loop just as the end of the file does. Without this test, the
    // half of a script read so far would count as the whole.
    if (f.bad()) {
        out_ << "vantorel: reading the script '" << path << "' failed\n";
        return false;
    }
    return ok;
}

// The order inside a frame matters: the feed starts a new frame, then the events go in, then the
// device or tilt step reads them, and last the game and the clock move. Events put in before
// beginFrame would be aged or lost.
void ScenarioRunner::runFrames(int n) {
    for (int k = 0; k < n && !stopRequested && !engine::Platform::stopSignal(); ++k) {
        engine::InputFeed::beginFrame();
        // A pending back press becomes the Escape key of this frame. The flags are cleared right
        // after, so each event reaches one frame.
        if (pendingBackDown_) engine::InputFeed::keyDown(engine::Key::Escape);
        if (pendingBackUp_) engine::InputFeed::keyUp(engine::Key::Escape);
        pendingBackDown_ = pendingBackUp_ = false;
        // The queue goes in with the first frame of a run, which empties it, since no command
        // executes between these frames. With n at 0 it stays for the next run.
        if (k == 0) applyQueued();
        // A script's own axes and sliders stand for the keys; tilt it reads all the same.
        if (replay_)
            engine::DeviceInput::frame(kFrameTime);
        else
            engine::TiltInput::frame();
        game_.frame(kFrameTime);
        engine::Clock::tick(kFrameTime);
        // Reported after the step, so the recorder counts the frame as run, unless the command
        // running it has it suppressed.
        if (recorder) recorder->frameDone();
        if (afterFrame) afterFrame();
        if (pausable_ && pauseRequested) {
            pauseRequested = false;
            paused_ = true;
            // The frames still owed to the command: a pause asked for during the tenth of 60,
            // where k is 9, leaves 50 for resume to run.
            framesLeft_ = n - k - 1;
            return;
        }
    }
}

void ScenarioRunner::runPausableFrames(int n) {
    // Only wait and frames, and resume finishing one of them, run this way: their remainder is
    // just a number of frames. A command such as scene has more to do after its frames, which a
    // pause would cut off.
    pausable_ = true;
    runFrames(n);
    pausable_ = false;
}

void ScenarioRunner::applyQueued(bool touchesOnly) {
    // With touchesOnly, the commands held back are moved to the front in their old order: from
    // touch, input, touch, both touches are applied and the input is left as the only entry.
    size_t kept = 0;
    for (const Command* c : queued_) {
        if (touchesOnly && c->verb != "touch")
            queued_[kept++] = c;
        else
            Verbs::apply(*this, *c);
    }
    queued_.resize(kept);
}

void ScenarioRunner::fail(const Command& c, const std::string& message) {
    // Adds a failure but not a check. Each caller raises checks_ as well, or the passed figure
    // would come out too low.
    ++failures_;
    out_ << name_ << ":" << c.line << ": FAILED: " << message << "\n";
}

int ScenarioRunner::run() {
    // Starts from the first command with fresh counts; resume does the actual work.
    checks_ = failures_ = 0;
    at_ = 0;
    framesLeft_ = 0;
    paused_ = false;
    return resume();
}

int ScenarioRunner::resume() {
    // Remembers whether a paused command has to be finished and clears the flag, so that a new
    // pause can be told from the old one.
    bool resumed = std::exchange(paused_, false);
    for (; at_ < commands_.size(); ++at_) {
        const Command& c = commands_[at_];
        if (resumed) {
            // The rest of the frames of the command that paused.
            resumed = false;
            // The paused command is not executed again; only the frames it still owed are run, and
            // they may be paused in turn.
            runPausableFrames(std::exchange(framesLeft_, 0));
        } else {
            // What moves the game goes into a recording as it is written; a command that runs
            // frames of its own plays them again, so they are not counted twice.
            const Verbs::Kept kept = Verbs::find(c.verb)->kept;
            // Written before the command runs, so that in the file it stands ahead of whatever it
            // causes.
            if (recorder && kept != Verbs::Kept::No) {
                recorder->command(commandText(c));
                recorder->suppressed = kept == Verbs::Kept::OwnFrames;
            }
            const bool carriedOut = execute(c);
            // Cleared even when the command was refused, otherwise the frames that follow would be
            // missing from the recording's count.
            if (recorder) recorder->suppressed = false;
            if (!carriedOut) {
                // A command that could not be carried out stops the script: what follows
                // would test a different situation.
                break;
            }
        }
        // Leaves at_ on the paused command, which is where resume picks it up. kPaused tells the
        // caller to call resume again, not that the script is over.
        if (paused_) return kPaused;
        if (engine::Platform::stopSignal()) break;
        if (engine::Platform::quitRequested() || stopRequested) {
            // The recording ended where the game quit: its digest is that moment's.
            if (replay_ && !stopRequested && at_ + 1 < commands_.size()) execute(commands_.back());
            break;
        }
    }
    // Also reached after an early break, so a later resume finds no command left to run.
    at_ = commands_.size();
    out_ << name_ << ": " << (checks_ - failures_) << " passed, " << failures_ << " failed\n";
    // The exit code is 1 when anything failed, whether a check or a command that was refused.
    return failures_ ? 1 : 0;
}

} // namespace app
