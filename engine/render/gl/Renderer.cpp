#include "engine/render/gl/Renderer.h"

#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/Meshes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <tuple>

namespace engine::gl {

namespace {

// Shaders stay inside what GLSL ES 3.00 also accepts, so a WebGL 2 build only swaps the
// version line.
#ifdef __EMSCRIPTEN__
constexpr const char* kHeader = "#version 300 es\nprecision highp float;\n";
#else
// compile() puts this in front of each shader body, because GLSL wants the version line before any
// other code. The bodies therefore carry no version line of their own.
constexpr const char* kHeader = "#version 330 core\nprecision highp float;\n";
#endif

// Faces are flat (one normal per corner), so lighting at the corners is exact for the
// diffuse part and saves the per-pixel work a software rasteriser pays most for; only the
// fog, which changes across a long runway, is per pixel.
constexpr const char* kLitVs = R"(
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmb;
uniform vec3 uGroundAmb;
uniform vec3 uCamPos;
uniform float uUnlit;
in vec3 aPos;
in vec3 aNormal;
in vec4 aColor;
out vec3 vColor;
out vec3 vWorld;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vec3 n = normalize(uNormalMat * aNormal);
    vec3 toEye = normalize(uCamPos - w.xyz);
    // A corner's own colour tints the renderer's; its alpha is how much it glows.
    vec3 base = uColor.rgb * aColor.rgb;
    float diffuse = max(dot(n, uSunDir), 0.0);
    vec3 ambient = mix(uGroundAmb, uSkyAmb, n.y * 0.5 + 0.5);
    float shine = pow(max(dot(reflect(-uSunDir, n), toEye), 0.0), 24.0) * 0.18;
    vec3 lit = base * (ambient + uSunColor * diffuse) + uSunColor * shine;
    vColor = mix(lit, base, max(uUnlit, aColor.a));
    gl_Position = uViewProj * w;
}
)";

// Water, per corner like the rest: two slow swells across each other tilt the surface, so
// the sky it mirrors and the sun's glint move over it. Deep water shows its own colour
// looking down and the sky's towards the horizon; the foam along the shore (the corners'
// alpha) comes and goes. Its own program, so the solid shapes never pay for it.
constexpr const char* kWaterVs = R"(
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec4 uColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmb;
uniform vec3 uCamPos;
uniform vec3 uSkyHorizon;
uniform float uTime;
in vec3 aPos;
in vec3 aNormal;
in vec4 aColor;
out vec3 vColor;
out vec3 vWorld;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vec3 toEye = normalize(uCamPos - w.xyz);
    vec3 base = uColor.rgb * aColor.rgb;
    vec2 p = w.xz;
    float t = uTime;
    vec3 wn = normalize(vec3(0.16 * sin(p.x * 0.11 + t * 1.3) + 0.09 * sin(p.y * 0.17 - t * 0.8 + p.x * 0.05),
                             1.0,
                             0.16 * cos(p.y * 0.09 + t * 1.1) + 0.09 * cos(p.x * 0.13 + t * 0.7)));
    float facing = max(dot(wn, toEye), 0.0);
    float fresnel = 0.04 + 0.4 * pow(1.0 - facing, 5.0);
    vec3 body = base * (uSkyAmb * 0.95 + uSunColor * max(dot(wn, uSunDir), 0.0) * 0.5);
    vec3 sky = uSkyHorizon * mix(vec3(1.0), base * 1.8, 0.35) * (0.5 + 0.5 * uSunColor);
    vec3 c = mix(body, sky, fresnel);
    float glint = pow(max(dot(reflect(-uSunDir, wn), toEye), 0.0), 90.0);
    c += uSunColor * glint * 1.6;
    float foam = aColor.a * (0.65 + 0.35 * sin(t * 1.7 + p.x * 0.21 + p.y * 0.17));
    vColor = mix(c, (uSkyAmb + uSunColor) * 0.8, clamp(foam, 0.0, 1.0));
    gl_Position = uViewProj * w;
}
)";

constexpr const char* kLitFs = R"(
uniform vec4 uColor;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform vec3 uCamPos;
in vec3 vColor;
in vec3 vWorld;
out vec4 fragColor;
void main() {
    float d = length(vWorld - uCamPos);
    float f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    fragColor = vec4(mix(vColor, uFogColor, f), uColor.a);
}
)";

// The sky is a dome of rings around the camera whose colour is worked out at its corners:
// it changes only with the height of the view direction, and the rings sit close where the
// gradient bends (just above the horizon), so the pixels only blend. The sun's glow is the
// one per-pixel part: a cap of its own around the sun, added over the dome, so the rest of
// the sky never pays for it.
constexpr const char* kSkyVs = R"(
uniform mat4 uViewProj;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uFogColor;
uniform vec3 uGround;
uniform vec3 uSunDir;
in vec3 aPos;    // a unit direction
in vec3 aNormal; // x: 1 on the lower side of the horizon's doubled ring
out vec3 vColor;
void main() {
    float h = aPos.y;
    if (aNormal.x < 0.5) vColor = mix(uSkyHorizon, uSkyTop, pow(clamp(h, 0.0, 1.0), 0.55));
    else vColor = mix(uFogColor, mix(uGround, uFogColor, 0.55), clamp(-h * 4.0, 0.0, 1.0));
    vec4 c = uViewProj * vec4(aPos, 0.0); // a point at infinity: the camera's position drops out
    gl_Position = c.xyww;                  // on the far plane: drawn only where nothing else is
}
)";

// The dome is opaque, so its alpha is a plain 1; the sun's cap is blended over it later.
constexpr const char* kSkyFs = R"(
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

// The cap is built around +y and turned onto the sun here. Directions at infinity
// interpolate exactly across a triangle, however large, so a coarse fan does.
constexpr const char* kSunVs = R"(
uniform mat4 uViewProj;
uniform vec3 uSunDir;
in vec3 aPos;
out vec3 vDir;
void main() {
    vec3 t = normalize(cross(abs(uSunDir.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0), uSunDir));
    vec3 b = cross(uSunDir, t);
    vDir = t * aPos.x + uSunDir * aPos.y + b * aPos.z;
    vec4 c = uViewProj * vec4(vDir, 0.0);
    gl_Position = c.xyww;
}
)";

// Added onto the dome. Below s = 0.6 the glow is under a thousandth, less than one colour step.
constexpr const char* kSunFs = R"(
uniform vec3 uSunDir;
in vec3 vDir;
out vec4 fragColor;
void main() {
    float s = max(dot(normalize(vDir), uSunDir), 0.0);
    vec3 glow = s > 0.6 ? vec3(1.0, 0.95, 0.8) * (pow(s, 600.0) * 0.9 + pow(s, 14.0) * 0.18) : vec3(0.0);
    fragColor = vec4(glow, 0.0);
}
)";

// The shadow is drawn on the plane mesh, whose corners lie at plus and minus 0.5, so doubling x
// and z gives coordinates from -1 to 1 with the middle of the blob at 0.
constexpr const char* kShadowVs = R"(
uniform mat4 uModel;
uniform mat4 uViewProj;
in vec3 aPos;
out vec2 vLocal;
void main() {
    vLocal = aPos.xz * 2.0;
    gl_Position = uViewProj * (uModel * vec4(aPos, 1.0));
}
)";

// Full strength up to a quarter of the way out, then a smooth fall to 0 at distance 1. The quad's
// corners lie at about 1.41 and are fully clear, so its square outline does not show.
constexpr const char* kShadowFs = R"(
uniform vec4 uColor;
in vec2 vLocal;
out vec4 fragColor;
void main() {
    float r = length(vLocal);
    float a = (1.0 - smoothstep(0.25, 1.0, r)) * uColor.a;
    fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

// Particle corners arrive already placed in world space by drawParticles(), so there is no model
// matrix here.
constexpr const char* kParticleVs = R"(
uniform mat4 uViewProj;
in vec3 aPos;
in vec2 aUv;
in vec4 aColor;
in float aShape;
out vec2 vUv;
out vec4 vColor;
out float vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Premultiplied output: normal particles keep their alpha, additive ones (shape 2) write 0
// alpha so the blend adds them.
constexpr const char* kParticleFs = R"(
in vec2 vUv;
in vec4 vColor;
in float vShape;
out vec4 fragColor;
void main() {
    float a;
    if (vShape > 0.5 && vShape < 1.5) a = (1.0 - abs(vUv.x * 2.0 - 1.0)) * vUv.y;
    else a = 1.0 - smoothstep(0.15, 1.0, length(vUv * 2.0 - 1.0));
    a *= vColor.a;
    float keep = vShape > 1.5 ? 0.0 : 1.0;
    fragColor = vec4(vColor.rgb * a, a * keep);
}
)";

// Limits what one drawParticles() call builds, at six vertices a particle; those beyond it are
// left out of that camera's picture but are still simulated.
constexpr int kMaxParticles = 8192;
constexpr int kParticleStoreStart = 512;
// Upper bound on the storage requested for one system. That storage also limits how many of its
// particles live at once, since emit() refuses to grow it.
constexpr int kMaxPerSystem = 2048;

