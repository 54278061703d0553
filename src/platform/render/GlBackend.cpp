// GlBackend: the OpenGL ES 3.0 adapter: shaders, buffers, textures, frame buffers and instanced draws.
#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderBackend.h"

namespace engine {

namespace {

// Bumped when a context goes away, so resources made in it are not freed in another.
uint64_t g_generation = 1;
// True between a backend's construction and destruction. GPU objects check it before calling GL,
// because they hang on meshes and textures that may outlive the context.
bool g_contextAlive = false;

// The GPU side of one mesh. It remembers the generation it was made in, and its destructor frees
// the names only while that same context lives. In another context the same numbers could belong
// to other objects.
struct GlMesh : GpuObject {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    uint64_t generation = g_generation;
    ~GlMesh() override {
        if (!g_contextAlive || generation != g_generation) return;
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
    }
};

// The GPU side of a texture. The frame buffer and depth buffer stay 0 for plain images and are
// made only for render textures, so a nonzero fbo also means the texture can be drawn into and
// read back.
struct GlTexture : GpuObject {
    GLuint texture = 0, fbo = 0, depth = 0;
    int width = 0, height = 0;
    uint64_t generation = g_generation;
    ~GlTexture() override {
        if (!g_contextAlive || generation != g_generation) return;
        glDeleteTextures(1, &texture);
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (depth) glDeleteRenderbuffers(1, &depth);
    }
};

// Each draw picks a variant of its program by #defines (TEXTURED, LIT, TWO_SIDED, FOG_MODE): the
// software driver runs both sides of a branch, so choices made once per draw are made at compile time.
const char* kMeshVs = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_row0;
layout(location = 4) in vec4 i_row1;
layout(location = 5) in vec4 i_row2;
layout(location = 6) in vec4 i_color;
layout(location = 7) in vec4 i_emission;
layout(location = 8) in vec4 i_uv;
uniform mat4 u_viewProj;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
#if TEXTURED
// The texture is sampled per pixel; colour times light, the glow and the fog come per corner.
out vec2 v_uv;
out vec4 v_front; // colour times the light on the front face, alpha
#if TWO_SIDED
out vec3 v_back;
#endif
out vec3 v_emission;
#else
// Without a texture the colour is one per piece, so the whole shade (light, glow, fog) is
// worked out per corner and the pixels only pass it on.
out vec4 v_front;
#if TWO_SIDED
out vec3 v_back;
#endif
#endif
FOG_FUNCTION
// Sun and sky light are worked out per corner: the pieces are flat-faced and low in polygons, so
// this looks the same as per pixel and spares the software driver most of its shading.
vec3 Light(vec3 n) {
    float ndl = max(dot(n, -u_lightDir), 0.0);
    vec3 ambient = mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5);
    return ambient + u_lightColor * ndl;
}
void main() {
    vec4 p = vec4(a_position, 1.0);
    vec3 world = vec3(dot(i_row0, p), dot(i_row1, p), dot(i_row2, p));
#if LIT
    vec3 c0 = vec3(i_row0.x, i_row1.x, i_row2.x);
    vec3 c1 = vec3(i_row0.y, i_row1.y, i_row2.y);
    vec3 c2 = vec3(i_row0.z, i_row1.z, i_row2.z);
    // The cofactor matrix turns normals like the inverse transpose, without an inverse.
    vec3 n = a_normal.x * cross(c1, c2) + a_normal.y * cross(c2, c0) + a_normal.z * cross(c0, c1);
    n = normalize(dot(c0, cross(c1, c2)) < 0.0 ? -n : n);
    vec3 front = i_color.rgb * Light(n);
#if TWO_SIDED
    vec3 back = i_color.rgb * Light(-n);
#endif
#else
    vec3 front = i_color.rgb;
#if TWO_SIDED
    vec3 back = front;
#endif
#endif
    float fog = FogFactor(world);
#if TEXTURED
    v_fog = fog;
    v_uv = a_uv * i_uv.xy + i_uv.zw;
    v_front = vec4(front, i_color.a);
#if TWO_SIDED
    v_back = back;
#endif
    v_emission = i_emission.rgb;
#else
    v_front = vec4(ApplyFog(front + i_emission.rgb, fog), i_color.a);
#if TWO_SIDED
    v_back = ApplyFog(back + i_emission.rgb, fog);
#endif
#endif
    gl_Position = u_viewProj * vec4(world, 1.0);
}
)";

// Fog is worked out per vertex (as mobile shaders do) and blended per pixel.
const char* kFogVs = R"(
uniform vec3 u_cameraPos;
uniform vec3 u_fogParams;
uniform vec3 u_fogColor;
uniform float u_fogToBlack;
out float v_fog;
float FogFactor(vec3 world) {
#if FOG_MODE == 0
    return 1.0;
#else
    float d = distance(world, u_cameraPos);
#if FOG_MODE == 1
    return clamp((u_fogParams.y - d) / (u_fogParams.y - u_fogParams.x), 0.0, 1.0);
#elif FOG_MODE == 2
    return exp(-u_fogParams.z * d);
#else
    float k = u_fogParams.z * d;
    return exp(-k * k);
#endif
#endif
}
#if FOG_MODE == 0
vec3 ApplyFog(vec3 c, float f) { return c; }
#else
vec3 ApplyFog(vec3 c, float f) { return mix(mix(u_fogColor, vec3(0.0), u_fogToBlack), c, f); }
#endif
)";

// The fragment half of the fog. A factor of 1 keeps the colour and 0 replaces it with fog.
// Additive draws fade to black instead, because adding the fog colour would brighten what is
// behind them.
const char* kFogFs = R"(
uniform vec3 u_fogColor;
uniform float u_fogToBlack;
in float v_fog;
#if FOG_MODE == 0
vec3 ApplyFog(vec3 c) { return c; }
#else
vec3 ApplyFog(vec3 c) { return mix(mix(u_fogColor, vec3(0.0), u_fogToBlack), c, v_fog); }
#endif
)";

