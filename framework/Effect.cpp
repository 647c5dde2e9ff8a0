/*
 * Turns effect source into linked OpenGL programs and feeds them parameter values. Build parses
 * the source, links one program per pass, merges the uniforms by name into shared parameters, and
 * then replaces the old techniques. Applying a pass selects its program, uploads the values that
 * changed since that pass last sent them, and puts textures into the device's slots. Parameters
 * and passes are tied by version counters: a pass remembers the version it uploaded for each
 * uniform. The GL calls need a current context, and uniform writes go to whichever program is
 * bound.
 */
#include "Effect.h"

#include "EffectSource.h"
#include "GraphicsDevice.h"
#include "GraphicsException.h"
#include "NumericCast.h"
#include "Texture2D.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>

namespace Framework {

namespace {

// Link declares this uniform in each vertex shader itself and keeps it out of the parameters, so
// effect source must not declare the name again.
constexpr const char* FlipUniform = "FrameworkTargetFlip";

// Vertex inputs by name, at the locations of VertexDeclaration::InputLocation.
constexpr std::pair<const char*, int> InputNames[] = {
    {"inPosition", 0},  {"inColor", 1},     {"inColor1", 2},      {"inTexCoord", 3},
    {"inTexCoord1", 4}, {"inTexCoord2", 5}, {"inTexCoord3", 6},   {"inTexCoord4", 7},
    {"inTexCoord5", 8}, {"inTexCoord6", 9}, {"inTexCoord7", 10},  {"inNormal", 11},
    {"inTangent", 12},  {"inBlendIndices", 13}, {"inBlendWeight", 14},
};
// The array index is the fragment output number, so outColor1 goes to output 1. The binding loop
// in Link relies on there being exactly four entries.
constexpr const char* OutputNames[] = {"outColor", "outColor1", "outColor2", "outColor3"};

// Returns a shader object that the caller must delete. On failure the shader is deleted here,
// after its log has been read, and the log goes into the exception.
GLuint Compile(GLenum stage, const std::string& text, const std::string& effectName, const std::string& passName,
               const std::vector<std::string>& sources)
{
    const GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        glDeleteShader(shader);
        // The log counts files by number; name the included ones.
        std::string legend;
        // Index 0 is skipped, so only higher source numbers get a legend line. With "common.glsl"
        // at index 1 the message ends with: source 1 is "common.glsl".
        for (std::size_t i = 1; i < sources.size(); ++i)
            legend += "\nsource " + std::to_string(i) + " is \"" + sources[i] + "\"";
        throw GraphicsException("Effect \"" + effectName + "\", pass \"" + passName + "\": the " +
                                (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " stage does not compile:\n" +
                                log.c_str() + legend);
    }
    return shader;
}

// One active uniform as a linked program reports it. The location holds only for that program, and
// elements is 0 for a plain value or the reported length for an array.
struct UniformInfo {
    std::string name;
    EffectParameterType type;
    int elements;
    int location;
};

// Carries a linked program from Link to the commit in Build. It has no destructor that frees the
// program, so whoever holds it must delete the program on failure.
struct BuiltPass {
    std::string name;
    GLuint program = 0;
    std::vector<UniformInfo> uniforms;
    int flipLocation = -1;
};

// Maps the GL type to the parameter type. Anything else, such as a mat3 or a cube sampler, throws,
// and Link then deletes the program it was inspecting.
EffectParameterType TypeOf(GLenum type, const std::string& effectName, const std::string& uniform)
{
    switch (type) {
    case GL_BOOL: return EffectParameterType::Bool;
    case GL_INT: return EffectParameterType::Int32;
    case GL_FLOAT: return EffectParameterType::Single;
    case GL_FLOAT_VEC2: return EffectParameterType::Vector2;
    case GL_FLOAT_VEC3: return EffectParameterType::Vector3;
    case GL_FLOAT_VEC4: return EffectParameterType::Vector4;
    case GL_FLOAT_MAT4: return EffectParameterType::Matrix;
    case GL_SAMPLER_2D: return EffectParameterType::Texture2D;
    default: throw GraphicsException("Effect \"" + effectName + "\": uniform \"" + uniform + "\" has an unsupported type.");
    }
}

BuiltPass Link(const EffectSource& parsed, const EffectPassSource& pass, const std::string& effectName)
{
    // The generated main calls the pass's entry point and then adjusts its result. Depth runs from
    // 0 to w on the way in and must run from -w to w for OpenGL: with w = 1, z = 0 becomes -1, 0.5
    // becomes 0 and 1 stays 1. The #line directive makes errors in the generated part point at the
    // pass's own line in the source.
    const std::string vertexText = "#version 330 core\nuniform float " + std::string(FlipUniform) + ";\n" +
                                   parsed.common + parsed.vertex + "\n#line " + std::to_string(pass.line) + " " +
                                   std::to_string(pass.source) +
                                   "\nvoid main()\n{\n    " + pass.vertexEntry + "();\n" +
                                   // Clip space as the framework sees it: depth 0..1, y up on screen.
                                   "    gl_Position.y *= " + FlipUniform + ";\n" +
                                   "    gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;\n}\n";
    const std::string fragmentText = "#version 330 core\n" + parsed.common + parsed.fragment + "\n#line " +
                                     std::to_string(pass.line) + " " + std::to_string(pass.source) + "\nvoid main()\n{\n    " + pass.fragmentEntry + "();\n}\n";
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexText, effectName, pass.name, parsed.sources);
    // The vertex shader already exists here, so a failing fragment stage has to delete it before
    // the error travels on.
    GLuint fs = 0;
    try {
        fs = Compile(GL_FRAGMENT_SHADER, fragmentText, effectName, pass.name, parsed.sources);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    BuiltPass built;
    built.name = pass.name;
    built.program = glCreateProgram();
    glAttachShader(built.program, vs);
    glAttachShader(built.program, fs);
    // Attribute and output locations take effect only at link time, so both loops must run before
    // glLinkProgram. Binding a name the shader does not use is harmless in OpenGL.
    for (const auto& [name, location] : InputNames)
        glBindAttribLocation(built.program, static_cast<GLuint>(location), name);
    for (GLuint i = 0; i < 4; ++i)
        glBindFragDataLocation(built.program, i, OutputNames[i]);
    glLinkProgram(built.program);
    // A linked program no longer needs its shaders. They are detached because a deleted shader
    // stays alive while it is attached to a program.
    glDetachShader(built.program, vs);
    glDetachShader(built.program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(built.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(built.program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(built.program, length, nullptr, log.data());
        glDeleteProgram(built.program);
        throw GraphicsException("Effect \"" + effectName + "\", pass \"" + pass.name + "\" does not link:\n" + log.c_str());
    }
    GLint count = 0, maxLength = 0;
    glGetProgramiv(built.program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(built.program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::string buffer(static_cast<std::size_t>(std::max(maxLength, 1)), '\0');
    // TypeOf can throw inside the loop, and the program belongs to nobody else yet, so it is
    // deleted here.
    try {
        for (GLint i = 0; i < count; ++i) {
            GLint size = 0;
            GLenum type = 0;
            GLsizei length = 0;
            glGetActiveUniform(built.program, static_cast<GLuint>(i), maxLength, &length, &size, &type, buffer.data());
            // OpenGL reports an array with a "[0]" suffix. For "Weights[0]" of size 8 the location
            // is looked up with the full name, then the name is cut to "Weights" and elements
            // becomes 8. A uniform without the suffix gets elements 0, although OpenGL reports
            // size 1.
            std::string name(buffer.data(), static_cast<std::size_t>(length));
            const int location = glGetUniformLocation(built.program, name.c_str());
            const bool array = name.ends_with("[0]");
            if (array)
                name.resize(name.size() - 3);
            // Built-ins and members of uniform blocks have no location and cannot be set through
            // glUniform calls.
            if (name.starts_with("gl_") || location < 0)
                continue;
            // Remembered apart from the parameters because SetTargetFlip sets it, not the user of
            // the effect.
            if (name == FlipUniform) {
                built.flipLocation = location;
                continue;
            }
            built.uniforms.push_back({name, TypeOf(type, effectName, name), array ? size : 0, location});
        }
    } catch (...) {
        glDeleteProgram(built.program);
        throw;
    }
    return built;
}

} // namespace

// ---- passes and techniques -------------------------------------------------------------------

void EffectPass::Apply()
{
    GraphicsDevice& device = effect->Device();
    // The pass must be in use before Upload, since glUniform calls write to the current program.
    device.UsePass(this);
    Upload();
    // Textures go through the device's slots rather than through Upload. A parameter without a
    // texture leaves its slot as it was.
    for (const Uniform& u : uniforms)
        if (u.parameter->type == EffectParameterType::Texture2D && u.parameter->texture &&
            u.parameter->textureUnit >= 0 && u.parameter->textureUnit < GraphicsDevice::MaxTextureSlots)
            device.Textures()[static_cast<std::size_t>(u.parameter->textureUnit)] = u.parameter->texture;
}

// Sends only parameters whose version differs from the one this pass last sent. Each pass keeps
// its own record, so a value shared by two passes reaches both programs. This pass's program must
// be current.
void EffectPass::Upload()
{
    for (Uniform& u : uniforms) {
        EffectParameter& p = *u.parameter;
        if (u.uploaded == p.version)
            continue;
        u.uploaded = p.version;
        // A plain value has elements 0 but still counts as one item for the GL call.
        const GLsizei n = std::max(1, p.elements);
        const float* d = p.data.data();
        switch (p.type) {
        case EffectParameterType::Bool:
        case EffectParameterType::Int32: {
            // Single values and short arrays convert on the stack: uploads happen every frame.
            std::array<GLint, 16> small{};
            std::vector<GLint> large;
            GLint* ints = small.data();
            // Up to 16 values fit the stack array; 17 or more go to the heap.
            if (p.data.size() > small.size()) {
                large.resize(p.data.size());
                ints = large.data();
            }
            for (std::size_t i = 0; i < p.data.size(); ++i)
                ints[i] = SaturatingCast<GLint>(p.data[i]);
            glUniform1iv(u.location, n, ints);
            break;
        }
        case EffectParameterType::Single: glUniform1fv(u.location, n, d); break;
        case EffectParameterType::Vector2: glUniform2fv(u.location, n, d); break;
        case EffectParameterType::Vector3: glUniform3fv(u.location, n, d); break;
        case EffectParameterType::Vector4: glUniform4fv(u.location, n, d); break;
        // Rows of the framework's matrix become GLSL columns: `M * v` in a shader is the
        // framework's `v * M`.
        case EffectParameterType::Matrix: glUniformMatrix4fv(u.location, n, GL_FALSE, d); break;
        case EffectParameterType::Texture2D: break; // the unit is fixed at link time
        }
    }
}

// Needs this pass's program to be current. The cached value starts at 0, which is also what a
// freshly linked uniform holds, so skipping an equal value leaves the program correct.
void EffectPass::SetTargetFlip(float value)
{
    if (flip != value && flipLocation >= 0)
        glUniform1f(flipLocation, value);
    flip = value;
}

// Returns the first pass with that name. The pointer is good only until the techniques are rebuilt
// or released.
EffectPass* EffectTechnique::Pass(std::string_view passName)
{
    for (EffectPass& p : passes)
        if (p.name == passName)
            return &p;
    return nullptr;
}

// ---- effect ----------------------------------------------------------------------------------

Effect::Effect(GraphicsDevice& device, std::string_view source, std::string effectName)
    : Effect(device, source, std::move(effectName), {}, {})
{
}

Effect::Effect(GraphicsDevice& device, std::string_view source, std::string effectName, std::filesystem::path file,
               std::vector<std::filesystem::path> roots)
    : GraphicsResource(device), name(std::move(effectName)), sourceFile(std::move(file)), contentRoots(std::move(roots))
{
    // Registration comes before Build. If Build throws, the destructor does not run for the
    // unfinished object, so the catch block has to undo the registration.
    device.RegisterEffect(this);
    try {
        Build(source);
    } catch (...) {
        device.UnregisterEffect(this);
        throw;
    }
}

Effect::~Effect()
{
    // Must be called at this level: once the base class destructor runs, a virtual call no longer
    // reaches Effect::ReleaseGL.
    Dispose();
}

std::unique_ptr<Effect> Effect::FromFile(GraphicsDevice& device, const std::filesystem::path& path,
                                         const std::filesystem::path& contentRoot)
{
    const std::string text = ReadEffectFile(path);
    // A bare file name has an empty parent path, so the root falls back to the current directory.
    // The effect is named after the file without folder or extension: "shaders/water.fx" becomes
    // "water".
    std::filesystem::path root = contentRoot.empty() ? path.parent_path() : contentRoot;
    if (root.empty())
        root = ".";
    return std::unique_ptr<Effect>(new Effect(device, text, path.stem().string(), path, {std::move(root)}));
}

std::unique_ptr<Effect> Effect::FromFile(GraphicsDevice& device, const std::filesystem::path& path,
                                         std::vector<std::filesystem::path> contentRoots)
{
    // Passing an explicit empty path picks the single-root overload, which then uses the file's
    // own folder.
    if (contentRoots.empty())
        return FromFile(device, path, std::filesystem::path());
    const std::string text = ReadEffectFile(path);
    return std::unique_ptr<Effect>(new Effect(device, text, path.stem().string(), path, std::move(contentRoots)));
}

void Effect::ReleaseGL()
{
    Device().UnregisterEffect(this);
    DeletePrograms(techniques);
}

// Clearing the list destroys the passes too, so no pointer to a technique or pass may be used
// afterwards.
void Effect::DeletePrograms(std::vector<EffectTechnique>& list)
{
    for (EffectTechnique& t : list)
        for (EffectPass& p : t.passes)
            if (p.program)
                glDeleteProgram(p.program);
    list.clear();
}

EffectTechnique* Effect::Technique(std::string_view techniqueName)
{
    for (EffectTechnique& t : techniques)
        if (t.name == techniqueName)
            return &t;
    return nullptr;
}

// Matches by address, not by name, so a technique of the same name from another effect is refused.
// When it throws, the current technique stays as it was.
void Effect::SetCurrentTechnique(const EffectTechnique& technique)
{
    for (std::size_t i = 0; i < techniques.size(); ++i)
        if (&techniques[i] == &technique) {
            current = i;
            return;
        }
    throw GraphicsException("The technique does not belong to effect \"" + name + "\".");
}

void Effect::Reload()
{
    // Effects built straight from source text have no file path. They can still reload through the
    // overload that takes new source.
    if (sourceFile.empty())
        throw GraphicsException("Effect \"" + name + "\" was not loaded from a file.");
    Reload(ReadEffectFile(sourceFile));
}

void Effect::Reload(std::string_view source)
{
    if (IsDisposed())
        throw GraphicsException("Effect \"" + name + "\" is disposed.");
    Build(source);
}

// Works in two stages. Parsing, compiling and linking errors are thrown before the existing
// techniques and parameters are touched; the commit then swaps in the new programs. The
// constructor and both Reload methods end up here.
void Effect::Build(std::string_view source)
{
    const EffectSource parsed = EffectSource::Parse(source, name, sourceFile, contentRoots);
    // Compile everything before touching the working effect.
    std::vector<std::pair<std::string, std::vector<BuiltPass>>> built;
    try {
        for (const EffectTechniqueSource& t : parsed.techniques) {
            // The entry is added before its passes are linked, so the catch block below can reach
            // every program stored so far.
            built.emplace_back(t.name, std::vector<BuiltPass>());
            for (const EffectPassSource& p : t.passes)
                built.back().second.push_back(Link(parsed, p, name));
        }
    } catch (...) {
        for (auto& [t, passes] : built)
            for (BuiltPass& p : passes)
                glDeleteProgram(p.program);
        throw;
    }
    // The same name must mean the same uniform in every pass.
    std::vector<UniformInfo> merged;
    for (auto& [t, passes] : built)
        for (BuiltPass& p : passes)
            for (const UniformInfo& u : p.uniforms) {
                // Uniforms are matched by name across all passes. Where the types agree, the
                // longest reported array length wins, because OpenGL may report a shorter one for
                // a pass that uses fewer entries: 4 and 8 give 8.
                auto it = std::find_if(merged.begin(), merged.end(), [&](const UniformInfo& m) { return m.name == u.name; });
                if (it == merged.end())
                    merged.push_back(u);
                else if (it->type != u.type)
                    it->elements = -1;
                else
                    it->elements = std::max(it->elements, u.elements);
            }
    for (const UniformInfo& u : merged)
        if (u.elements < 0) {
            for (auto& [t, passes] : built)
                for (BuiltPass& p : passes)
                    glDeleteProgram(p.program);
            throw GraphicsException("Effect \"" + name + "\": uniform \"" + u.name + "\" has different types in different passes.");
        }

    // Commit: parameters keep their objects (and values, when the type is unchanged).
    Device().ForgetEffect(this);
    // References to old techniques and passes end here. Pointers to parameters stay valid, because
    // those objects live in parameters.all.
    DeletePrograms(techniques);
    parameters.active.clear();
    // Samplers listed by the parser take units by their position, and other texture uniforms
    // follow. With two listed samplers, those get units 0 and 1 and the next unlisted one gets 2.
    int nextUnit = static_cast<int>(parsed.samplers.size());
    for (const UniformInfo& u : merged) {
        // Creates an empty slot for a new name and otherwise finds the object from an earlier
        // build. Names missing from the new source stay in this map but are left out of active.
        auto& slot = parameters.all[u.name];
        if (!slot)
            slot = std::make_unique<EffectParameter>(u.name, u.type, u.elements);
        else if (slot->type != u.type || slot->elements != u.elements)
            *slot = EffectParameter(u.name, u.type, u.elements); // same object, fresh value
        if (u.type == EffectParameterType::Texture2D) {
            auto at = std::find(parsed.samplers.begin(), parsed.samplers.end(), u.name);
            slot->textureUnit = at != parsed.samplers.end() ? static_cast<int>(at - parsed.samplers.begin()) : nextUnit++;
        }
        ++slot->version; // new programs hold none of the values yet
        parameters.active.push_back(slot.get());
    }
    for (auto& [techniqueName, passes] : built) {
        EffectTechnique& technique = techniques.emplace_back();
        technique.name = techniqueName;
        technique.passes.reserve(passes.size());
        for (BuiltPass& b : passes) {
            EffectPass& pass = technique.passes.emplace_back();
            pass.effect = this;
            pass.name = b.name;
            pass.program = b.program;
            pass.flipLocation = b.flipLocation;
            // glUniform1i below acts on the bound program, so each new program is bound before its
            // sampler units are set.
            glUseProgram(b.program);
            for (const UniformInfo& u : b.uniforms) {
                EffectParameter* p = parameters.all[u.name].get();
                // Starting at 0 guarantees a first upload, as a parameter's version is at least 2
                // by now.
                pass.uniforms.push_back({p, u.location, 0});
                if (u.type == EffectParameterType::Texture2D)
                    glUniform1i(u.location, p->textureUnit);
            }
        }
    }
    // The loop above changed the bound program behind the device's back.
    Device().RestoreProgram();
    // A technique chosen before a reload is not kept; callers must choose it again if it is not
    // the first.
    current = 0;
}

// Goes through all parameters, not just the active ones, so a name that returns in a later reload
// cannot bring back a pointer to a released texture.
void Effect::ForgetTexture(const Texture2D* texture)
{
    for (auto& [key, p] : parameters.all)
        if (p->texture == texture)
            p->texture = nullptr;
}

} // namespace Framework