// Compiles one stage from the version header plus body. out is written only on success, and the
// caller then owns the shader; on failure the shader is deleted here and error holds the driver's
// log, cut to fit 1024 bytes.
bool compile(unsigned type, const char* body, unsigned& out, std::string& error) {
    unsigned s = glf.CreateShader(type);
    const char* parts[2] = {kHeader, body};
    glf.ShaderSource(s, 2, parts, nullptr);
    glf.CompileShader(s);
    int ok = 0;
    glf.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glf.GetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader did not compile: ") + log;
        glf.DeleteShader(s);
        return false;
    }
    out = s;
    return true;
}

// A location of -1 means that the linked program does not use the uniform, so the call is skipped.
// This lets one Program struct and one set of helpers serve programs with different uniforms. The
// values go to the program in use, so UseProgram has to come first.
void setMat4(int loc, const Mat4& m) {
    if (loc >= 0) glf.UniformMatrix4fv(loc, 1, GL_FALSE, m.m);
}
void setVec3(int loc, Vec3 v) {
    if (loc >= 0) glf.Uniform3f(loc, v.x, v.y, v.z);
}
void setColor3(int loc, Color c) {
    if (loc >= 0) glf.Uniform3f(loc, c.r, c.g, c.b);
}

// The first three values of column c: the object's own axis c in world space, with its length as
// the scale along that axis.
Vec3 columnOf(const Mat4& m, int c) {
    return {m.at(0, c), m.at(1, c), m.at(2, c)};
}

// Takes the six clip planes out of the combined matrix. A point is inside when -w <= x <= w, and
// likewise for y and z, so each plane is the matrix's last row plus or minus one of the other
// rows. Index 0 and 1 are the two x planes, 2 and 3 the y planes, 4 and 5 near and far. The
// positive side is inside.
void frustumPlanes(const Mat4& vp, float planes[6][4]) {
    for (int i = 0; i < 6; ++i) {
        const int axis = i / 2;
        const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
        float len = 0;
        for (int c = 0; c < 4; ++c) {
            planes[i][c] = vp.at(3, c) + sign * vp.at(axis, c);
            if (c < 3) len += planes[i][c] * planes[i][c];
        }
        // Dividing by the length of the normal turns the plane equation into a true distance,
        // which sphereVisible() compares with a radius. The length covers the first three values,
        // but the offset has to be divided as well.
        len = std::sqrt(len);
        if (len > 1e-12f)
            for (float& v : planes[i]) v /= len;
    }
}

// Rejects a sphere only when it lies wholly outside one plane. Near a corner of the view a sphere
// can be outside without being behind a single plane; it then passes and is drawn for nothing, but
// a visible one is not lost.
bool sphereVisible(const float planes[6][4], Vec3 c, float r) {
    for (int i = 0; i < 6; ++i)
        if (planes[i][0] * c.x + planes[i][1] * c.y + planes[i][2] * c.z + planes[i][3] < -r) return false;
    return true;
}

// t outside 0 to 1 is clamped, so the result does not run past either colour.
Color lerpColor(Color a, Color b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

/// The sky dome: unit directions in rings of rising height, two rings at the horizon (the
/// lower one flagged) so the sky and the ground below it meet without blending.
std::vector<MeshVertex> buildSkyDome() {
    // Heights in degrees; close together just above the horizon, where pow(h, 0.55) bends.
    static constexpr float kAbove[] = {0, 0.5f, 1, 2, 3.5f, 5.5f, 8, 11, 15, 20, 27, 36, 48, 62, 76, 90};
    // The shader's ground blend, clamp(-h * 4), reaches its end at h = -0.25, which is about 14.5
    // degrees down, so a ring sits there. Below it the colour is constant and wide bands are
    // enough.
    static constexpr float kBelow[] = {0, -1.5f, -4, -8, -14.5f, -30, -60, -90};
    constexpr int kAround = 32;
    std::vector<MeshVertex> out;
    // Joins neighbouring rings with two triangles for each of the 32 steps around. The winding is
    // not taken care of, since drawSky() turns culling off. lower travels in the normal's x, where
    // the sky shader reads it as the flag for its ground side.
    auto band = [&](const float* rings, int n, float lower) {
        for (int r = 0; r + 1 < n; ++r) {
            const float e0 = rings[r] * kDeg2Rad, e1 = rings[r + 1] * kDeg2Rad;
            for (int i = 0; i < kAround; ++i) {
                const float a0 = 2 * kPi * static_cast<float>(i) / kAround;
                const float a1 = 2 * kPi * static_cast<float>(i + 1) / kAround;
                auto at = [&](float e, float a) {
                    return MeshVertex{
                        std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a), lower, 0, 0};
                };
                const MeshVertex p00 = at(e0, a0), p01 = at(e0, a1), p10 = at(e1, a0), p11 = at(e1, a1);
                for (const MeshVertex& v : {p00, p01, p11, p00, p11, p10}) out.push_back(v);
            }
        }
    };
    // Both lists begin at height 0, which makes the doubled ring at the horizon. The 15 bands
    // above and 7 below give 22 * 32 * 6 = 4224 vertices.
    band(kAbove, static_cast<int>(std::size(kAbove)), 0);
    band(kBelow, static_cast<int>(std::size(kBelow)), 1);
    return out;
}

/// The sun's cap about +y: a fan whose edges, great circles between corners 54 degrees from
/// the middle, stay outside s = 0.6 everywhere (at 16 corners they sag to 53.2 degrees).
std::vector<MeshVertex> buildSunCap() {
    constexpr int kAround = 16;
    const float e = 54 * kDeg2Rad;
    std::vector<MeshVertex> out;
    for (int i = 0; i < kAround; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / kAround;
        const float a1 = 2 * kPi * static_cast<float>(i + 1) / kAround;
        // The middle of the fan is +y, which the sun shader turns onto the sun's direction. The
        // normals are unused there and left at 0.
        out.push_back({0, 1, 0, 0, 0, 0});
        out.push_back({std::sin(e) * std::cos(a0), std::cos(e), std::sin(e) * std::sin(a0), 0, 0, 0});
        out.push_back({std::sin(e) * std::cos(a1), std::cos(e), std::sin(e) * std::sin(a1), 0, 0, 0});
    }
    return out;
}

} // namespace

Renderer::~Renderer() {
    if (!ready_) return;
    for (Mesh& m : meshes_) {
        glf.DeleteBuffers(1, &m.vbo);
        glf.DeleteVertexArrays(1, &m.vao);
    }
    for (std::vector<Level>& kind : levels_)
        for (size_t i = 1; i < kind.size(); ++i) { // the first is meshes_'s
            glf.DeleteBuffers(1, &kind[i].mesh.vbo);
            glf.DeleteVertexArrays(1, &kind[i].mesh.vao);
        }
    for (auto& [key, c] : custom_) {
        glf.DeleteBuffers(1, &c.mesh.vbo);
        glf.DeleteVertexArrays(1, &c.mesh.vao);
    }
    glf.DeleteBuffers(1, &batchVbo_);
    glf.DeleteVertexArrays(1, &batchVao_);
    glf.DeleteBuffers(1, &particleVbo_);
    glf.DeleteVertexArrays(1, &particleVao_);
    glf.DeleteBuffers(1, &skyVbo_);
    glf.DeleteVertexArrays(1, &skyVao_);
    glf.DeleteBuffers(1, &sunVbo_);
    glf.DeleteVertexArrays(1, &sunVao_);
    for (Program* p : {&lit_, &water_, &sky_, &sun_, &shadow_, &particle_}) glf.DeleteProgram(p->id);
}

// Compiles both stages, links them into p and looks up the uniforms. On success p.id is a ready
// program; on failure error says which step went wrong.
bool Renderer::link(Program& p, const char* vs, const char* fs, std::string& error) {
    unsigned v = 0, f = 0;
    if (!compile(GL_VERTEX_SHADER, vs, v, error)) return false;
    if (!compile(GL_FRAGMENT_SHADER, fs, f, error)) {
        glf.DeleteShader(v);
        return false;
    }
    p.id = glf.CreateProgram();
    glf.AttachShader(p.id, v);
    glf.AttachShader(p.id, f);
    // Fixed slots let a vertex array set up once work with several programs. The bindings take
    // effect at the link, so they must come before it. aNormal and aUv both ask for slot 1, which
    // is allowed because no shader here declares both; names a program lacks are ignored.
    glf.BindAttribLocation(p.id, 0, "aPos");
    glf.BindAttribLocation(p.id, 1, "aNormal");
    glf.BindAttribLocation(p.id, 2, "aColor");
    glf.BindAttribLocation(p.id, 3, "aShape");
    glf.BindAttribLocation(p.id, 1, "aUv");
    glf.LinkProgram(p.id);
    // An attached shader is only marked for deletion here and goes away together with the program,
    // so nobody has to remember the two names.
    glf.DeleteShader(v);
    glf.DeleteShader(f);
    int ok = 0;
    glf.GetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glf.GetProgramInfoLog(p.id, sizeof log, nullptr, log);
        error = std::string("shader program did not link: ") + log;
        return false;
    }
    // Gives -1 for a name the linked program does not have, or that the compiler removed because
    // nothing used it. Code that sets a uniform relies on this to skip it.
    auto u = [&](const char* name) { return glf.GetUniformLocation(p.id, name); };
    p.uModel = u("uModel");
    p.uViewProj = u("uViewProj");
    p.uNormalMat = u("uNormalMat");
    p.uColor = u("uColor");
    p.uSunDir = u("uSunDir");
    p.uSunColor = u("uSunColor");
    p.uSkyAmb = u("uSkyAmb");
    p.uGroundAmb = u("uGroundAmb");
    p.uFogColor = u("uFogColor");
    p.uFog = u("uFog");
    p.uCamPos = u("uCamPos");
    p.uUnlit = u("uUnlit");
    p.uInvViewProj = u("uInvViewProj");
    p.uSkyTop = u("uSkyTop");
    p.uSkyHorizon = u("uSkyHorizon");
    p.uGround = u("uGround");
    p.uTime = u("uTime");
    return true;
}