// Head and body are separate so that Use can put the fog functions between them. The inputs here
// must match the outputs of the vertex shader under the same defines, or linking fails.
const char* kMeshFsHead = R"(
precision highp float;
in vec4 v_front;
#if TWO_SIDED
in vec3 v_back;
#endif
#if TEXTURED
in vec2 v_uv;
in vec3 v_emission;
uniform sampler2D u_texture;
#endif
out vec4 o_color;
)";

// ApplyFog is called only in the textured branch. Untextured variants arrive with fog already
// mixed in per corner and are built without the fog functions.
const char* kMeshFsBody = R"(
void main() {
#if TWO_SIDED
    vec3 shade = gl_FrontFacing ? v_front.rgb : v_back;
#else
    vec3 shade = v_front.rgb;
#endif
#if TEXTURED
    vec4 t = texture(u_texture, v_uv);
    o_color = vec4(ApplyFog(t.rgb * shade + v_emission), t.a * v_front.a);
#else
    o_color = vec4(shade, v_front.a);
#endif
}
)";

// Quad corners are already in world space, or in screen units for the interface, so only the
// view-projection matrix is applied.
const char* kQuadVs = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
FOG_FUNCTION
void main() {
    v_fog = FogFactor(a_position);
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

const char* kQuadFsHead = R"(
precision highp float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
)";

// The vertex colour tints the texture. Fog changes the colour only, so the alpha used for blending
// stays as sampled and tinted.
const char* kQuadFsBody = R"(
void main() {
    vec4 c = texture(u_texture, v_uv) * v_color;
    o_color = vec4(ApplyFog(c.rgb), c.a);
}
)";

// Builds one triangle from the vertex number alone: ids 0, 1 and 2 give (-1, -1), (3, -1) and (-1,
// 3), which covers the whole view. The depth is exactly 1, so the sky passes only where nothing
// nearer was drawn.
const char* kSkyVs = R"(
uniform mat4 u_invViewProj;
out vec3 v_dir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 w = u_invViewProj * vec4(p, 1.0, 1.0);
    v_dir = w.xyz / w.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The square root makes the gradient change quickly near the horizon: a direction with y = 0.25 is
// already half way to the top colour. u_sunDir is the way the light travels, so it is negated to
// find the sun. The disc edge lies between cosines 0.9992 and 0.9996, about 2.3 and 1.6 degrees
// from the centre.
const char* kSkyFs = R"(
precision highp float;
in vec3 v_dir;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_bottom;
uniform float u_exposure;
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;
out vec4 o_color;
void main() {
    vec3 d = normalize(v_dir);
    float up = sqrt(clamp(d.y, 0.0, 1.0)), down = sqrt(clamp(-d.y, 0.0, 1.0));
    vec3 c = d.y >= 0.0 ? mix(u_horizon, u_top, up) : mix(u_horizon, u_bottom, down);
    // A soft glow around the sun and a small bright disc.
    float s = max(dot(d, -u_sunDir), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    c += u_sunColor * (s16 * 0.2 + smoothstep(0.9992, 0.9996, s) * 1.2);
    o_color = vec4(c * u_exposure, 1.0);
}
)";

// Returns the shader even when compiling failed. The driver's message is logged here, and the link
// that follows then fails and is logged by Build.
GLuint Compile(GLenum type, const std::string& src) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error("render", std::string("shader compile failed: ") + log);
    }
    return s;
}

bool Linked(GLuint id) {
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    return ok != 0;
}

// Linked programs kept on disk between runs where the driver hands them out, so a later start
// skips the compiler. Each file names the driver it came from; one from another driver, or one
// the driver refuses, is compiled again from source and written anew.
class ProgramBinaryCache {
public:
    // The folder name is stored only once the driver offers a binary format and the folder exists.
    // Until then enabled() is false, and Load and Store do nothing.
    void Open(const std::string& dir, std::string driver) {
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        if (formats <= 0 || dir.empty()) return;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) return;
        dir_ = dir;
        driver_ = std::move(driver);
    }
    bool enabled() const { return !dir_.empty(); }

    // True when id now holds the cached program, linked.
    bool Load(GLuint id, const std::string& vs, const std::string& fs) const {
        if (!enabled()) return false;
        std::ifstream in(Path(vs, fs), std::ios::binary);
        if (!in) return false;
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string head = Header();
        // A file is the header, the format number and then the binary, so it must be longer than
        // the first two parts. The header comparison turns away files from another driver or
        // another layout.
        if (data.size() <= head.size() + sizeof(GLenum) || data.compare(0, head.size(), head) != 0) return false;
        GLenum format = 0;
        std::memcpy(&format, data.data() + head.size(), sizeof format);
        const size_t at = head.size() + sizeof format;
        // The driver may still refuse the binary. That shows as a failed link status, which sends
        // Build back to the sources.
        glProgramBinary(id, format, data.data() + at, static_cast<GLsizei>(data.size() - at));
        return Linked(id);
    }

    // The hint takes effect at the next link, so this has to run before glLinkProgram.
    void BeforeLink(GLuint id) const {
        if (enabled()) glProgramParameteri(id, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    }

    void Store(GLuint id, const std::string& vs, const std::string& fs) const {
        if (!enabled()) return;
        GLint length = 0;
        glGetProgramiv(id, GL_PROGRAM_BINARY_LENGTH, &length);
        if (length <= 0) return;
        std::vector<char> binary(static_cast<size_t>(length));
        GLenum format = 0;
        glGetProgramBinary(id, length, &length, &format, binary.data());
        // The second call overwrote length with the bytes it really wrote, so it is tested again
        // before being used as the size to save.
        if (length <= 0) return;
        // Written aside and renamed, so a reader never sees half a file.
        const std::string path = Path(vs, fs), part = path + ".part";
        {
            // The inner block closes the stream before the rename, so the buffered bytes are
            // flushed before the file gets its final name.
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            const std::string head = Header();
            out.write(head.data(), static_cast<std::streamsize>(head.size()));
            out.write(reinterpret_cast<const char*>(&format), sizeof format);
            out.write(binary.data(), length);
            if (!out) return;
        }
        std::error_code ec;
        // A failed rename is ignored: the program already works, and a later run compiles it
        // again.
        std::filesystem::rename(part, path, ec);
    }

private:
    std::string Header() const { return "spokes program 1\n" + driver_ + "\n"; }
    std::string Path(const std::string& vs, const std::string& fs) const {
        // The sources include the #define lines, so every variant gets its own file name, and
        // changed shader text looks for a new one.
        uint64_t h = 1469598103934665603ull; // FNV-1a over the driver and both sources
        for (const std::string* part : {&driver_, &vs, &fs})
            for (unsigned char c : *part)
                h = (h ^ c) * 1099511628211ull;
        char name[32];
        std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(h));
        return dir_ + "/" + name;
    }
    std::string dir_, driver_;
};

