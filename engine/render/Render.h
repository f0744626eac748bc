// What the renderer draws: cameras, meshes built in code, particle effects, the sun.
// These hold state in every build; the window build's renderer (render/gl) draws them.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/ui/Ui.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Camera : public Component {
    ENGINE_COMPONENT(Camera)
public:
    float fieldOfView = 60; ///< vertical, degrees
    float nearClip = 0.3f;
    float farClip = 5000;
    float depth = 0;           ///< cameras draw in rising depth order
    Rect viewport{0, 0, 1, 1}; ///< normalised
    bool clearSky = true;      ///< draw the sky gradient first (else draw over)
    /// Layers this camera draws: bit N stands for GameObject::layer N. The cockpit view
    /// drops the hull it sits in; the outside views drop the cockpit interior.
    uint32_t cullingMask = 0xFFFFFFFF;

    /// Screen pixels from the bottom left; z is the distance in front of the camera
    /// (negative behind it).
    Vec3 worldToScreenPoint(Vec3 world) const;
    Vec3 screenToWorldDirection(Vec2 pixels) const;
    /// The first live camera tagged "MainCamera", or nullptr.
    static Camera* main();
    /// Every live camera, in draw order.
    static void allLive(std::vector<Camera*>& out);
};

enum class MeshKind { Box, Wedge, Cylinder, Cone, Sphere, Plane, Ring, Capsule };

/// A shape made once in code and drawn as it is: terrain, an airframe, a hangar with its
/// props. Flat triangles, three corners each, with a colour per corner, so a whole set of
/// scenery in many colours is one draw. A corner's `glow` (0..255) is how much of its
/// colour it shows whatever the light (lamps, lit windows); on a water surface it is the
/// foam along the shore instead.
struct MeshData {
    struct Vertex {
        float px, py, pz;
        float nx, ny, nz;
        uint8_t r, g, b, glow;
    };
    /// Read by the window build's renderer alone, which lets them go once the GL driver
    /// holds its copy (except in a browser, where a lost context needs them again): the
    /// bounds below are what stays.
    mutable std::vector<Vertex> vertices;
    /// The bounds in object units, for culling and the blob shadow; set by computeBounds().
    Vec3 center{};
    Vec3 extent{};
    float radius = 0;
    /// Low things standing on the land (woods, houses, a town): past the fog's end they
    /// show only the fog's colour, over land that shows it too, so the window build leaves
    /// out what lies wholly beyond it. Not for what can stand against the sky (hills,
    /// towers, clouds).
    bool groundCover = false;
    /// Fine parts with a plainer stand-in: which triangles show them up close (kNear) and
    /// which stand for them from afar (kFar), one entry a triangle; empty when every
    /// triangle is drawn at every distance. The far ones are drawn where a world unit
    /// covers fewer than `farBelow` pixels.
    enum Detail : uint8_t { kEverywhere = 0, kNear = 1, kFar = 2 };
    mutable std::vector<uint8_t> detail;
    float farBelow = 0;

    void computeBounds();
};
using MeshDataPtr = std::shared_ptr<const MeshData>;

/// How the renderer shades a mesh: most things are solid; water gets a moving sheen, the
/// sky's colour at grazing angles and the glint of the sun.
enum class Surface { Solid, Water };

/// A coloured low-poly shape of `size` (object units) centred at `offset`.
class MeshRenderer : public Component {
    ENGINE_COMPONENT(MeshRenderer)
public:
    MeshRenderer() = default;
    MeshRenderer(MeshKind k, Vec3 s, Color c, Vec3 o = {}) : mesh(k), size(s), color(c), offset(o) {}
    MeshKind mesh = MeshKind::Box;
    Vec3 size{1, 1, 1};
    Color color = Color::white();
    Vec3 offset{};
    Vec3 rotation{}; ///< extra local Euler angles of the shape, degrees
    bool unlit = false;
    bool castsShadow = false; ///< a blob shadow on the ground below
    /// Drawn instead of `mesh` when set; `size` then scales it (1 keeps its own units), and
    /// `color` tints its corners' colours.
    MeshDataPtr custom;
    Surface surface = Surface::Solid;
};

/// Simple particles: smoke, explosion, splash, speed lines.
class ParticleSystem : public Component {
    ENGINE_COMPONENT(ParticleSystem)
public:
    enum class Kind { Smoke, Explosion, Splash, SpeedLines, Sparkle };
    Kind kind = Kind::Smoke;
    Color color = Color::white();
    float rate = 30; ///< particles per second while emitting
    float lifetime = 1.2f;
    float size = 1;
    bool loop = true;
    bool playOnAwake = true;

    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_; }
    int playCount() const { return playCount_; }

    /// The window renderer keeps the live particles here.
    struct Particle {
        Vec3 position, velocity;
        float age, life, size;
    };
    std::vector<Particle> particles;
    float emitDebt = 0;
    float playTime = 0;

protected:
    void onAttached() override {
        if (playOnAwake) playing_ = true;
    }

private:
    bool playing_ = false;
    int playCount_ = 0;
};

/// The light and the sky of a scene: time of day and weather. A scene builder applies
/// one; every scene load starts again from the default, a clear noon.
struct Lighting {
    Vec3 sunDirection{-0.4f, -1.0f, 0.3f}; ///< the way the light travels (sun or moon)
    Color sunColor = Color{0.82f, 0.79f, 0.72f};
    /// Scales the hemisphere ambient from the sky and ground colours; night is low.
    float ambient = 1;
    Color skyTop = Color::rgb(70, 130, 210);
    Color skyHorizon = Color::rgb(190, 220, 245);
    Color fog = Color::rgb(190, 215, 235);
    float fogStart = 400; ///< world units from the camera
    float fogEnd = 2500;
    Color ground = Color::rgb(90, 150, 70);
};

/// The lighting in force, read by the renderer each frame.
struct Environment {
    static inline Vec3 sunDirection = Lighting{}.sunDirection;
    static inline Color sunColor = Lighting{}.sunColor;
    static inline float ambient = Lighting{}.ambient;
    static inline Color skyTop = Lighting{}.skyTop;
    static inline Color skyHorizon = Lighting{}.skyHorizon;
    static inline Color fog = Lighting{}.fog;
    static inline float fogStart = Lighting{}.fogStart;
    static inline float fogEnd = Lighting{}.fogEnd;
    static inline Color ground = Lighting{}.ground;

    static void apply(const Lighting& l);
    static void reset() { apply(Lighting{}); }
};

} // namespace engine