bool Renderer::init(std::string& error) {
    if (!link(lit_, kLitVs, kLitFs, error) || !link(water_, kWaterVs, kLitFs, error) ||
        !link(sky_, kSkyVs, kSkyFs, error) || !link(sun_, kSunVs, kSunFs, error) ||
        !link(shadow_, kShadowVs, kShadowFs, error) || !link(particle_, kParticleVs, kParticleFs, error))
        return false;

    // The built-in shapes share the layout of the scenes' own meshes (plain white corners),
    // so the driver sees one vertex format for every lit draw.
    for (MeshKind kind : kAllMeshKinds) {
        std::vector<Level>& levels = levels_[static_cast<int>(kind)];
        levels.clear();
        for (MeshLevel& shape : buildLevels(kind)) {
            Level& l = levels.emplace_back();
            // Kept for baking into the static batches.
            for (const MeshVertex& p : shape.vertices)
                l.corners.push_back({p.px, p.py, p.pz, p.nx, p.ny, p.nz, 255, 255, 255, 0});
            std::vector<MeshVertex>().swap(shape.vertices);
            l.shape = std::move(shape);
            upload(l.mesh, l.corners);
        }
        // Every level keeps the full shape's bounds.
        float r2 = 0;
        for (const MeshData::Vertex& p : levels[0].corners)
            r2 = std::max(r2, p.px * p.px + p.py * p.py + p.pz * p.pz);
        for (Level& l : levels) l.mesh.radius = std::sqrt(r2);
        meshes_[static_cast<int>(kind)] = levels[0].mesh;
    }
    quad_ = meshes_[static_cast<int>(MeshKind::Plane)];

    auto uploadDirections = [](const std::vector<MeshVertex>& v, unsigned& vao, unsigned& vbo, int& count) {
        count = static_cast<int>(v.size());
        glf.GenVertexArrays(1, &vao);
        glf.GenBuffers(1, &vbo);
        glf.BindVertexArray(vao);
        glf.BindBuffer(GL_ARRAY_BUFFER, vbo);
        glf.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(MeshVertex)), v.data(),
                       GL_STATIC_DRAW);
        glf.EnableVertexAttribArray(0);
        glf.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glf.EnableVertexAttribArray(1);
        glf.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                reinterpret_cast<void*>(offsetof(MeshVertex, nx)));
    };
    uploadDirections(buildSkyDome(), skyVao_, skyVbo_, skyVertexCount_);
    uploadDirections(buildSunCap(), sunVao_, sunVbo_, sunVertexCount_);

    glf.GenVertexArrays(1, &particleVao_);
    glf.GenBuffers(1, &particleVbo_);
    glf.BindVertexArray(particleVao_);
    glf.BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // Room for a few hundred particles to start with; each frame makes a store of its own
    // size (drawParticles). The software rasteriser clears every byte of a store it makes,
    // and the full 8192 would be 2 MB resident for the few that fly.
    glf.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kParticleStoreStart * 6 * sizeof(ParticleVertex)),
                   nullptr, GL_DYNAMIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
    glf.EnableVertexAttribArray(0);
    glf.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glf.EnableVertexAttribArray(1);
    glf.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(ParticleVertex, u)));
    glf.EnableVertexAttribArray(2);
    glf.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(ParticleVertex, r)));
    glf.EnableVertexAttribArray(3);
    glf.VertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(ParticleVertex, shape)));
    glf.BindVertexArray(0);

    // The batches: the scenes' vertex layout, filled when scenery has stood still a while.
    {
        Mesh batch;
        upload(batch, {});
        batchVao_ = batch.vao;
        batchVbo_ = batch.vbo;
    }

    items_.reserve(1024);
    track_.reserve(8192);
    batches_.reserve(128);
    members_.reserve(2048);
    batchVertices_.reserve(1 << 16);
    order_.reserve(2048);
    shadows_.reserve(16);
    cameras_.reserve(8);
    systems_.reserve(64);
    particleVertices_.reserve(kMaxParticles * 6);
    seenPlays_.reserve(256);
    ready_ = true;
    return true;
}

// Creates the GL names on first use and reuses them afterwards, so a repeated upload replaces the
// contents and leaks nothing. Bounds are not touched: the caller sets m.radius.
void Renderer::upload(Mesh& m, const std::vector<MeshData::Vertex>& vertices) {
    if (!m.vao) {
        glf.GenVertexArrays(1, &m.vao);
        glf.GenBuffers(1, &m.vbo);
    }
    m.vertexCount = static_cast<int>(vertices.size());
    glf.BindVertexArray(m.vao);
    glf.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glf.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshData::Vertex)),
                   vertices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshData::Vertex));
    glf.EnableVertexAttribArray(0);
    glf.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glf.EnableVertexAttribArray(1);
    glf.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(MeshData::Vertex, nx)));
    glf.EnableVertexAttribArray(2);
    // Four bytes starting at r: the colour and then the glow. GL_TRUE scales them to 0 to 1, so
    // 255 arrives in the shader as 1.0.
    glf.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            reinterpret_cast<void*>(offsetof(MeshData::Vertex, r)));
    glf.BindVertexArray(0);
}

const Renderer::Mesh* Renderer::customMesh(const MeshDataPtr& data) {
    auto it = custom_.find(data.get());
    // An address the map knows may belong to a newer mesh made where a freed one was.
    if (it != custom_.end() && it->second.data.lock() == data) return &it->second.mesh;
    if (it == custom_.end()) it = custom_.emplace(data.get(), CustomMesh{}).first;
    CustomMesh& c = it->second;
    c.data = data;
    Mesh& m = c.mesh;
    m.radius = data->radius;
    m.farBelow = data->farBelow;
    // Corners kept for a new renderer stay as the builder made them: the stretches are cut
    // from a copy.
    std::vector<MeshData::Vertex> copy;
    if (keepMeshCorners_) copy = data->vertices;
    auto& v = keepMeshCorners_ ? copy : data->vertices;
    // A scene's large meshes (woods, fields, clouds) spread over hundreds of metres, and the
    // builders list their triangles thing by thing: stretches of them in that order have small
    // bounds, and those behind or beside the view are skipped. The order within the mesh is
    // kept, so what is drawn is drawn as before.
    //
    // With near and far triangles (MeshData::detail) every mesh is cut in stretches. They
    // keep their near and everywhere triangles in place, in the mesh's order; a stretch that
    // has near or far ones also has a copy of its everywhere and far ones after the rest, so
    // that neighbouring stretches seen alike are still drawn in one go.
    constexpr size_t kRunVertices = 3 * 96;
    const std::vector<uint8_t>& detail = data->detail;
    const size_t usable = v.size() - v.size() % 3;
    const bool twoLevels = usable > 0 && detail.size() * 3 == usable;
    m.runs.clear();
    if (usable >= 4 * kRunVertices || twoLevels) {
        std::vector<MeshData::Vertex> nearList, farList;
        if (twoLevels) nearList.reserve(usable);
        for (size_t first = 0; first < usable; first += kRunVertices) {
            const size_t end = std::min(usable, first + kRunVertices);
            Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
            for (size_t k = first; k < end; ++k) {
                lo = {std::min(lo.x, v[k].px), std::min(lo.y, v[k].py), std::min(lo.z, v[k].pz)};
                hi = {std::max(hi.x, v[k].px), std::max(hi.y, v[k].py), std::max(hi.z, v[k].pz)};
            }
            Run r{static_cast<int>(first), static_cast<int>(end - first),
                  static_cast<int>(first), static_cast<int>(end - first),
                  (lo + hi) * 0.5f,        (hi - lo).length() * 0.5f};
            if (twoLevels) {
                const auto take = [&](std::vector<MeshData::Vertex>& to, uint8_t leftOut) {
                    for (size_t k = first; k < end; k += 3)
                        if (detail[k / 3] != leftOut)
                            to.insert(to.end(), v.begin() + static_cast<long>(k),
                                      v.begin() + static_cast<long>(k) + 3);
                };
                bool mixed = false;
                for (size_t k = first; k < end; k += 3)
                    mixed = mixed || detail[k / 3] != MeshData::kEverywhere;
                r.first = r.farFirst = static_cast<int>(nearList.size());
                take(nearList, MeshData::kFar);
                r.count = r.farCount = static_cast<int>(nearList.size()) - r.first;
                if (mixed) {
                    r.farFirst = static_cast<int>(farList.size()); // moved past the near list below
                    take(farList, MeshData::kNear);
                    r.farCount = static_cast<int>(farList.size()) - r.farFirst;
                    r.farFirst = -1 - r.farFirst;
                }
            }
            m.runs.push_back(r);
        }
        if (twoLevels) {
            for (Run& r : m.runs)
                if (r.farFirst < 0) r.farFirst = static_cast<int>(nearList.size()) - 1 - r.farFirst;
            nearList.insert(nearList.end(), farList.begin(), farList.end());
            v.swap(nearList);
        }
    }
    upload(m, v);
    // The driver keeps its own copy (in main memory, on the software rasteriser), and
    // this one is not read again: a scene's shapes would otherwise be held twice. Where the
    // context can be lost, they are what the shapes are made again from.
    if (!keepMeshCorners_) {
        std::vector<MeshData::Vertex>().swap(data->vertices);
        std::vector<uint8_t>().swap(data->detail);
    }
    return &m;
}