// One linked program with its uniform locations. A location of -1 means this variant does not use
// the uniform. GL keeps uniform values per program, so viewSerial records which view they were
// last set for. It starts at 0 and the backend's counter at 1, so a new program is always filled
// in on first use.
struct Program {
    GLuint id = 0;
    uint64_t viewSerial = 0; // view uniforms uploaded for this view
    GLint viewProj = -1, cameraPos = -1, fogParams = -1, fogColor = -1, fogToBlack = -1;
    GLint texture = -1, lightDir = -1, lightColor = -1, ambientSky = -1, ambientGround = -1;
    GLint invViewProj = -1, top = -1, horizon = -1, bottom = -1, exposure = -1, sunDir = -1, sunColor = -1;

    // Tries the cached binary first and otherwise compiles, links and stores. A program that fails
    // to link keeps its nonzero id, so Use does not build it again on every draw.
    void Build(const std::string& vs, const std::string& fs, const ProgramBinaryCache& cache) {
        id = glCreateProgram();
        if (!cache.Load(id, vs, fs)) {
            glDeleteProgram(id); // a refused binary leaves nothing to build on
            id = glCreateProgram();
            GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
            glAttachShader(id, v);
            glAttachShader(id, f);
            cache.BeforeLink(id);
            glLinkProgram(id);
            // Deleting an attached shader only marks it, and it goes when the program does, so
            // this is fine right after the link.
            glDeleteShader(v);
            glDeleteShader(f);
            if (!Linked(id)) {
                char log[2048] = {};
                glGetProgramInfoLog(id, sizeof log, nullptr, log);
                Log::Error("render", std::string("shader link failed: ") + log);
            } else {
                cache.Store(id, vs, fs);
            }
        }
        // Locations are asked for after either route, since a linked program, loaded or compiled,
        // assigns its own.
        auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
        viewProj = u("u_viewProj"), cameraPos = u("u_cameraPos"), fogParams = u("u_fogParams");
        fogColor = u("u_fogColor"), fogToBlack = u("u_fogToBlack"), texture = u("u_texture");
        lightDir = u("u_lightDir"), lightColor = u("u_lightColor"), ambientSky = u("u_ambientSky");
        ambientGround = u("u_ambientGround"), invViewProj = u("u_invViewProj"), top = u("u_top");
        horizon = u("u_horizon"), bottom = u("u_bottom"), exposure = u("u_exposure"), sunDir = u("u_sunDir");
        sunColor = u("u_sunColor");
    }
};

// The programs a draw can ask for, each built the first time it is asked for and kept.
enum ProgramKey : int {
    // Mesh keys add these bits to the fog mode: textured, lit and fog mode 2 give 1 + 2 + (2 << 3)
    // = 19. The highest mesh key is 7 + 24 = 31, so quads can begin at 32.
    kMeshTextured = 1,
    kMeshLit = 2,
    kMeshTwoSided = 4,
    kFogShift = 3,  // mesh keys carry the fog mode (0 off, 1..3) in bits 3-4
    kQuadBase = 32, // + fog mode
    kSkyKey = 36,
    // The size of the program table. It must stay one above the highest key, because Use indexes
    // the table with the key directly.
    kProgramCount = 37
};

