// Draws the 3D scene of a world through each live camera: sky gradient, lit low-poly
// meshes with fog, blob shadows and particles. Needs a current OpenGL 3.3 context.
#pragma once

#include "engine/render/Render.h"
#include "engine/render/gl/GlMath.h"
#include "engine/render/gl/Meshes.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::gl {

class Renderer {
public:
    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Compile the shaders and build the meshes; false (with `error`) when the driver refuses.
    bool init(std::string& error);
    /// Every live camera in depth order into the framebuffer of `width` x `height` pixels.
    void draw(World& world, int width, int height);

    /// Triangles submitted by the last draw (all cameras), for measurements.
    int lastTriangles() const { return lastTriangles_; }
    /// Draw calls of the last draw (all cameras), for measurements.
    int lastDrawCalls() const { return lastDrawCalls_; }
    /// Off: the scenes' meshes are left out (sky, shadows and particles stay), for measurements.
    void setDrawMeshes(bool on) { drawMeshes_ = on; }
    /// Off: every shape in full at every distance, for comparing frames.
    void setDetailLevels(bool on) { detailLevels_ = on; }
    /// On: a scene mesh's corners are kept after the driver has its copy, so that they can
    /// be uploaded again by a new renderer when the GL context is lost and comes back (a
    /// browser page on a phone). Off (the desktop): they go once uploaded.
    void setKeepMeshCorners(bool on) { keepMeshCorners_ = on; }

private:
    /// A stretch of a large mesh's triangles, in the order the mesh lists them, with its
    /// bounds in the mesh's units: stretches wholly out of view are not drawn.
    /// A mesh with near and far triangles (MeshData::detail) lists each stretch's own as
    /// near only, everywhere, far only: its near and its far ones each lie in one range.
    struct Run {
        int first, count;       ///< vertices, seen near
        int farFirst, farCount; ///< vertices, seen from afar
        Vec3 center;
        float radius;
    };
    struct Mesh {
        unsigned vao = 0, vbo = 0;
        int vertexCount = 0;
        float radius = 0.87f;  ///< bounding sphere of the unit shape
        std::vector<Run> runs; ///< empty: drawn whole
        float farBelow = 0;    ///< MeshData::farBelow
    };
    struct Item {
        const MeshRenderer* renderer;
        const Mesh* mesh;
        Mat4 model;
        Mat3 normal;
        Vec3 center;   ///< world
        float radius;  ///< world
        Vec3 extent;   ///< the shape's size along its own axes, world units
        bool mirrored; ///< negative determinant: winding flips
        bool transparent;
        bool batched;      ///< drawn as part of a static batch
        uint32_t layerBit; ///< the object's layer as a culling-mask bit
    };
    /// What a mesh renderer looked like at the last draw, by handle slot: a shape that has
    /// kept its place and looks for a while is scenery, and joins a static batch. A new
    /// MeshRenderer field that changes the look belongs here, in track()'s comparison and in
    /// the batch key of rebuildBatches().
    struct Track {
        uint32_t generation = 0;
        int64_t seen = -1; ///< draw count when last drawn
        Mat4 model;
        Color color{};
        MeshKind mesh = MeshKind::Box;
        const MeshData* custom = nullptr;
        Surface surface = Surface::Solid;
        uint32_t layerBit = 0;
        bool unlit = false;
        bool transparent = false;
        int stable = 0;        ///< draws in a row unchanged
        bool batched = false;  ///< part of the current batches
        bool restless = false; ///< left a batch once by changing: never batched again
    };
    /// Static shapes of one look, baked into world space in one vertex range for each
    /// level of detail: the full shapes, and coarser ones for farther away.
    struct Batch {
        Color color;
        bool unlit;
        bool twoSided;
        uint32_t layerBit;
        int first[3], count[3]; ///< vertices, by level
        Vec3 center;
        float radius;
    };
    struct Member {
        uint32_t slot, generation;
    };
    struct Shadow {
        Mat4 model;
        float strength;
        uint32_t layerBit;
    };
    struct ParticleVertex {
        float x, y, z;
        float u, v;
        float r, g, b, a;
        float shape; ///< 0 soft disc, 1 streak
    };
    struct Program {
        unsigned id = 0;
        int uModel = -1, uViewProj = -1, uNormalMat = -1, uColor = -1, uSunDir = -1, uSunColor = -1,
            uSkyAmb = -1, uGroundAmb = -1, uFogColor = -1, uFog = -1, uCamPos = -1, uUnlit = -1,
            uInvViewProj = -1, uSkyTop = -1, uSkyHorizon = -1, uGround = -1, uTime = -1;
    };
    /// A scene's own mesh on the GPU, kept while the scene holds the data.
    struct CustomMesh {
        std::weak_ptr<const MeshData> data;
        Mesh mesh;
    };