// Frees the GL copies of meshes that no longer have an owner. The walk over the map is made only
// when the scene stamp has changed since the last one. gather() calls it before collecting items,
// so no item of the current draw points at an erased mesh.
void Renderer::dropUnusedCustomMeshes() {
    if (customSweepStamp_ == SceneStamp::now()) return;
    customSweepStamp_ = SceneStamp::now();
    for (auto it = custom_.begin(); it != custom_.end();) {
        if (it->second.data.expired()) {
            glf.DeleteBuffers(1, &it->second.mesh.vbo);
            glf.DeleteVertexArrays(1, &it->second.mesh.vao);
            it = custom_.erase(it);
        } else {
            ++it;
        }
    }
}

// A xorshift generator. Its top 24 bits are used because a float holds 24 bits exactly, so the
// result can reach 0 but stays below 1. The state must not be 0, as the shifts would keep it there
// for good.
float Renderer::random01() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    return static_cast<float>(rng_ >> 40) / static_cast<float>(1 << 24);
}

// Draws points in the cube around the sphere until one falls inside it, which gives an even
// spread. About 52 percent of the cube is sphere, so it takes roughly two tries on average.
Vec3 Renderer::randomInSphere() {
    for (;;) {
        Vec3 p{random01() * 2 - 1, random01() * 2 - 1, random01() * 2 - 1};
        if (p.sqrLength() <= 1) return p;
    }
}

// ---- gathering -------------------------------------------------------------------------

void Renderer::gather(World& world) {
    dropUnusedCustomMeshes();
    items_.clear();
    shadows_.clear();
    systems_.clear();
    for (const auto& op : world.objects()) {
        GameObject& obj = *op;
        if (obj.destroyed() || !obj.activeInHierarchy()) continue;
        bool haveObjectMatrix = false;
        Mat4 objM;
        // Layers past the mask's 32 bits cannot be filtered: any camera that draws at all shows them.
        const uint32_t layerBit = obj.layer >= 0 && obj.layer < 32 ? 1u << obj.layer : 0xFFFFFFFFu;
        for (const auto& cp : obj.components()) {
            Component* c = cp.get();
            if (!c->isActiveAndEnabled()) continue;
            if (auto* ps = dynamic_cast<ParticleSystem*>(c)) {
                systems_.push_back(ps);
                continue;
            }
            auto* mr = dynamic_cast<MeshRenderer*>(c);
            if (!mr) continue;
            if (!haveObjectMatrix) {
                const Transform& t = obj.transform();
                objM = trs(t.position(), t.rotation(), t.lossyScale());
                haveObjectMatrix = true;
            }
            Item it;
            it.renderer = mr;
            it.mesh = mr->custom ? customMesh(mr->custom) : &meshes_[static_cast<int>(mr->mesh)];
            it.model = objM * trs(mr->offset, Quat::euler(mr->rotation), mr->size);
            float det = 0;
            it.normal = normalMatrix(it.model, det);
            it.mirrored = det < 0;
            it.center = it.model.transformPoint(mr->custom ? mr->custom->center : Vec3{});
            const float sx = columnOf(it.model, 0).length(), sy = columnOf(it.model, 1).length(),
                        sz = columnOf(it.model, 2).length();
            it.radius = it.mesh->radius * std::max(sx, std::max(sy, sz));
            it.extent = {sx, sy, sz};
            it.transparent = mr->color.a < 0.999f;
            it.layerBit = layerBit;
            it.batched = false;
            if (std::fabs(det) < 1e-20f) continue; // flattened to nothing
            track(it);
            items_.push_back(it);

            if (mr->castsShadow) {
                Vec3 ground{it.center.x, 0, it.center.z};
                bool found = true;
                if (PhysicsWorld* pw = world.system<PhysicsWorld>()) {
                    RaycastHit hit;
                    const GameObject* self = &obj.transform().root()->gameObject();
                    found = pw->raycast(it.center, {0, -1, 0}, hit, 500.0f, false, self);
                    if (found) ground = hit.point;
                }
                const float height = it.center.y - ground.y;
                if (found && height > -0.5f) {
                    // A scene's own mesh casts the shadow of its footprint.
                    const Vec3 e = mr->custom ? mr->custom->extent : Vec3{1, 1, 1};
                    Vec3 fwd = columnOf(it.model, 2) * e.z;
                    fwd.y = 0;
                    const float len = fwd.length();
                    Vec3 side = columnOf(it.model, 0) * e.x;
                    side.y = 0;
                    const float grow = 1.0f + std::max(0.0f, height) * 0.012f;
                    const float w = std::max(side.length(), 0.2f) * 1.15f * grow;
                    const float d = std::max(len, 0.2f) * 1.15f * grow;
                    Quat yaw = len > 1e-4f ? Quat::lookRotation(fwd / len) : Quat{};
                    Shadow s;
                    s.layerBit = layerBit;
                    s.model = trs(ground + Vec3{0, 0.04f, 0}, yaw, {w, 1, d});
                    s.strength = 0.5f * clamp01(1.0f - std::max(0.0f, height) / 80.0f);
                    if (s.strength > 0.01f) shadows_.push_back(s);
                }
            }
        }
    }
}

// ---- static batches ----------------------------------------------------------------------

