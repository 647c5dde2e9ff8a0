#include "Effect.h"

#include "GraphicsDevice.h"
#include "GraphicsException.h"
#include "NumericCast.h"
#include "TextExcerpt.h"
#include "Texture2D.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <fstream>
#include <cctype>
#include <sstream>

namespace Framework {

namespace {

constexpr const char* FlipUniform = "FrameworkTargetFlip";

// Vertex inputs by name, at the locations of VertexDeclaration::InputLocation.
constexpr std::pair<const char*, int> InputNames[] = {
    {"inPosition", 0},  {"inColor", 1},     {"inColor1", 2},      {"inTexCoord", 3},
    {"inTexCoord1", 4}, {"inTexCoord2", 5}, {"inTexCoord3", 6},   {"inTexCoord4", 7},
    {"inTexCoord5", 8}, {"inTexCoord6", 9}, {"inTexCoord7", 10},  {"inNormal", 11},
    {"inTangent", 12},  {"inBlendIndices", 13}, {"inBlendWeight", 14},
};
constexpr const char* OutputNames[] = {"outColor", "outColor1", "outColor2", "outColor3"};

struct PassSource {
    std::string name, vertexEntry, fragmentEntry;
    int line;
    int source; // GLSL source-string number of the file it is written in
};
struct TechniqueSource {
    std::string name;
    std::vector<PassSource> passes;
};
struct ParsedEffect {
    std::string common, vertex, fragment;
    std::vector<TechniqueSource> techniques;
    std::vector<std::string> samplers; // in order of declaration
    std::vector<std::string> sources;  // file names by source-string number; the effect itself is 0
};

constexpr std::size_t MaxIncludeDepth = 8;

// Where #include looks: the content root, and the chain of files being read.
struct IncludeScope {
    std::filesystem::path root; // empty: the effect has no file, so nothing to include from
    std::vector<std::filesystem::path> open;
};

[[noreturn]] void Fail(const std::string& effect, int line, const std::string& file, const std::string& message)
{
    throw GraphicsException("Effect \"" + effect + "\", line " + std::to_string(line) +
                            (file.empty() ? "" : " of \"" + file + "\"") + ": " + message);
}

std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw GraphicsException("Cannot open the effect " + path.string() + ".");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string NameUnderRoot(const std::filesystem::path& file, const std::filesystem::path& root)
{
    return file.lexically_relative(root).generic_string();
}

class Parser {
public:
    Parser(ParsedEffect& parsed, const std::string& effectName, IncludeScope& scope)
        : parsed(parsed), effectName(effectName), scope(scope)
    {
    }