// Uniforms the variant does not have are skipped, so callers can set the full list for any
// program.
void Uniform3(GLint loc, Color c) {
    if (loc >= 0) glUniform3f(loc, c.r, c.g, c.b);
}
void Uniform3(GLint loc, Vector3 v) {
    if (loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
}

// Limits one draw to 65536 vertices and sets the length of the shared index buffer. DrawQuadBuffer
// splits longer batches by the same number.
constexpr size_t kMaxQuadsPerDraw = 16384;

class GlBackend final : public RenderBackend {
public:
    // Needs a current GL context, as everything here calls GL. It sets the state that later draws
    // take for granted: winding, culled side and depth comparison.
    explicit GlBackend(const std::string& programCacheDir) {
        g_contextAlive = true;
        auto str = [](GLenum name) {
            const auto* p = reinterpret_cast<const char*>(glGetString(name));
            // glGetString can return null, and a std::string must not be built from a null
            // pointer.
            return std::string(p ? p : "");
        };
        const std::string driver = str(GL_VENDOR) + ", " + str(GL_RENDERER) + ", " + str(GL_VERSION);
        binaries_.Open(programCacheDir, driver);
        glGenBuffers(1, &instanceVbo_);
        glGenVertexArrays(1, &emptyVao_);
        // Quad batches: one dynamic vertex buffer and a fixed index pattern.
        glGenVertexArrays(1, &quadVao_);
        glGenBuffers(1, &quadVbo_);
        glGenBuffers(1, &quadIbo_);
        // A vertex array records the attribute layout, the buffer behind each attribute and the
        // index buffer. All are set while quadVao_ is bound, so drawing quads later needs only
        // this one bind and fresh vertex data.
        glBindVertexArray(quadVao_);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<void*>(offsetof(QuadVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
        glEnableVertexAttribArray(2);
        // The four colour bytes are normalised, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex),
                              reinterpret_cast<void*>(offsetof(QuadVertex, color)));
        std::vector<uint32_t> idx(kMaxQuadsPerDraw * 6);
        for (uint32_t q = 0; q < kMaxQuadsPerDraw; ++q) {
            uint32_t b = q * 4;
            uint32_t* d = &idx[q * 6];
            // Each quad is two triangles that share the diagonal between corners 0 and 2. Quad 1
            // gets 4, 5, 6 and 4, 6, 7.
            d[0] = b, d[1] = b + 1, d[2] = b + 2, d[3] = b, d[4] = b + 2, d[5] = b + 3;
        }
        // The index buffer must be bound while quadVao_ still is, because that binding is stored
        // in the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
        glBindVertexArray(0);
        // Sampled by quads that have no texture, so one shader serves both cases: white times the
        // vertex colour is the vertex colour.
        white_ = std::make_shared<Texture2D>(4, 4, Color::White());
        // Clockwise triangles count as front faces. Culling and the shader's choice between front
        // and back light both depend on this.
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        // Equal depth has to pass: the sky is drawn at depth 1, the same value as a cleared depth
        // buffer, and a strict comparison would reject it.
        glDepthFunc(GL_LEQUAL);
        Log::Info("render", "GL: " + str(GL_RENDERER) + ", " + str(GL_VERSION) +
                                (binaries_.enabled() ? "; program binaries cached" : ""));
    }

    ~GlBackend() override {
        // Released before the alive flag drops, since its GPU texture would otherwise skip its own
        // deletion.
        white_.reset();
        for (Program& p : programs_)
            if (p.id) glDeleteProgram(p.id);
        glDeleteBuffers(1, &instanceVbo_);
        glDeleteBuffers(1, &quadVbo_);
        glDeleteBuffers(1, &quadIbo_);
        glDeleteVertexArrays(1, &quadVao_);
        glDeleteVertexArrays(1, &emptyVao_);
        if (lastFrame_) glDeleteSync(lastFrame_);
        DeleteScene();
        // Meshes and textures that still hold GPU objects see a different generation from now on,
        // so they neither free old names nor reuse them, and Upload makes new objects.
        ++g_generation;
        g_contextAlive = false;
    }

    void BeginFrame(int width, int height, bool clear) override {
        // At least 1 by 1, which avoids empty buffers and also lets ReadFrame take a width of 0 to
        // mean that no frame has begun yet.
        frameW_ = std::max(width, 1);
        frameH_ = std::max(height, 1);
        // The 3D view at a fraction of the pixels, stretched over the frame before the interface.
        const float scale = QualitySettings::renderScale();
        // At scale 0.5 a 1080 x 1920 frame gets a 540 x 960 scene buffer. Rounding could reach 0
        // on tiny frames, hence the lower bound of 1.
        const int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(frameW_) * scale)));
        const int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(frameH_) * scale)));
        // At full scale or above the extra buffer would gain nothing, so cameras draw straight
        // into the frame.
        if (sw >= frameW_ && sh >= frameH_) {
            // The scene buffer is kept from frame to frame and made again only when its size
            // changes.
            DeleteScene();
        } else if (sw != sceneW_ || sh != sceneH_) {
            DeleteScene();
            sceneW_ = sw;
            sceneH_ = sh;
            glGenFramebuffers(1, &sceneFbo_);
            glGenRenderbuffers(1, &sceneColor_);
            glGenRenderbuffers(1, &sceneDepth_);
            glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sw, sh);
            glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, sw, sh);
            glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                Log::Error("render", "scaled scene buffer incomplete; drawing at full resolution");
                // Clearing the ids makes BindSceneTarget choose the frame itself, so drawing goes
                // on without the scaled buffer.
                DeleteScene();
            }
        }
        sceneDrawn_ = false;
        BindSceneTarget();
        // A scissor left on would limit the clear below to its rectangle.
        glDisable(GL_SCISSOR_TEST);
        if (clear) {
            // glClear respects the depth mask, and transparent draws leave it off, so it must be
            // on before depth is cleared.
            glDepthMask(GL_TRUE);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
    }

    void EndFrame() override {
        // Covers frames without an interface pass. When BeginScreen has already shown the scene,
        // this call does nothing.
        ShowScene();
        LimitFramesInFlight();
    }

    // Starts one camera's drawing, and the draw calls up to EndView use this setup. Views have to
    // come before BeginScreen: the scaled scene is copied to the frame once, so later camera
    // drawing would not show.
    void BeginView(const ViewSetup& v) override {
        view_ = v;
        // A new serial makes every program's uniforms stale at once. Each one is refreshed when it
        // is next used, so programs this view does not need cost nothing.
        ++viewSerial_;
        viewProj_ = v.projection * v.view;
        if (v.target) {
            GlTexture* t = Upload(*v.target);
            // Bound after Upload, because making or resizing a render texture leaves the scene
            // target bound.
            glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
            glViewport(0, 0, t->width, t->height);
        } else {
            BindSceneTarget();
        }
        glDisable(GL_SCISSOR_TEST);
        // Colour and depth are gathered into one mask and cleared in a single call. With neither
        // asked for, this camera draws over what is already there.
        GLbitfield mask = 0;
        if (v.clearColor) {
            glClearColor(v.background.r, v.background.g, v.background.b, v.background.a);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (v.clearDepth) {
            glDepthMask(GL_TRUE);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (mask) glClear(mask);
    }

    void EndView() override { BindSceneTarget(); }

    void DrawSky(const SkyParams& s) override {
        Program& sky = Use(kSkyKey);
        Matrix4 rotOnly = view_.view;
        // Dropping the view's translation leaves only its rotation, so the sky stays put while the
        // camera moves.
        rotOnly[3] = Vector4(0, 0, 0, 1);
        Matrix4 inv = glm::inverse(view_.projection * rotOnly);
        glUniformMatrix4fv(sky.invViewProj, 1, GL_FALSE, &inv[0][0]);
        Uniform3(sky.top, s.top);
        Uniform3(sky.horizon, s.horizon);
        Uniform3(sky.bottom, s.bottom);
        glUniform1f(sky.exposure, s.exposure);
        Uniform3(sky.sunDir, s.sunDirection);
        Uniform3(sky.sunColor, s.sunColor);
        // At the far plane behind everything drawn so far.
        glEnable(GL_DEPTH_TEST);
        // The sky tests depth but does not write it, so it fills only the uncovered pixels and
        // leaves the depth buffer as it was.
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        // The sky's corners come from the vertex number, so it binds a vertex array with no
        // attributes enabled.
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        stats_.drawCalls++;
        stats_.triangles++;
    }

    void DrawInstances(const InstanceBatch& b) override {
        if (!b.mesh || b.count == 0) return;
        GlMesh* m = Upload(*b.mesh);
        if (!m || m->indexCount == 0) return;
        // The key is put together from what the batch asks for. Every cull mode other than Back
        // counts as two-sided, which matches SetState turning culling off for it.
        const int key = (b.texture ? kMeshTextured : 0) | (b.shading == Shading::Lit ? kMeshLit : 0) |
                        (b.cull == CullMode::Back ? 0 : kMeshTwoSided) | (ViewFogMode() << kFogShift);
        UploadView(Use(key), b.blend);
        if (b.texture) BindTexture(b.texture);
        SetState(b.blend, b.cull, true);
        glBindVertexArray(m->vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // Giving the buffer new storage on each draw lets the driver leave data from earlier draws
        // alone instead of waiting for them to finish.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.count * sizeof(InstanceData)), b.instances,
                     GL_STREAM_DRAW);
        // Locations 3 to 8 read six consecutive Vector4 values: three matrix rows, colour,
        // emission and the uv transform. InstanceData must keep that order and size to match the
        // shader.
        for (int i = 0; i < 6; ++i) {
            GLuint loc = static_cast<GLuint>(3 + i);
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<void*>(sizeof(Vector4) * static_cast<size_t>(i)));
            // A divisor of 1 moves these attributes on once per instance, while the mesh's own
            // attributes move once per vertex.
            glVertexAttribDivisor(loc, 1);
        }
        glDrawElementsInstanced(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.count));
        glBindVertexArray(0);
        stats_.drawCalls++;
        stats_.instances += static_cast<int>(b.count);
        // Ten instances of a mesh with 36 indices count as 10 * 36 / 3 = 120 triangles.
        stats_.triangles += static_cast<int>(b.count) * m->indexCount / 3;
    }

    void DrawQuads(const QuadBatch& b) override {
        // A batch that opts out of fog uses the variant without it, even in a foggy view.
        UploadView(Use(kQuadBase + (b.fog ? ViewFogMode() : 0)), b.blend);
        DrawQuadBuffer(b);
    }

    // Ends camera drawing and turns to the full-size frame. The width and height given here are
    // the units of the interface's layout, while the viewport stays in frame pixels, so the two
    // may differ.
    void BeginScreen(int width, int height) override {
        ShowScene();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, frameW_, frameH_);
        screenW_ = width;
        screenH_ = height;
    }

    void DrawScreenQuads(const QuadBatch& b, const ScreenRect* clip) override {
        Program& quad = Use(kQuadBase);
        Matrix4 ortho(1);
        // Maps 0 to the width onto -1 to 1, with the origin at the bottom left: at width 1080, x =
        // 540 becomes 540 * 2 / 1080 - 1 = 0.
        ortho[0][0] = 2.0f / static_cast<float>(std::max(screenW_, 1));
        ortho[1][1] = 2.0f / static_cast<float>(std::max(screenH_, 1));
        ortho[3] = Vector4(-1, -1, 0, 1);
        glUniformMatrix4fv(quad.viewProj, 1, GL_FALSE, &ortho[0][0]);
        glUniform1i(quad.texture, 0);
        quad.viewSerial = 0; // the next 3D view uploads its own matrix again
        if (clip) {
            glEnable(GL_SCISSOR_TEST);
            // The scissor rectangle counts from the frame's bottom left corner in pixels. A
            // negative size is a GL error and would leave the previous rectangle in force, so it
            // becomes 0, which draws nothing.
            glScissor(clip->x, clip->y, std::max(clip->width, 0), std::max(clip->height, 0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        QuadBatch flat = b;
        // Interface quads are layered by draw order alone, so depth left over from the scene must
        // not hide them.
        flat.depthTest = false;
        DrawQuadBuffer(flat);
        // Turned off again so that the clip does not cut into later clears or draws.
        glDisable(GL_SCISSOR_TEST);
    }

    void EndScreen() override {}

    bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) override {
        // Before the first BeginFrame there is no size to read. Rows come back bottom first, and
        // the caller turns them over.
        if (frameW_ == 0) return false;
        width = frameW_;
        height = frameH_;
        rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return true;
    }

    bool ReadTarget(const RenderTexture& target, std::vector<uint8_t>& rgba) override {
        auto* t = dynamic_cast<GlTexture*>(target.gpu.get());
        // Accepts only a texture that was uploaded as a render target in this context. A target no
        // camera has drawn into yet has no GPU side and gives false.
        if (!t || !t->fbo || t->generation != g_generation) return false;
        rgba.resize(static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // Restores the target that drawing expects between views.
        BindSceneTarget();
        return true;
    }

    void Finish() override { glFinish(); }

    RenderStats TakeStats() override {
        // Hands over the counts gathered since the last call and starts again from zero.
        RenderStats s = stats_;
        stats_ = {};
        return s;
    }

private:
    // Can be called when there is nothing to delete, and leaves every id and size at 0. The zero
    // size makes the next BeginFrame that needs a buffer build one.
    void DeleteScene() {
        if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
        if (sceneColor_) glDeleteRenderbuffers(1, &sceneColor_);
        if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
        sceneFbo_ = sceneColor_ = sceneDepth_ = 0;
        sceneW_ = sceneH_ = 0;
    }

    // Cameras draw into the scaled scene buffer when there is one, else straight into the frame.
    void BindSceneTarget() {
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        if (sceneFbo_)
            glViewport(0, 0, sceneW_, sceneH_);
        else
            glViewport(0, 0, frameW_, frameH_);
    }

    // Stretches the scaled scene over the frame, once, before anything is drawn over it at full size.
    void ShowScene() {
        if (!sceneFbo_ || sceneDrawn_) return;
        sceneDrawn_ = true;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Scissoring applies to blits as well, and would copy only part of the scene.
        glDisable(GL_SCISSOR_TEST);
        // Only colour is copied: the sizes differ, and GL allows linear filtering for colour
        // alone.
        glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, frameW_, frameH_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    int ViewFogMode() const {
        // The numbers are the FOG_MODE values the shaders test for: 0 off, 1 linear, 2
        // exponential, and 3 for the remaining mode.
        return !view_.fog ? 0 : view_.fogMode == FogMode::Linear ? 1 : view_.fogMode == FogMode::Exponential ? 2 : 3;
    }

    // The program of one variant, built the first time it is drawn with, made current.
    Program& Use(int key) {
        Program& p = programs_[static_cast<size_t>(key)];
        if (!p.id) {
            // The version line has to be the very first line of a shader, so it starts the define
            // block that goes before every source.
            std::string defines = "#version 300 es\n";
            auto define = [&](const char* name, int value) {
                defines += "#define " + std::string(name) + " " + std::to_string(value) + "\n";
            };
            const bool mesh = key < kQuadBase;
            // Mesh keys carry the fog mode above the three flag bits, and quad keys as the
            // distance from kQuadBase: 19 >> 3 is 2, and 34 - 32 is 2.
            const int fog = mesh ? key >> kFogShift : key - kQuadBase;
            define("FOG_MODE", key == kSkyKey ? 0 : fog);
            define("TEXTURED", mesh ? (key & kMeshTextured ? 1 : 0) : 1);
            define("LIT", mesh && (key & kMeshLit) ? 1 : 0);
            define("TWO_SIDED", mesh && (key & kMeshTwoSided) ? 1 : 0);
            // Swaps the 12-character marker in the vertex source for the fog functions. They have
            // to sit after the defines they test and before main, which calls them.
            auto withFog = [](std::string vs) { return vs.replace(vs.find("FOG_FUNCTION"), 12, kFogVs); };
            if (key == kSkyKey)
                p.Build(defines + kSkyVs, defines + kSkyFs, binaries_);
            else if (mesh)
                p.Build(defines + withFog(kMeshVs),
                        defines + kMeshFsHead + (key & kMeshTextured ? kFogFs : "") + kMeshFsBody, binaries_);
            else
                p.Build(defines + withFog(kQuadVs), defines + kQuadFsHead + kFogFs + kQuadFsBody, binaries_);
        }
        glUseProgram(p.id);
        return p;
    }

    void UploadView(Program& p, BlendMode blend) {
        // The program must be current here, since glUniform writes to the one in use. Several
        // batches of one view with the same program upload these values only once.
        if (p.viewSerial != viewSerial_) {
            p.viewSerial = viewSerial_;
            glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &viewProj_[0][0]);
            Uniform3(p.cameraPos, view_.cameraPosition);
            if (p.fogParams >= 0)
                glUniform3f(p.fogParams, view_.fogStart, std::max(view_.fogEnd, view_.fogStart + 1e-3f),
                            view_.fogDensity);
            Uniform3(p.fogColor, view_.fogColor);
            // The shader takes a plain dot product with this direction, so it must have unit
            // length or the light would change in strength.
            Uniform3(p.lightDir, glm::normalize(view_.lightDirection));
            Uniform3(p.lightColor, view_.lightColor);
            Uniform3(p.ambientSky, view_.ambientSky);
            Uniform3(p.ambientGround, view_.ambientGround);
            if (p.texture >= 0) glUniform1i(p.texture, 0);
        }
        // Set for every batch, outside the serial check, because the blend mode can change between
        // batches of one view.
        if (p.fogToBlack >= 0) glUniform1f(p.fogToBlack, blend == BlendMode::Additive ? 1.0f : 0.0f);
    }

    // Sets all of its state on each call, so a draw does not depend on what the one before it left
    // behind.
    void SetState(BlendMode blend, CullMode cull, bool depthTest) {
        if (depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        if (cull == CullMode::Back)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        switch (blend) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            break;
        case BlendMode::Transparent:
            glEnable(GL_BLEND);
            // Alpha has its own factors, so coverage builds up: alpha 0.5 drawn over 1 stays 1.
            // With the colour factors it would fall to 0.75 and leave holes in a render texture.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // Blended surfaces test depth but do not write it, so they do not hide other blended
            // surfaces drawn after them.
            glDepthMask(GL_FALSE);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            // The target's alpha is left as it is, because added light does not make the surface
            // more opaque.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
            break;
        }
    }

    void DrawQuadBuffer(const QuadBatch& b) {
        if (b.quadCount == 0) return;
        BindTexture(b.texture);
        SetState(b.blend, CullMode::Off, b.depthTest);
        if (b.blend == BlendMode::Opaque) glDepthMask(GL_TRUE);
        glBindVertexArray(quadVao_);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
        // A batch of 40000 quads becomes draws of 16384, 16384 and 7232. Each part is uploaded to
        // the start of the buffer, so the shared indices from 0 fit all of them.
        for (size_t first = 0; first < b.quadCount; first += kMaxQuadsPerDraw) {
            size_t n = std::min(kMaxQuadsPerDraw, b.quadCount - first);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * 4 * sizeof(QuadVertex)), b.vertices + first * 4,
                         GL_STREAM_DRAW);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_INT, nullptr);
            stats_.drawCalls++;
            stats_.triangles += static_cast<int>(n * 2);
        }
        glBindVertexArray(0);
    }

    void BindTexture(const Texture* t) {
        // Unit 0 is selected before Upload, which binds textures too and would otherwise change
        // whichever unit was active. The samplers are all set to unit 0.
        glActiveTexture(GL_TEXTURE0);
        GlTexture* g = Upload(t ? *t : *white_);
        glBindTexture(GL_TEXTURE_2D, g ? g->texture : 0);
    }

    // Returns the mesh's GPU copy and uploads only when there is none, it belongs to an earlier
    // context, or the mesh's version has moved on. A changed mesh keeps its GL names and gets new
    // contents.
    GlMesh* Upload(const Mesh& mesh) {
        auto* g = dynamic_cast<GlMesh*>(mesh.gpu.get());
        if (g && g->generation == g_generation && mesh.gpuVersion == mesh.version()) return g;
        if (!g || g->generation != g_generation) {
            mesh.gpu = std::make_unique<GlMesh>();
            g = static_cast<GlMesh*>(mesh.gpu.get());
            glGenVertexArrays(1, &g->vao);
            glGenBuffers(1, &g->vbo);
            glGenBuffers(1, &g->ibo);
        }
        mesh.gpuVersion = mesh.version();
        const size_t n = mesh.vertices.size();
        // Vertices are interleaved as 8 floats, 32 bytes each: position, normal, uv. Vertices
        // without a uv keep the zeros from here, and those without a normal point up.
        std::vector<float> data(n * 8, 0.0f);
        for (size_t i = 0; i < n; ++i) {
            float* d = &data[i * 8];
            d[0] = mesh.vertices[i].x, d[1] = mesh.vertices[i].y, d[2] = mesh.vertices[i].z;
            Vector3 nrm = i < mesh.normals.size() ? mesh.normals[i] : Vector3(0, 1, 0);
            d[3] = nrm.x, d[4] = nrm.y, d[5] = nrm.z;
            if (i < mesh.uvs.size()) d[6] = mesh.uvs[i].x, d[7] = mesh.uvs[i].y;
        }
        glBindVertexArray(g->vao);
        glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_STATIC_DRAW);
        const GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        // Bound while the mesh's vertex array is, which then remembers it, so DrawInstances does
        // not bind the indices itself.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        g->indexCount = static_cast<GLsizei>(mesh.indices.size());
        return g;
    }

    // Follows the same version and generation rule as for meshes, then branches: a render texture
    // gets storage and a frame buffer, an image gets its pixels and smaller levels. The texture is
    // left bound when it had to be uploaded, but not when it was current, so BindTexture binds it
    // either way.
    GlTexture* Upload(const Texture& tex) {
        auto* g = dynamic_cast<GlTexture*>(tex.gpu.get());
        if (g && g->generation == g_generation && tex.gpuVersion == tex.version()) return g;
        if (!g || g->generation != g_generation) {
            tex.gpu = std::make_unique<GlTexture>();
            g = static_cast<GlTexture*>(tex.gpu.get());
            glGenTextures(1, &g->texture);
        }
        tex.gpuVersion = tex.version();
        g->width = std::max(tex.width(), 1);
        g->height = std::max(tex.height(), 1);
        glBindTexture(GL_TEXTURE_2D, g->texture);
        GLint wrap = tex.wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        bool linear = tex.filterMode == FilterMode::Bilinear;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        // Rows are packed without gaps. The default alignment of 4 would misread single-channel
        // rows whose width is not a multiple of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (auto* rt = dynamic_cast<const RenderTexture*>(&tex)) {
            (void)rt;
            // A render texture has only its largest level, and the default filter expects smaller
            // ones, so without this line it would sample as incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
            // Reserves storage without filling it. The content is undefined until a camera clears
            // or draws into it.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, g->width, g->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            if (!g->fbo) glGenFramebuffers(1, &g->fbo);
            if (!g->depth) glGenRenderbuffers(1, &g->depth);
            glBindRenderbuffer(GL_RENDERBUFFER, g->depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, g->width, g->height);
            glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g->texture, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g->depth);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                Log::Error("render", "render texture " + tex.name() + " is incomplete");
            BindSceneTarget();
        } else if (auto* t2 = dynamic_cast<const Texture2D*>(&tex)) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
            const size_t pixels = static_cast<size_t>(g->width) * static_cast<size_t>(g->height);
            // With fewer pixels than the size needs, null is passed instead, so GL reserves the
            // levels without reading past the end of the array.
            const uint8_t* px = t2->pixels().size() >= pixels * 4 ? t2->pixels().data() : nullptr;
            // White with alpha (glyph atlases) is kept as its alpha alone, a quarter of the memory,
            // and read back as white through the swizzle: the same samples.
            std::vector<uint8_t> alpha;
            if (px && AllWhite(px, pixels)) {
                alpha.resize(pixels);
                for (size_t i = 0; i < pixels; ++i)
                    alpha[i] = px[i * 4 + 3];
            }
            const bool alphaOnly = !alpha.empty();
            auto swizzle = [&](GLenum channel, GLenum own) {
                glTexParameteri(GL_TEXTURE_2D, channel,
                                static_cast<GLint>(alphaOnly ? (own == GL_ALPHA ? GL_RED : GL_ONE) : own));
            };
            // All four channels are set on every upload, because the same GL texture may have held
            // the other layout before.
            swizzle(GL_TEXTURE_SWIZZLE_R, GL_RED);
            swizzle(GL_TEXTURE_SWIZZLE_G, GL_GREEN);
            swizzle(GL_TEXTURE_SWIZZLE_B, GL_BLUE);
            swizzle(GL_TEXTURE_SWIZZLE_A, GL_ALPHA);
            const int channels = alphaOnly ? 1 : 4;
            const uint8_t* data = alphaOnly ? alpha.data() : px;
            TexImage(0, channels, g->width, g->height, data);
            if (linear) {
                const int levels = UploadMipmaps(data, channels, g->width, g->height);
                // The quality limit skips the largest levels, never past the smallest one.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL,
                                std::min(levels, QualitySettings::globalTextureMipmapLimit()));
            }
        }
        return g;
    }

    static bool AllWhite(const uint8_t* px, size_t pixels) {
        for (size_t i = 0; i < pixels; ++i)
            if ((px[i * 4] & px[i * 4 + 1] & px[i * 4 + 2]) != 255) return false;
        return true;
    }

    static void TexImage(int level, int channels, int w, int h, const uint8_t* data) {
        if (channels == 1)
            glTexImage2D(GL_TEXTURE_2D, level, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, data);
        else
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    }

    // The smaller levels of the bound texture, each the 2 x 2 average of the one above, made here:
    // the driver's own mipmap pass compiles shaders first, a long wait for the first texture.
    // Returns the last level.
    static int UploadMipmaps(const uint8_t* px, int channels, int w, int h) {
        int level = 0;
        const uint8_t* src = px;
        std::vector<uint8_t> levelA, levelB;
        const size_t n = static_cast<size_t>(channels);
        // Halves both sides until 1 x 1: an image of 5 x 3 gives 2 x 1 and then 1 x 1, and the
        // result is 2.
        while (w > 1 || h > 1) {
            const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
            ++level;
            if (src) {
                levelB.resize(static_cast<size_t>(nw) * static_cast<size_t>(nh) * n);
                auto at = [&](int x, int y) {
                    return src + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * n;
                };
                uint8_t* o = levelB.data();
                for (int y = 0; y < nh; ++y) {
                    // The clamp matters once a side has shrunk to 1: both samples then come from
                    // the same row or column.
                    const int y0 = std::min(y * 2, h - 1), y1 = std::min(y * 2 + 1, h - 1);
                    for (int x = 0; x < nw; ++x, o += n) {
                        const int x0 = std::min(x * 2, w - 1), x1 = std::min(x * 2 + 1, w - 1);
                        const uint8_t *a = at(x0, y0), *b = at(x1, y0), *c = at(x0, y1), *d = at(x1, y1);
                        for (size_t k = 0; k < n; ++k)
                            o[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
                    }
                }
                // The two buffers change places so that the next level reads from one while it
                // writes to the other.
                levelA.swap(levelB);
                src = levelA.data();
            }
            // Without source pixels the levels are still reserved, so the texture has a complete
            // chain.
            TexImage(level, channels, nw, nh, src);
            w = nw, h = nh;
        }
        return level;
    }

    // Frames are drawn straight into the surface (no copy): off-screen it keeps them after the swap;
    // a window's back buffer is read before its swap when a screenshot is asked for (Display::Present).
    GLsync lastFrame_ = nullptr;

    // At most one frame queued in the driver: off-screen nothing paces the loop, and a software
    // driver keeps every queued frame's commands and buffers in memory.
    void LimitFramesInFlight() {
        if (lastFrame_) {
            // Waits for the previous frame for at most 1000000000 ns, which is one second, and
            // then goes on regardless. The flush bit makes sure the fence has been sent to the
            // GPU, as an unsent one would never signal.
            glClientWaitSync(lastFrame_, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(1000000000));
            glDeleteSync(lastFrame_);
        }
        // The new fence marks the end of the commands issued so far, so the next frame waits for
        // this one.
        lastFrame_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    ProgramBinaryCache binaries_;
    std::array<Program, kProgramCount> programs_;
    GLuint instanceVbo_ = 0, emptyVao_ = 0, quadVao_ = 0, quadVbo_ = 0, quadIbo_ = 0;
    // All 0 when no scaled buffer is in use. Frame buffer 0 is the frame itself, so binding
    // sceneFbo_ is right in both cases.
    GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    int sceneW_ = 0, sceneH_ = 0;
    bool sceneDrawn_ = false;
    // The frame size is in pixels and drives viewports and reading back. The screen size is in the
    // interface's units and drives only its projection.
    int frameW_ = 0, frameH_ = 0, screenW_ = 0, screenH_ = 0;
    ViewSetup view_;
    Matrix4 viewProj_{1};
    uint64_t viewSerial_ = 1;
    std::shared_ptr<Texture2D> white_;
    RenderStats stats_;
};

} // namespace

// The context must be current on this thread before the call. An empty folder name turns the
// program cache off.
std::unique_ptr<RenderBackend> CreateGlBackend(const std::string& programCacheDir) {
    return std::make_unique<GlBackend>(programCacheDir);
}

} // namespace engine