namespace {

// A second unchanged: the opening moves of a scene are over, and what still stands is scenery.
constexpr int kStableDraws = 60;

// A coarser level of a shape is drawn where the most its outline can move stays under this
// many pixels: less than a pixel's own edge is rounded by.
constexpr float kDetailPixels = 0.5f;

// The batches' levels: the full shapes, and shapes as coarse as they may be where a world
// unit covers at most this many pixels (a 55 degree view 720 pixels high has that at
// about 280 and 860 units).
constexpr int kBatchLevels = 3;
constexpr float kBatchPixelsPerUnit[kBatchLevels] = {1e30f, 2.5f, 0.8f};

// Compares the bits, not the values, so the smallest change of colour counts as a change.
bool sameLook(const Color& a, const Color& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

void Renderer::track(Item& it) {
    const MeshRenderer& mr = *it.renderer;
    const uint32_t slot = mr.handleSlot();
    if (track_.size() <= slot) track_.resize(slot + 1);
    Track& t = track_[slot];
    if (t.generation != mr.handleGeneration()) {
        t = Track{};
        t.generation = mr.handleGeneration();
    }
    const bool same = t.seen == drawCount_ - 1 && std::memcmp(t.model.m, it.model.m, sizeof t.model.m) == 0 &&
                      sameLook(t.color, mr.color) && t.mesh == mr.mesh && t.custom == mr.custom.get() &&
                      t.surface == mr.surface && t.layerBit == it.layerBit && t.unlit == mr.unlit &&
                      t.transparent == it.transparent;
    t.seen = drawCount_;
    if (same) {
        if (t.stable < kStableDraws) ++t.stable;
    } else {
        if (t.batched) {
            // Moved, recoloured or back after a pause: out of the batches for good, so
            // that something that moves now and then is not baked again and again.
            t.batched = false;
            t.restless = true;
            batchesDirty_ = true;
        }
        t.stable = 0;
        t.model = it.model;
        t.color = mr.color;
        t.mesh = mr.mesh;
        t.custom = mr.custom.get();
        t.surface = mr.surface;
        t.layerBit = it.layerBit;
        t.unlit = mr.unlit;
        t.transparent = it.transparent;
    }
    // A shape we have no vertices of to bake (none today) is drawn on its own. So is a
    // scene's own mesh: it is already one draw, in tiles that are culled one by one, and a
    // batch would only copy its many corners and lose the culling. Water has its own program.
    if (mr.custom || static_cast<size_t>(mr.mesh) >= std::size(levels_) || mr.surface != Surface::Solid)
        t.restless = true;
    if (t.batched)
        it.batched = true;
    else if (!t.restless && !it.transparent && t.stable >= kStableDraws)
        batchesDirty_ = true;
}

// Runs after gather(), when the tracks show what was seen in this draw, and before drawing, so a
// shape that has just vanished or moved does not appear once more from the old batch.
void Renderer::updateBatches() {
    // A member not drawn this time was switched off or destroyed.
    for (const Member& m : members_) {
        if (m.slot < track_.size()) {
            Track& t = track_[m.slot];
            // Seen in this draw under the same generation, so it is still there. If the slot has
            // gone to another renderer, the new one's history is left alone and only the rebuild
            // is asked for.
            if (t.generation == m.generation && t.seen == drawCount_) continue;
            if (t.generation == m.generation) {
                t.batched = false;
                t.restless = true;
            }
        }
        batchesDirty_ = true;
    }
    if (batchesDirty_) rebuildBatches();
}

void Renderer::rebuildBatches() {
    batchesDirty_ = false;
    for (const Member& m : members_)
        if (m.slot < track_.size() && track_[m.slot].generation == m.generation)
            track_[m.slot].batched = false;
    members_.clear();
    batches_.clear();
    batchVertices_.clear();
    order_.clear();
    for (uint32_t i = 0; i < items_.size(); ++i) {
        Item& it = items_[i];
        Track& t = track_[it.renderer->handleSlot()];
        it.batched = !it.transparent && !t.restless && t.stable >= kStableDraws;
        t.batched = it.batched;
        if (it.batched) order_.push_back(i);
    }
    // One batch per look (colour, lighting, sides and layer) and per square of ground, so that
    // the scenery behind or beside the view is left out batch by batch. A square is centred on
    // the origin, where a scene's airfield sits, so its busy middle is not cut in two.
    constexpr float kCell = 250;
    auto key = [&](uint32_t i) {
        const Item& it = items_[i];
        const MeshRenderer& mr = *it.renderer;
        const auto cx = static_cast<int>(std::floor(it.center.x / kCell + 0.5f));
        const auto cz = static_cast<int>(std::floor(it.center.z / kCell + 0.5f));
        return std::make_tuple(it.layerBit, mr.mesh == MeshKind::Plane, mr.unlit, mr.color.r, mr.color.g,
                               mr.color.b, mr.color.a, cx, cz);
    };
    std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
        const auto ka = key(a), kb = key(b);
        return ka < kb || (ka == kb && a < b); // the scene's order within a batch
    });
    // Baked into world space; a mirrored shape's corners are swapped so every baked
    // triangle winds the same way.
    const auto bake = [&](const Item& it, const std::vector<MeshData::Vertex>& src) {
        const Mat3& n = it.normal;
        for (size_t v = 0; v + 2 < src.size(); v += 3) {
            const size_t corner[3] = {v, it.mirrored ? v + 2 : v + 1, it.mirrored ? v + 1 : v + 2};
            for (size_t c : corner) {
                const MeshData::Vertex& q = src[c];
                const Vec3 p = it.model.transformPoint({q.px, q.py, q.pz});
                const Vec3 nn{n.at(0, 0) * q.nx + n.at(0, 1) * q.ny + n.at(0, 2) * q.nz,
                              n.at(1, 0) * q.nx + n.at(1, 1) * q.ny + n.at(1, 2) * q.nz,
                              n.at(2, 0) * q.nx + n.at(2, 1) * q.ny + n.at(2, 2) * q.nz};
                batchVertices_.push_back({p.x, p.y, p.z, nn.x, nn.y, nn.z, q.r, q.g, q.b, q.glow});
            }
        }
    };
    for (size_t k = 0; k < order_.size();) {
        size_t end = k + 1;
        while (end < order_.size() && key(order_[end]) == key(order_[k])) ++end;
        const Item& head = items_[order_[k]];
        Batch b{};
        b.color = head.renderer->color;
        b.unlit = head.renderer->unlit;
        b.twoSided = head.renderer->mesh == MeshKind::Plane;
        b.layerBit = head.layerBit;
        for (size_t m = k; m < end; ++m) {
            const MeshRenderer& mr = *items_[order_[m]].renderer;
            members_.push_back({mr.handleSlot(), mr.handleGeneration()});
        }
        // Each level with the shapes as coarse as they may be seen from the nearest point
        // that draws it; a level no coarser than the one before shares its vertices.
        for (int level = 0; level < kBatchLevels; ++level) {
            bool coarser = level == 0;
            for (size_t m = k; m < end && !coarser; ++m) {
                const Item& it = items_[order_[m]];
                const MeshKind kind = it.renderer->mesh;
                coarser = levelFor(kind, it.extent, kBatchPixelsPerUnit[level]) !=
                          levelFor(kind, it.extent, kBatchPixelsPerUnit[level - 1]);
            }
            if (!coarser) {
                b.first[level] = b.first[level - 1];
                b.count[level] = b.count[level - 1];
                continue;
            }
            b.first[level] = static_cast<int>(batchVertices_.size());
            for (size_t m = k; m < end; ++m) {
                const Item& it = items_[order_[m]];
                const std::vector<Level>& levels = levels_[static_cast<int>(it.renderer->mesh)];
                bake(it, levels[static_cast<size_t>(
                                    levelFor(it.renderer->mesh, it.extent, kBatchPixelsPerUnit[level]))]
                             .corners);
            }
            b.count[level] = static_cast<int>(batchVertices_.size()) - b.first[level];
        }
        batches_.push_back(b);
        k = end;
    }
    // Bounds of each batch, for culling whole batches out of view.
    for (Batch& b : batches_) {
        Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (int v = b.first[0]; v < b.first[0] + b.count[0]; ++v) {
            const MeshData::Vertex& q = batchVertices_[static_cast<size_t>(v)];
            lo = {std::min(lo.x, q.px), std::min(lo.y, q.py), std::min(lo.z, q.pz)};
            hi = {std::max(hi.x, q.px), std::max(hi.y, q.py), std::max(hi.z, q.pz)};
        }
        b.center = (lo + hi) * 0.5f;
        b.radius = (hi - lo).length() * 0.5f;
    }
    if (batchVertices_.empty()) return;
    glf.BindVertexArray(0);
    glf.BindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    const auto bytes = static_cast<GLsizeiptr>(batchVertices_.size() * sizeof(MeshData::Vertex));
    if (batchVertices_.size() > batchVboCapacity_) {
        batchVboCapacity_ = batchVertices_.size();
        glf.BufferData(GL_ARRAY_BUFFER, bytes, batchVertices_.data(), GL_STATIC_DRAW);
    } else {
        glf.BufferSubData(GL_ARRAY_BUFFER, 0, bytes, batchVertices_.data());
    }
}

int Renderer::levelFor(MeshKind kind, Vec3 extent, float pixelsPerUnit) const {
    const std::vector<Level>& levels = levels_[static_cast<int>(kind)];
    // The coarsest that stays close enough; a thin box has one per axis, the thinnest wins.
    int best = 0;
    float bestTriangles = static_cast<float>(levels[0].mesh.vertexCount);
    for (size_t i = 1; i < levels.size(); ++i) {
        const Level& l = levels[i];
        if (l.shape.error(extent) * pixelsPerUnit > kDetailPixels) continue;
        if (static_cast<float>(l.mesh.vertexCount) < bestTriangles) {
            best = static_cast<int>(i);
            bestTriangles = static_cast<float>(l.mesh.vertexCount);
        }
    }
    return best;
}

float Renderer::pixelsPerUnit(Vec3 center, float radius) const {
    if (!detailLevels_) return 1e30f;
    const float distance = (center - viewFrom_).length() - radius;
    return focalPixels_ / std::max(distance, nearZ_);
}

bool Renderer::lostInFog(Vec3 center, float radius) const {
    const float end = Environment::fogEnd;
    return detailLevels_ && end > Environment::fogStart && (center - viewFrom_).length() - radius >= end;
}

void Renderer::drawBatches(const float planes[6][4], uint32_t cullingMask) {
    if (batches_.empty()) return;
    glf.BindVertexArray(batchVao_);
    glf.FrontFace(GL_CW);
    const Mat4 identity;
    const Mat3 same;
    setMat4(lit_.uModel, identity);
    if (lit_.uNormalMat >= 0) glf.UniformMatrix3fv(lit_.uNormalMat, 1, GL_FALSE, same.m);
    for (const Batch& b : batches_) {
        if ((b.layerBit & cullingMask) == 0 || !sphereVisible(planes, b.center, b.radius)) continue;
        const float detail = pixelsPerUnit(b.center, b.radius);
        int level = 0;
        while (level + 1 < kBatchLevels && detail <= kBatchPixelsPerUnit[level + 1]) ++level;
        if (b.twoSided) glf.Disable(GL_CULL_FACE);
        if (lit_.uColor >= 0) glf.Uniform4f(lit_.uColor, b.color.r, b.color.g, b.color.b, b.color.a);
        if (lit_.uUnlit >= 0) glf.Uniform1f(lit_.uUnlit, b.unlit ? 1.0f : 0.0f);
        glf.DrawArrays(GL_TRIANGLES, b.first[level], b.count[level]);
        lastTriangles_ += b.count[level] / 3;
        ++lastDrawCalls_;
        if (b.twoSided) glf.Enable(GL_CULL_FACE);
    }
}

// ---- particles -------------------------------------------------------------------------