    void Read(std::string_view source, int sourceNumber)
    {
        const std::string file = sourceNumber == 0 ? std::string() : parsed.sources[std::size_t(sourceNumber)];
        std::istringstream lines{std::string(source)};
        std::string line;
        int number = 0;
        announce = true;
        while (std::getline(lines, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::istringstream words(line);
            std::string directive;
            words >> directive;
            auto switchTo = [&](std::string* target) {
                section = target;
                announce = true;
            };
            if (directive == "#common") {
                switchTo(&parsed.common);
            } else if (directive == "#vertex") {
                switchTo(&parsed.vertex);
            } else if (directive == "#fragment") {
                switchTo(&parsed.fragment);
            } else if (directive == "#technique") {
                TechniqueSource t;
                if (!(words >> t.name))
                    Fail(effectName, number, file, "#technique needs a name.");
                parsed.techniques.push_back(std::move(t));
                announce = true;
            } else if (directive == "#pass") {
                PassSource p;
                p.line = number;
                p.source = sourceNumber;
                if (parsed.techniques.empty())
                    Fail(effectName, number, file, "#pass outside a #technique.");
                if (!(words >> p.name >> p.vertexEntry >> p.fragmentEntry))
                    Fail(effectName, number, file, "#pass needs a name, a vertex function and a fragment function.");
                parsed.techniques.back().passes.push_back(std::move(p));
                announce = true;
            } else if (directive == "#include") {
                Include(line, number, file);
                announce = true; // back in this file
            } else if (directive == "#version") {
                Fail(effectName, number, file, "the GLSL version is given by the framework (330 core).");
            } else {
                if (announce) {
                    *section += "#line " + std::to_string(number) + " " + std::to_string(sourceNumber) + "\n";
                    announce = false;
                }
                *section += line;
                *section += '\n';
            }
        }
    }

private:
    // The included file's lines are read as if they stood in place of the directive.
    void Include(const std::string& line, int number, const std::string& file)
    {
        const std::size_t open = line.find('"');
        const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos || line.find_first_not_of(" \t", close + 1) != std::string::npos)
            Fail(effectName, number, file, "#include needs a path in double quotes.");
        const std::string relative = line.substr(open + 1, close - open - 1);
        if (scope.root.empty())
            Fail(effectName, number, file, "#include needs an effect loaded from a file.");
        // Relative to the content root, never out of it.
        bool confined = !relative.empty() && relative.front() != '/' && relative.find('\\') == std::string::npos &&
                        relative.find(':') == std::string::npos;
        for (std::size_t at = 0; confined && at <= relative.size();) {
            const std::size_t next = std::min(relative.find('/', at), relative.size());
            const std::string_view part = std::string_view(relative).substr(at, next - at);
            confined = part != ".." && !part.empty();
            at = next + 1;
        }
        std::filesystem::path target;
        if (confined) {
            std::error_code error;
            target = std::filesystem::weakly_canonical(scope.root / relative, error);
            const std::string inside = target.lexically_relative(scope.root).generic_string();
            confined = !error && !inside.empty() && !inside.starts_with("..");
        }
        if (!confined)
            Fail(effectName, number, file,
                 "#include \"" + TextExcerpt(relative) +
                     "\" must name a file under the content root, with no \"..\", by a relative path.");
        const std::string name = NameUnderRoot(target, scope.root);
        if (std::find(scope.open.begin(), scope.open.end(), target) != scope.open.end()) {
            std::string chain;
            for (const auto& f : scope.open)
                chain += NameUnderRoot(f, scope.root) + " -> ";
            Fail(effectName, number, file, "#include \"" + name + "\" includes itself: " + chain + name + ".");
        }
        if (scope.open.size() > MaxIncludeDepth)
            Fail(effectName, number, file,
                 "#include \"" + name + "\" nests deeper than " + std::to_string(MaxIncludeDepth) + " files.");
        std::string text;
        try {
            text = ReadWhole(target);
        } catch (const GraphicsException&) {
            Fail(effectName, number, file, "#include \"" + TextExcerpt(name) + "\": the file cannot be read.");
        }
        parsed.sources.push_back(name);
        scope.open.push_back(target);
        Read(text, static_cast<int>(parsed.sources.size() - 1));
        scope.open.pop_back();
    }