    void gather(World& world);
    void track(Item& it);
    /// After gather: notice batch members that went away, and rebake when needed.
    void updateBatches();
    void rebuildBatches();
    void drawBatches(const float planes[6][4], uint32_t cullingMask);
    void simulateParticles(World& world);
    /// Camera `index` of cameras_ draws nothing that stays on screen.
    bool hiddenByLaterCamera(size_t index, int width, int height) const;
    void drawCamera(const Camera& cam, int width, int height);
    void drawSky(const Mat4& viewProj, Vec3 sunDir, bool sunInView);
    void drawItems(const Mat4& viewProj, Vec3 camPos, const float planes[6][4], bool transparentPass,
                   uint32_t cullingMask);
    void drawWater(const Mat4& viewProj, Vec3 camPos, const float planes[6][4], bool transparentPass,
                   uint32_t cullingMask);
    void drawShadows(const Mat4& viewProj, uint32_t cullingMask);
    /// Draws `mesh` (the item's own or a coarser level of it), or of a large one the
    /// stretches in view; returns the triangles.
    int drawMesh(const Item& it, const Mesh& mesh, const float planes[6][4]);
    /// The level of a built-in shape to draw where a world unit covers `pixelsPerUnit`.
    int levelFor(MeshKind kind, Vec3 extent, float pixelsPerUnit) const;
    /// Pixels a world unit covers on screen at the nearest point of a sphere.
    float pixelsPerUnit(Vec3 center, float radius) const;
    /// Ground cover wholly beyond the fog's end (see MeshData::groundCover).
    bool lostInFog(Vec3 center, float radius) const;
    void drawParticles(const Mat4& viewProj, Vec3 camPos, Vec3 camRight, Vec3 camUp, Vec3 camForward);
    void setSceneUniforms(const Program& p, Vec3 camPos);
    bool link(Program& p, const char* vs, const char* fs, std::string& error);
    const Mesh* customMesh(const MeshDataPtr& data);
    static void upload(Mesh& m, const std::vector<MeshData::Vertex>& vertices);
    void dropUnusedCustomMeshes();

    Program lit_, water_, sky_, sun_, shadow_, particle_;
    Mesh meshes_[8];
    /// Each built-in shape's levels of detail (the full one first): the shape for its
    /// error, the GL copy and the corners for baking.
    struct Level {
        MeshLevel shape;
        Mesh mesh;
        std::vector<MeshData::Vertex> corners;
    };
    std::vector<Level> levels_[8];
    // The camera being drawn: where it is and how many pixels a unit at one unit's
    // distance covers.
    Vec3 viewFrom_{};
    float focalPixels_ = 1;
    float nearZ_ = 0.3f;
    Mesh quad_; ///< for shadows: the unit plane
    std::unordered_map<const MeshData*, CustomMesh> custom_;
    uint64_t customSweepStamp_ = 0;
    unsigned skyVao_ = 0, skyVbo_ = 0;
    int skyVertexCount_ = 0;
    unsigned sunVao_ = 0, sunVbo_ = 0;
    int sunVertexCount_ = 0;
    unsigned particleVao_ = 0, particleVbo_ = 0;
    bool ready_ = false;

    std::vector<Item> items_;
    std::vector<Shadow> shadows_;
    std::vector<Camera*> cameras_;
    std::vector<ParticleSystem*> systems_;
    std::vector<ParticleVertex> particleVertices_;
    /// Last seen play count of each particle system, by handle slot (generation, count).
    std::vector<std::pair<uint32_t, int>> seenPlays_;
    int64_t simulatedFrame_ = -1;
    uint64_t rng_ = 0x9E3779B97F4A7C15ull; ///< our own: the game's Random must not be disturbed
    int lastTriangles_ = 0;
    int lastDrawCalls_ = 0;
    bool drawMeshes_ = true;
    bool detailLevels_ = true;
    bool keepMeshCorners_ = false;

    std::vector<Track> track_;
    std::vector<Batch> batches_;
    std::vector<Member> members_;
    std::vector<MeshData::Vertex> batchVertices_;
    std::vector<uint32_t> order_; ///< item indices while baking
    unsigned batchVao_ = 0, batchVbo_ = 0;
    size_t batchVboCapacity_ = 0; ///< vertices
    int64_t drawCount_ = 0;
    bool batchesDirty_ = false;

    float random01();
    Vec3 randomInSphere();
};

} // namespace engine::gl