void Renderer::simulateParticles(World&) {
    if (simulatedFrame_ == Time::frameCount) return; // several draws of one frame move them once
    simulatedFrame_ = Time::frameCount;
    const float dt = Time::deltaTime;

    for (ParticleSystem* ps : systems_) {
        using Kind = ParticleSystem::Kind;
        const Kind kind = ps->kind;
        const bool burstKind = kind == Kind::Explosion || kind == Kind::Splash;
        const float s = ps->size;
        // The floor keeps a lifetime of 0 or less from producing particles that die at once or a
        // loop that bursts on every step.
        const float life = std::max(0.05f, ps->lifetime);
        // Burst kinds read rate as the number of particles in a burst, kept between 8 and 400.
        const int burstCount = std::clamp(static_cast<int>(ps->rate), 8, 400);
        // Done once per system. The capacity then acts as the limit, since emit() stops when it is
        // reached and the vector is not reallocated. A rate of 100 with a lifetime of 2 asks for
        // 300 + 100 + 16 = 416 particles.
        if (ps->particles.capacity() == 0) {
            const int cap =
                std::clamp(static_cast<int>(ps->rate * life * 1.5f) + burstCount + 16, 32, kMaxPerSystem);
            ps->particles.reserve(static_cast<size_t>(cap));
        }

        // A new play() restarts the emission clock.
        const uint32_t slot = ps->handleSlot();
        if (seenPlays_.size() <= slot) seenPlays_.resize(slot + 1, {0u, -1});
        auto& seen = seenPlays_[slot];
        bool fresh = false;
        // The slot belongs to another system now, so its play count is forgotten; with -1 stored,
        // the new system's first play is noticed.
        if (seen.first != ps->handleGeneration()) seen = {ps->handleGeneration(), -1};
        if (ps->isPlaying() && seen.second != ps->playCount()) {
            seen.second = ps->playCount();
            fresh = true;
            ps->playTime = 0;
            ps->emitDebt = 0;
        }
        // With time standing still nothing moves, but a play() made just now still goes on, so its
        // burst is there when time resumes.
        if (dt <= 0 && !fresh) continue;

        const Transform& t = ps->transform();
        const Vec3 origin = t.position();
        const Quat rot = t.rotation();
        auto emit = [&] {
            if (ps->particles.size() >= ps->particles.capacity()) return;
            ParticleSystem::Particle p{};
            p.age = 0;
            p.size = s;
            switch (kind) {
            case Kind::Smoke:
                p.position = origin + randomInSphere() * (0.3f * s);
                p.velocity = Vec3{0, 0.6f + 0.6f * random01(), 0} + randomInSphere() * 0.5f;
                p.life = life * (0.7f + 0.3f * random01());
                break;
            case Kind::Explosion:
                p.position = origin + randomInSphere() * (0.5f * s);
                p.velocity = randomInSphere().normalized() * ((4.0f + 6.0f * random01()) * s);
                p.life = life * (0.5f + 0.5f * random01());
                break;
            case Kind::Splash: {
                Vec3 side = randomInSphere();
                side.y = 0;
                p.position = origin + side * (0.5f * s);
                p.velocity = Vec3{0, (5.0f + 4.0f * random01()) * s, 0} + side * (3.0f * s);
                p.life = life * (0.6f + 0.4f * random01());
                break;
            }
            case Kind::SpeedLines: {
                const float a = random01() * 2 * kPi;
                const float r = (2.0f + 4.0f * random01()) * s;
                // Starts 10 to 20 sizes ahead on a ring around the axis and flies back past the
                // object; rot turns both position and velocity to the object's heading.
                const Vec3 local{std::cos(a) * r, std::sin(a) * r, (10.0f + 10.0f * random01()) * s};
                p.position = origin + rot * local;
                p.velocity = rot * Vec3{0, 0, -(25.0f + 15.0f * random01()) * s};
                p.life = life * (0.5f + 0.5f * random01());
                break;
            }
            case Kind::Sparkle:
                p.position = origin + randomInSphere() * s;
                p.velocity = randomInSphere() * 0.3f;
                p.life = life * (0.6f + 0.4f * random01());
                break;
            }
            ps->particles.push_back(p);
        };

        if (ps->isPlaying()) {
            // Bursts: one per play (and one per lifetime while looping); streams: `rate` a
            // second, for one lifetime when not looping.
            if (burstKind) {
                if (fresh)
                    for (int i = 0; i < burstCount; ++i) emit();
                ps->playTime += dt;
                if (ps->loop && ps->playTime >= life) {
                    // Subtracting the lifetime instead of resetting to 0 keeps the remainder, so
                    // the rhythm does not drift with the frame rate.
                    ps->playTime -= life;
                    for (int i = 0; i < burstCount; ++i) emit();
                }
            } else {
                ps->playTime += dt;
                if (ps->loop || ps->playTime <= life) {
                    // Collects fractions of particles between frames: at a rate of 30 and 60
                    // frames a second, half a particle is owed each frame and one appears every
                    // second frame.
                    ps->emitDebt += ps->rate * dt;
                    int n = 0;
                    // At most 256 in one step, so a long pause between frames cannot flood the
                    // system; what is still owed waits for the next step.
                    while (ps->emitDebt >= 1 && n++ < 256) {
                        emit();
                        ps->emitDebt -= 1;
                    }
                }
            }
        }

        auto& v = ps->particles;
        for (size_t i = 0; i < v.size();) {
            ParticleSystem::Particle& p = v[i];
            p.age += dt;
            if (p.age >= p.life) {
                // The last particle fills the gap, which avoids shifting the rest but changes
                // their order. i stays where it is, because the particle moved here has not been
                // stepped yet.
                p = v.back();
                v.pop_back();
                continue;
            }
            switch (kind) {
            case Kind::Smoke:
                // Drag as a factor per step. Without the floor at 0, a long step would make the
                // factor negative and send the particle backwards.
                p.velocity *= std::max(0.0f, 1 - 0.8f * dt);
                break;
            case Kind::Explosion:
                p.velocity *= std::max(0.0f, 1 - 2.5f * dt);
                p.velocity.y += 1.5f * dt;
                break;
            case Kind::Splash:
                p.velocity.y -= 9.81f * dt;
                break;
            case Kind::SpeedLines:
            case Kind::Sparkle:
                break;
            }
            // Velocity is updated before position, so the new speed already counts in this step.
            p.position += p.velocity * dt;
            ++i;
        }
    }
}

// ---- drawing ---------------------------------------------------------------------------

void Renderer::draw(World& world, int width, int height) {
    if (!ready_ || width <= 0 || height <= 0) return;
    lastTriangles_ = 0;
    lastDrawCalls_ = 0;
    ++drawCount_;
    gather(world);
    updateBatches();
    simulateParticles(world);

    glf.Disable(GL_SCISSOR_TEST);
    glf.Viewport(0, 0, width, height);
    glf.DepthMask(GL_TRUE);
    glf.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const Color fog = Environment::fog;
    glf.ClearColor(fog.r, fog.g, fog.b, 1);
    glf.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    Camera::allLive(cameras_);
    for (size_t i = 0; i < cameras_.size(); ++i)
        if (!hiddenByLaterCamera(i, width, height)) drawCamera(*cameras_[i], width, height);

    glf.Disable(GL_SCISSOR_TEST);
    glf.Disable(GL_DEPTH_TEST);
    glf.Disable(GL_CULL_FACE);
    glf.DepthMask(GL_TRUE);
    glf.Viewport(0, 0, width, height);
    glf.BindVertexArray(0);
    glf.UseProgram(0);
}

namespace {

struct PixelBox {
    int x = 0, y = 0, w = 0, h = 0;
};

PixelBox pixelBox(const Rect& vr, int width, int height) {
    PixelBox b;
    b.x = static_cast<int>(std::lround(clamp01(vr.x) * static_cast<float>(width)));
    b.y = static_cast<int>(std::lround(clamp01(vr.y) * static_cast<float>(height)));
    b.w = static_cast<int>(std::lround(clamp01(vr.x + vr.w) * static_cast<float>(width))) - b.x;
    b.h = static_cast<int>(std::lround(clamp01(vr.y + vr.h) * static_cast<float>(height))) - b.y;
    return b;
}

} // namespace

// A camera that draws the sky clears its depth and then gives every pixel of its viewport
// either a surface or the sky, so whatever an earlier camera drew inside that viewport is
// gone: the menu's showcase camera covers the stand camera whole while the main panel is up.
bool Renderer::hiddenByLaterCamera(size_t index, int width, int height) const {
    const PixelBox me = pixelBox(cameras_[index]->viewport, width, height);
    if (me.w <= 0 || me.h <= 0) return true;
    for (size_t j = index + 1; j < cameras_.size(); ++j) {
        const Camera& later = *cameras_[j];
        if (!later.clearSky) continue;
        const PixelBox b = pixelBox(later.viewport, width, height);
        if (b.x <= me.x && b.y <= me.y && b.x + b.w >= me.x + me.w && b.y + b.h >= me.y + me.h) return true;
    }
    return false;
}