    ParsedEffect& parsed;
    const std::string& effectName;
    IncludeScope& scope;
    std::string* section = &parsed.common;
    bool announce = true; // the next line starts a new run of this section
};

ParsedEffect Parse(std::string_view source, const std::string& effectName, const std::filesystem::path& file,
                   const std::filesystem::path& contentRoot)
{
    ParsedEffect parsed;
    IncludeScope scope;
    parsed.sources.push_back(file.empty() ? effectName : file.filename().string());
    if (!file.empty()) {
        std::error_code error;
        scope.root = std::filesystem::weakly_canonical(contentRoot.empty() ? std::filesystem::path(".") : contentRoot, error);
        std::filesystem::path self = std::filesystem::weakly_canonical(file, error);
        if (error)
            scope.root.clear();
        else
            scope.open.push_back(self);
    }
    Parser(parsed, effectName, scope).Read(source, 0);
    if (parsed.techniques.empty())
        parsed.techniques.push_back({"Default", {{"P0", "VertexMain", "FragmentMain", 1, 0}}});
    for (const TechniqueSource& t : parsed.techniques)
        if (t.passes.empty())
            Fail(effectName, 1, {}, "technique \"" + TextExcerpt(t.name) + "\" has no #pass.");
    // Texture units follow the order in which "uniform sampler2D NAME" appears.
    const std::string all = parsed.common + parsed.vertex + parsed.fragment;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < all.size();) {
        const auto identifier = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        if (!identifier(all[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < all.size() && identifier(all[end]))
            ++end;
        words.push_back(all.substr(i, end - i));
        i = end;
    }
    for (std::size_t i = 0; i + 2 < words.size(); ++i)
        if (words[i] == "uniform" && words[i + 1] == "sampler2D" &&
            std::find(parsed.samplers.begin(), parsed.samplers.end(), words[i + 2]) == parsed.samplers.end())
            parsed.samplers.push_back(words[i + 2]);
    return parsed;
}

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
        for (std::size_t i = 1; i < sources.size(); ++i)
            legend += "\nsource " + std::to_string(i) + " is \"" + sources[i] + "\"";
        throw GraphicsException("Effect \"" + effectName + "\", pass \"" + passName + "\": the " +
                                (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " stage does not compile:\n" +
                                log.c_str() + legend);
    }
    return shader;
}

struct UniformInfo {
    std::string name;
    EffectParameterType type;
    int elements;
    int location;
};

struct BuiltPass {
    std::string name;
    GLuint program = 0;
    std::vector<UniformInfo> uniforms;
    int flipLocation = -1;
};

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

BuiltPass Link(const ParsedEffect& parsed, const PassSource& pass, const std::string& effectName)
{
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
    for (const auto& [name, location] : InputNames)
        glBindAttribLocation(built.program, static_cast<GLuint>(location), name);
    for (GLuint i = 0; i < 4; ++i)
        glBindFragDataLocation(built.program, i, OutputNames[i]);
    glLinkProgram(built.program);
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
    try {
        for (GLint i = 0; i < count; ++i) {
            GLint size = 0;
            GLenum type = 0;
            GLsizei length = 0;
            glGetActiveUniform(built.program, static_cast<GLuint>(i), maxLength, &length, &size, &type, buffer.data());
            std::string name(buffer.data(), static_cast<std::size_t>(length));
            const int location = glGetUniformLocation(built.program, name.c_str());
            const bool array = name.ends_with("[0]");
            if (array)
                name.resize(name.size() - 3);
            if (name.starts_with("gl_") || location < 0)
                continue;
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
    device.UsePass(this);
    Upload();
    for (const Uniform& u : uniforms)
        if (u.parameter->type == EffectParameterType::Texture2D && u.parameter->texture &&
            u.parameter->textureUnit >= 0 && u.parameter->textureUnit < GraphicsDevice::MaxTextureSlots)
            device.Textures()[static_cast<std::size_t>(u.parameter->textureUnit)] = u.parameter->texture;
}

void EffectPass::Upload()
{
    for (Uniform& u : uniforms) {
        EffectParameter& p = *u.parameter;
        if (u.uploaded == p.version)
            continue;
        u.uploaded = p.version;
        const GLsizei n = std::max(1, p.elements);
        const float* d = p.data.data();
        switch (p.type) {
        case EffectParameterType::Bool:
        case EffectParameterType::Int32: {
            std::vector<GLint> ints(p.data.size());
            for (std::size_t i = 0; i < ints.size(); ++i)
                ints[i] = SaturatingCast<GLint>(p.data[i]);
            glUniform1iv(u.location, n, ints.data());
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

void EffectPass::SetTargetFlip(float value)
{
    if (flip != value && flipLocation >= 0)
        glUniform1f(flipLocation, value);
    flip = value;
}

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
               std::filesystem::path root)
    : GraphicsResource(device), name(std::move(effectName)), sourceFile(std::move(file)), contentRoot(std::move(root))
{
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
    Dispose();
}

std::unique_ptr<Effect> Effect::FromFile(GraphicsDevice& device, const std::filesystem::path& path,
                                         const std::filesystem::path& contentRoot)
{
    const std::string text = ReadWhole(path);
    std::filesystem::path root = contentRoot.empty() ? path.parent_path() : contentRoot;
    if (root.empty())
        root = ".";
    return std::unique_ptr<Effect>(new Effect(device, text, path.stem().string(), path, std::move(root)));
}

void Effect::ReleaseGL()
{
    Device().UnregisterEffect(this);
    DeletePrograms(techniques);
}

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
    if (sourceFile.empty())
        throw GraphicsException("Effect \"" + name + "\" was not loaded from a file.");
    Reload(ReadWhole(sourceFile));
}

void Effect::Reload(std::string_view source)
{
    if (IsDisposed())
        throw GraphicsException("Effect \"" + name + "\" is disposed.");
    Build(source);
}

void Effect::Build(std::string_view source)
{
    const ParsedEffect parsed = Parse(source, name, sourceFile, contentRoot);
    // Compile everything before touching the working effect.
    std::vector<std::pair<std::string, std::vector<BuiltPass>>> built;
    try {
        for (const TechniqueSource& t : parsed.techniques) {
            built.emplace_back(t.name, std::vector<BuiltPass>());
            for (const PassSource& p : t.passes)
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
    DeletePrograms(techniques);
    parameters.active.clear();
    int nextUnit = static_cast<int>(parsed.samplers.size());
    for (const UniformInfo& u : merged) {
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
            glUseProgram(b.program);
            for (const UniformInfo& u : b.uniforms) {
                EffectParameter* p = parameters.all[u.name].get();
                pass.uniforms.push_back({p, u.location, 0});
                if (u.type == EffectParameterType::Texture2D)
                    glUniform1i(u.location, p->textureUnit);
            }
        }
    }
    Device().RestoreProgram();
    current = 0;
}

void Effect::ForgetTexture(const Texture2D* texture)
{
    for (auto& [key, p] : parameters.all)
        if (p->texture == texture)
            p->texture = nullptr;
}

} // namespace Framework