void Renderer::drawCamera(const Camera& cam, int width, int height) {
    const PixelBox box = pixelBox(cam.viewport, width, height);
    const int x = box.x, y = box.y, w = box.w, h = box.h;
    if (w <= 0 || h <= 0) return;
    glf.Viewport(x, y, w, h);
    glf.Scissor(x, y, w, h);
    glf.Enable(GL_SCISSOR_TEST);
    glf.DepthMask(GL_TRUE);
    glf.Clear(GL_DEPTH_BUFFER_BIT);

    const Transform& t = cam.transform();
    const Vec3 camPos = t.position();
    const Quat camRot = t.rotation();
    const float nearZ = std::max(0.01f, cam.nearClip);
    const float farZ = std::max(nearZ + 0.1f, cam.farClip);
    const Mat4 proj = projection(std::clamp(cam.fieldOfView, 1.0f, 179.0f),
                                 static_cast<float>(w) / static_cast<float>(h), nearZ, farZ);
    const Mat4 viewProj = proj * viewMatrix(camPos, camRot);
    viewFrom_ = camPos;
    focalPixels_ =
        static_cast<float>(h) * 0.5f / std::tan(std::clamp(cam.fieldOfView, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
    nearZ_ = nearZ;
    float planes[6][4];
    frustumPlanes(viewProj, planes);
    glf.Enable(GL_DEPTH_TEST);
    glf.DepthFunc(GL_LEQUAL);
    glf.Enable(GL_CULL_FACE);
    glf.CullFace(GL_BACK);
    glf.Disable(GL_BLEND);
    drawItems(viewProj, camPos, planes, false, cam.cullingMask);
    // The sky last among the solids: it then shades only the pixels nothing covers.
    if (cam.clearSky) {
        // The sun's cap reaches 54 degrees from the sun; the view, the half diagonal of its field.
        const float tanV = std::tan(std::clamp(cam.fieldOfView, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
        const float tanH = tanV * static_cast<float>(w) / static_cast<float>(h);
        const float reach = 54 * kDeg2Rad + std::atan(std::sqrt(tanV * tanV + tanH * tanH));
        const Vec3 sun = -Environment::sunDirection.normalized();
        drawSky(viewProj, sun, reach >= kPi || dot(camRot * Vec3::forward(), sun) > std::cos(reach));
    }
    drawShadows(viewProj, cam.cullingMask);
    drawItems(viewProj, camPos, planes, true, cam.cullingMask);
    drawParticles(viewProj, camPos, camRot * Vec3::right(), camRot * Vec3::up(), camRot * Vec3::forward());
}

// The dome and the cap have a depth of exactly 1, the value the buffer was cleared to. The
// comparison must therefore be less-or-equal; a strict one would reject the sky everywhere.
void Renderer::drawSky(const Mat4& viewProj, Vec3 sunDir, bool sunInView) {
    glf.Enable(GL_DEPTH_TEST);
    glf.DepthFunc(GL_LEQUAL);
    // The dome is seen from within and its triangles are not wound for that, so culling is off
    // until the end of this function.
    glf.Disable(GL_CULL_FACE);
    glf.Disable(GL_BLEND);
    glf.DepthMask(GL_FALSE);
    glf.UseProgram(sky_.id);
    setMat4(sky_.uViewProj, viewProj);
    setColor3(sky_.uSkyTop, Environment::skyTop);
    setColor3(sky_.uSkyHorizon, Environment::skyHorizon);
    setColor3(sky_.uFogColor, Environment::fog);
    setColor3(sky_.uGround, Environment::ground);
    glf.BindVertexArray(skyVao_);
    glf.DrawArrays(GL_TRIANGLES, 0, skyVertexCount_);
    ++lastDrawCalls_;
    if (sunInView) {
        // The glow adds onto the dome's pixels, and only those: it sits on the far plane too.
        glf.UseProgram(sun_.id);
        setMat4(sun_.uViewProj, viewProj);
        setVec3(sun_.uSunDir, sunDir);
        glf.Enable(GL_BLEND);
        // Colours add up, while the target's own alpha is kept as it is.
        glf.BlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
        glf.BindVertexArray(sunVao_);
        glf.DrawArrays(GL_TRIANGLES, 0, sunVertexCount_);
        ++lastDrawCalls_;
        glf.Disable(GL_BLEND);
    }
    glf.DepthMask(GL_TRUE);
    glf.Enable(GL_CULL_FACE);
}

// Sets light, fog and camera for the lit and the water program. The given program must be the one
// in use, as uniform calls go to that one; those it lacks are skipped. The sun direction is the
// way the light travels, so it is negated to point towards the sun, as the shaders expect.
void Renderer::setSceneUniforms(const Program& p, Vec3 camPos) {
    setVec3(p.uSunDir, -Environment::sunDirection.normalized());
    setColor3(p.uSunColor, Environment::sunColor);
    // Hemisphere ambient from the sky and the ground colours: shaded faces stay colourful,
    // as a bright low-poly look wants; a night scene turns it down.
    const Color top = Environment::skyTop, hor = Environment::skyHorizon, gr = Environment::ground;
    const float a = Environment::ambient;
    if (p.uSkyAmb >= 0)
        glf.Uniform3f(p.uSkyAmb, a * (0.42f + 0.22f * (top.r + hor.r) * 0.5f),
                      a * (0.42f + 0.22f * (top.g + hor.g) * 0.5f),
                      a * (0.42f + 0.22f * (top.b + hor.b) * 0.5f));
    if (p.uGroundAmb >= 0)
        glf.Uniform3f(p.uGroundAmb, a * (0.26f + gr.r * 0.3f), a * (0.26f + gr.g * 0.3f),
                      a * (0.26f + gr.b * 0.3f));
    setColor3(p.uFogColor, Environment::fog);
    if (p.uFog >= 0) glf.Uniform2f(p.uFog, Environment::fogStart, Environment::fogEnd);
    setVec3(p.uCamPos, camPos);
    setColor3(p.uSkyHorizon, Environment::skyHorizon);
    // Wrapped once an hour, before narrowing to float: a large float has too few digits left for a
    // fraction of a second, and the swell would begin to jerk.
    if (p.uTime >= 0) glf.Uniform1f(p.uTime, static_cast<float>(std::fmod(Time::unscaledTime, 3600.0)));
}

void Renderer::drawItems(const Mat4& viewProj, Vec3 camPos, const float planes[6][4], bool transparentPass,
                         uint32_t cullingMask) {
    if (!drawMeshes_) return;
    glf.UseProgram(lit_.id);
    setMat4(lit_.uViewProj, viewProj);
    setSceneUniforms(lit_, camPos);
    if (transparentPass) {
        glf.Enable(GL_BLEND);
        glf.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glf.DepthMask(GL_FALSE);
    }
    if (!transparentPass) drawBatches(planes, cullingMask);
    const Mesh* boundMesh = nullptr;
    bool frontCw = true;
    bool water = false;
    glf.FrontFace(GL_CW);
    // Neighbouring items often share a colour, a look or a turn: a uniform is set only when
    // its value changes (the values stay with the program between draws).
    bool haveLast = false;
    Color lastColor{};
    bool lastUnlit = false;
    float lastNormal[9] = {};
    for (const Item& it : items_) {
        if (it.transparent != transparentPass || it.batched || (it.layerBit & cullingMask) == 0) continue;
        if (!sphereVisible(planes, it.center, it.radius)) continue;
        const MeshRenderer& mr = *it.renderer;
        if (mr.surface == Surface::Water) { // drawn after, with its own program
            water = true;
            continue;
        }
        if (mr.custom && mr.custom->groundCover && lostInFog(it.center, it.radius)) continue;
        // A built-in shape small on screen is drawn coarser.
        const Mesh* mesh = it.mesh;
        if (!mr.custom) {
            const std::vector<Level>& levels = levels_[static_cast<int>(mr.mesh)];
            if (levels.size() > 1)
                mesh = &levels[static_cast<size_t>(
                                   levelFor(mr.mesh, it.extent, pixelsPerUnit(it.center, it.radius)))]
                            .mesh;
        }
        if (mesh != boundMesh) {
            glf.BindVertexArray(mesh->vao);
            boundMesh = mesh;
        }
        // Planes are seen from both sides (a sign, a sheet of water from below).
        const bool twoSided = !mr.custom && mr.mesh == MeshKind::Plane;
        if (twoSided) glf.Disable(GL_CULL_FACE);
        if (it.mirrored == frontCw) {
            frontCw = !frontCw;
            glf.FrontFace(frontCw ? GL_CW : GL_CCW);
        }
        setMat4(lit_.uModel, it.model);
        static_assert(sizeof it.normal.m == sizeof lastNormal);
        if (lit_.uNormalMat >= 0 &&
            (!haveLast || std::memcmp(lastNormal, it.normal.m, sizeof lastNormal) != 0)) {
            glf.UniformMatrix3fv(lit_.uNormalMat, 1, GL_FALSE, it.normal.m);
            std::memcpy(lastNormal, it.normal.m, sizeof lastNormal);
        }
        if (lit_.uColor >= 0 && (!haveLast || std::memcmp(&lastColor, &mr.color, sizeof lastColor) != 0)) {
            glf.Uniform4f(lit_.uColor, mr.color.r, mr.color.g, mr.color.b, mr.color.a);
            lastColor = mr.color;
        }
        if (lit_.uUnlit >= 0 && (!haveLast || lastUnlit != mr.unlit)) {
            glf.Uniform1f(lit_.uUnlit, mr.unlit ? 1.0f : 0.0f);
            lastUnlit = mr.unlit;
        }
        haveLast = true;
        lastTriangles_ += drawMesh(it, *mesh, planes);
        if (twoSided) glf.Enable(GL_CULL_FACE);
    }
    glf.FrontFace(GL_CW);
    if (water) drawWater(viewProj, camPos, planes, transparentPass, cullingMask);
    if (transparentPass) {
        glf.Disable(GL_BLEND);
        glf.DepthMask(GL_TRUE);
    }
}

void Renderer::drawWater(const Mat4& viewProj, Vec3 camPos, const float planes[6][4], bool transparentPass,
                         uint32_t cullingMask) {
    glf.UseProgram(water_.id);
    setMat4(water_.uViewProj, viewProj);
    setSceneUniforms(water_, camPos);
    for (const Item& it : items_) {
        const MeshRenderer& mr = *it.renderer;
        if (mr.surface != Surface::Water || it.transparent != transparentPass ||
            (it.layerBit & cullingMask) == 0 || !sphereVisible(planes, it.center, it.radius))
            continue;
        glf.BindVertexArray(it.mesh->vao);
        glf.FrontFace(it.mirrored ? GL_CCW : GL_CW);
        setMat4(water_.uModel, it.model);
        if (water_.uColor >= 0) glf.Uniform4f(water_.uColor, mr.color.r, mr.color.g, mr.color.b, mr.color.a);
        lastTriangles_ += drawMesh(it, *it.mesh, planes);
    }
    glf.FrontFace(GL_CW);
}

int Renderer::drawMesh(const Item& it, const Mesh& m, const float planes[6][4]) {
    if (m.runs.empty()) {
        glf.DrawArrays(GL_TRIANGLES, 0, m.vertexCount);
        ++lastDrawCalls_;
        return m.vertexCount / 3;
    }
    const float scale = m.radius > 0 ? it.radius / m.radius : 1.0f;
    int drawn = 0, first = 0, count = 0;
    const auto flush = [&] {
        if (count == 0) return;
        glf.DrawArrays(GL_TRIANGLES, first, count);
        ++lastDrawCalls_;
        drawn += count;
        count = 0;
    };
    const bool groundCover = it.renderer->custom && it.renderer->custom->groundCover;
    // Neighbouring stretches in view go in one draw.
    for (const Run& r : m.runs) {
        const Vec3 c = it.model.transformPoint(r.center);
        if (!sphereVisible(planes, c, r.radius * scale) || (groundCover && lostInFog(c, r.radius * scale))) {
            flush();
            continue;
        }
        // Of a mesh with near and far triangles, the ones for how large it is here.
        const bool far = m.farBelow > 0 && pixelsPerUnit(c, r.radius * scale) < m.farBelow;
        const int runFirst = far ? r.farFirst : r.first, runCount = far ? r.farCount : r.count;
        if (count > 0 && first + count != runFirst) flush();
        if (count == 0) first = runFirst;
        count += runCount;
    }
    flush();
    return drawn / 3;
}

// Lays the dark blobs made by gather() over the finished solids. There is no test against the
// view; the layer mask is the sole filter.
void Renderer::drawShadows(const Mat4& viewProj, uint32_t cullingMask) {
    if (shadows_.empty()) return;
    glf.UseProgram(shadow_.id);
    setMat4(shadow_.uViewProj, viewProj);
    glf.Enable(GL_BLEND);
    // Darkens the colour by the blob's alpha and leaves the target's alpha alone.
    glf.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glf.DepthMask(GL_FALSE);
    glf.Disable(GL_CULL_FACE);
    glf.Enable(GL_POLYGON_OFFSET_FILL);
    // Pulls the blobs a little towards the viewer in depth. Together with the small lift given in
    // gather() this keeps them from flickering against the ground they lie on.
    glf.PolygonOffset(-2, -2);
    glf.BindVertexArray(quad_.vao);
    for (const Shadow& s : shadows_) {
        if ((s.layerBit & cullingMask) == 0) continue;
        setMat4(shadow_.uModel, s.model);
        if (shadow_.uColor >= 0) glf.Uniform4f(shadow_.uColor, 0, 0, 0, s.strength);
        glf.DrawArrays(GL_TRIANGLES, 0, quad_.vertexCount);
        ++lastDrawCalls_;
    }
    glf.Disable(GL_POLYGON_OFFSET_FILL);
    glf.Enable(GL_CULL_FACE);
    glf.DepthMask(GL_TRUE);
    glf.Disable(GL_BLEND);
}

// Turns the living particles of the gathered systems into quads facing the camera and sends them
// in a single draw. The vertices are made anew for each camera, because the corners depend on its
// right, up and forward axes. The quads are not sorted by depth.
void Renderer::drawParticles(const Mat4& viewProj, Vec3 camPos, Vec3 camRight, Vec3 camUp, Vec3 camForward) {
    using Kind = ParticleSystem::Kind;
    particleVertices_.clear();
    const size_t maxVerts = static_cast<size_t>(kMaxParticles) * 6;
    for (const ParticleSystem* ps : systems_) {
        const Color base = ps->color;
        for (const ParticleSystem::Particle& p : ps->particles) {
            if (particleVertices_.size() + 6 > maxVerts) break;
            // Leaves out particles whose centre is level with the camera or behind it, before any
            // corners are made.
            if (dot(p.position - camPos, camForward) <= 0) continue;
            // Age as a share of the lifetime, from 0 at birth to 1 at the end; the looks below are
            // functions of it.
            const float t = clamp01(p.age / std::max(p.life, 1e-3f));
            float size = p.size;
            Color c = base;
            float shape = 0;
            switch (ps->kind) {
            case Kind::Smoke:
                size *= 0.6f + 2.2f * t;
                // The last factor is a quick fade-in: it starts at 0.1 and reaches 1 at t =
                // 0.1125, so puffs do not pop into view.
                c.a = base.a * 0.55f * (1 - t) * std::min(1.0f, t * 8 + 0.1f);
                break;
            case Kind::Explosion:
                size *= 1.0f + 2.5f * t;
                // The colour runs from a hot yellow to the system's own colour in the first 0.3 of
                // the life, then on to a dark smoke tone.
                c = t < 0.3f ? lerpColor(Color{1, 0.9f, 0.5f, 1}, base, t / 0.3f)
                             : lerpColor(base, Color{0.18f, 0.16f, 0.15f, 0.8f}, (t - 0.3f) / 0.7f);
                c.a *= 1 - t;
                // Additive while it is hot, normal blending from 0.35 on, because dark smoke could
                // not be shown by adding light.
                shape = t < 0.35f ? 2.0f : 0.0f;
                break;
            case Kind::Splash:
                size *= 0.4f + 0.6f * t;
                c.a = base.a * 0.9f * (1 - t);
                break;
            case Kind::SpeedLines:
                // Half a sine wave: invisible at both ends of the life and strongest in the
                // middle.
                c.a = base.a * 0.5f * std::sin(kPi * t);
                shape = 1;
                break;
            case Kind::Sparkle:
                size *= 0.3f * (0.6f + 0.4f * std::sin(p.age * 20.0f));
                c.a = base.a * (1 - t);
                shape = 2;
                break;
            }
            Vec3 ax = camRight * (size * 0.5f), ay = camUp * (size * 0.5f);
            if (shape == 1) {
                // A streak along its motion, seen face-on.
                Vec3 along = p.velocity - camForward * dot(p.velocity, camForward);
                // A streak flying straight along the view direction has no length on screen, so
                // the camera's up axis gives it a direction.
                if (along.sqrLength() < 1e-8f) along = camUp;
                along = along.normalized();
                const Vec3 across = cross(camForward, along).normalized();
                // Half extents, so for a size of 1 the streak is 0.08 wide and 3 long. It uses the
                // particle's own size.
                ax = across * (0.04f * p.size);
                ay = along * (1.5f * p.size);
            }
            const Vec3 q[4] = {p.position - ax - ay, p.position + ax - ay, p.position + ax + ay,
                               p.position - ax + ay};
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            // Two triangles sharing the diagonal from corner 0 to corner 2. Colour and shape are
            // repeated at each corner, so kinds with different looks fit into one draw.
            for (int k : {0, 1, 2, 0, 2, 3})
                particleVertices_.push_back(
                    {q[k].x, q[k].y, q[k].z, uv[k][0], uv[k][1], c.r, c.g, c.b, c.a, shape});
        }
    }
    if (particleVertices_.empty()) return;
    glf.UseProgram(particle_.id);
    setMat4(particle_.uViewProj, viewProj);
    glf.BindVertexArray(particleVao_);
    glf.BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // A fresh store of just this frame's size: the last frame's may still be read by the
    // rasteriser, and a full-size one would be 2 MB to set aside every frame.
    glf.BufferData(GL_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(particleVertices_.size() * sizeof(ParticleVertex)),
                   particleVertices_.data(), GL_STREAM_DRAW);
    glf.Enable(GL_BLEND);
    // Goes with the premultiplied colours of the fragment shader: an output alpha of 0 leaves the
    // background in full and adds the particle, while a larger alpha covers it by that share.
    glf.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glf.DepthMask(GL_FALSE);
    glf.Disable(GL_CULL_FACE);
    glf.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVertices_.size()));
    ++lastDrawCalls_;
    lastTriangles_ += static_cast<int>(particleVertices_.size() / 3);
    // Returns to the state that the solid pass of the next camera starts from.
    glf.DepthMask(GL_TRUE);
    glf.Disable(GL_BLEND);
    glf.Enable(GL_CULL_FACE);
}

} // namespace engine::gl
