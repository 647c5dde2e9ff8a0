/*
 * Turns a JSON list of animations into the bytes of an animation suite. ParseConfig deserializes
 * and checks the list, and ReadConfig feeds it from a file. Bake copies the list into the baker's
 * own configs, lets the baker fetch model, texture and clips through Loader, and hands the
 * resulting pixels and sheet to the suite writer. Bake repeats none of the list checks, so it
 * expects a config that passed ParseConfig.
 */
#include "SuiteBaker.h"

#include "ContentManager.h"
#include "ContentReaderRegistry.h"
#include "JsonException.h"
#include "JsonSerializer.h"
#include "SuiteWriter.h"
#include "Texture2D.h"
#include "animation/AnimationSuiteEntry.h"
#include "engine/content/JsonUtils.h"
#include "models/ModelContentReaders.h"

#include <stdexcept>

namespace SuiteBaker {

// ParseConfig's messages quote "name", "model" and "animations" as they are spelled in these two
// descriptions, so a renamed field needs its message changed too.
void BakeAnimation::Describe(Reflection::TypeBuilder<BakeAnimation>& type)
{
    type.Name("SuiteBaker.BakeAnimation", suiteBakerModule);
    type.Field("name", &BakeAnimation::name);
    type.Field("assetA", &BakeAnimation::assetA);
    type.Field("assetB", &BakeAnimation::assetB);
    type.Field("fadeAsset", &BakeAnimation::fadeAsset);
    type.Field("fadeBlendTime", &BakeAnimation::fadeBlendTime);
    type.Field("framerate", &BakeAnimation::framerate);
    type.Field("angleA", &BakeAnimation::angleA);
    type.Field("angleB", &BakeAnimation::angleB);
    type.Field("duration", &BakeAnimation::duration);
    type.Field("meshPart", &BakeAnimation::meshPart);
    type.Field("copyFrom", &BakeAnimation::copyFrom);
    type.Field("reversed", &BakeAnimation::reversed);
}

void BakeConfig::Describe(Reflection::TypeBuilder<BakeConfig>& type)
{
    type.Name("SuiteBaker.BakeConfig", suiteBakerModule);
    type.Field("model", &BakeConfig::model);
    type.Field("texture", &BakeConfig::texture);
    type.Field("clips", &BakeConfig::clips);
    type.Field("animations", &BakeConfig::animations);
}

namespace {

// Never returns, so the checks in ParseConfig stop at the first fault found.
[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

// Lets the baker ask for an asset by its role while the config supplies the name. It holds
// references only, so the content manager and the config must outlive it.
class Loader : public Zividuz::Graphics3D::I3DContentLoader {
public:
    Loader(Framework::ContentManager& content, const BakeConfig& config) : content(content), config(config) {}
    Zividuz::Graphics3D::RiggedModel& LoadRiggedModel() override
    {
        return content.Load<Zividuz::Graphics3D::RiggedModel>(config.model);
    }
    Framework::Texture2D* LoadTexture() override
    {
        // ParseConfig lets an empty texture name through; the baker then gets null and no load is
        // tried.
        return config.texture.empty() ? nullptr : &content.Load<Framework::Texture2D>(config.texture);
    }
    const Zividuz::Graphics3D::SkeletalAnimation& LoadSkeletalAnimation(const std::string& path) override
    {
        return content.Load<Zividuz::Graphics3D::SkeletalAnimation>(path);
    }
    Framework::Texture2D* LoadExtraSpritesheetTexture() override { return nullptr; }
    const Zividuz::Graphics::SpritesheetFile* LoadExtraSpritesheet() override { return nullptr; }

private:
    Framework::ContentManager& content;
    const BakeConfig& config;
};

// Keeps a reference to the sink, so the function passed in must outlive the logger. An empty
// function drops the lines.
class Logger : public Zividuz::Graphics3D::I3DContentLogger {
public:
    explicit Logger(const std::function<void(const std::string&)>& sink) : sink(sink) {}
    void Log(const std::string& format, std::span<const std::string> arguments) override
    {
        if (!sink)
            return;
        std::string line;
        for (size_t i = 0; i < format.size(); ++i) {
            // Only one-digit placeholders are filled: "Processing {0}..." with "idle" gives k = 0
            // and "Processing idle...". A character below '0' wraps to a huge k, and the last
            // character gets arguments.size(), so both fail the range test and the text is copied
            // as it stands.
            const size_t k = i + 1 < format.size() ? static_cast<size_t>(format[i + 1] - '0') : arguments.size();
            if (format[i] == '{' && i + 2 < format.size() && format[i + 2] == '}' && k < arguments.size()) {
                line += arguments[k];
                i += 2;
            } else {
                line += format[i];
            }
        }
        sink(line);
    }

private:
    const std::function<void(const std::string&)>& sink;
};

} // namespace

BakeConfig ParseConfig(const std::string& text, const std::string& fileName)
{
    BakeConfig config;
    try {
        VorluneJson::JsonSerializer serializer;
        config = serializer.Deserialize<BakeConfig>(text);
    } catch (const VorluneJson::JsonException& e) {
        Fail(fileName + ": " + e.what());
    }
    if (config.model.empty())
        Fail(fileName + ": no \"model\" to bake");
    if (config.animations.empty())
        Fail(fileName + ": no \"animations\" to bake");
    for (const BakeAnimation& animation : config.animations) {
        if (animation.name.empty())
            Fail(fileName + ": an animation without a \"name\"");
        if (animation.framerate < 1 || animation.framerate > 255)
            Fail(fileName + ": \"" + animation.name + "\" has the frame rate " + std::to_string(animation.framerate) +
                 ", outside 1 to 255");
    }
    return config;
}

BakeConfig ReadConfig(const std::filesystem::path& file)
{
    std::string text;
    // Only the reading is guarded; ParseConfig runs outside the try, so its messages don't get the
    // "cannot read" prefix.
    try {
        text = Zividuz::Engine::JsonUtils::ReadText(file);
    } catch (const std::exception& e) {
        Fail("cannot read " + file.string() + ": " + e.what());
    }
    return ParseConfig(text, file.string());
}

std::vector<uint8_t> Bake(Framework::GraphicsDevice& device, const std::filesystem::path& contentRoot,
                          const BakeConfig& config, const std::function<void(const std::string&)>& log)
{
    // The content manager is given a pointer to this registry, so readers is declared before it
    // and destroyed after it. The model readers are added before anything is loaded.
    Framework::ContentReaderRegistry readers = Framework::ContentReaderRegistry::Default();
    Zividuz::Graphics3D::RegisterModelReaders(readers);
    Framework::ContentManager content(contentRoot.string(), &device, &readers);

    std::vector<Zividuz::Graphics3D::AnimationConfig> configs;
    std::vector<Zividuz::Graphics::AnimationSuiteEntry> entries;
    for (const BakeAnimation& source : config.animations) {
        Zividuz::Graphics3D::AnimationConfig animation;
        animation.name = source.name;
        animation.assetA = source.assetA;
        animation.assetB = source.assetB;
        animation.fadeAsset = source.fadeAsset;
        animation.fadeBlendTime = source.fadeBlendTime;
        animation.framerate = source.framerate;
        animation.angleA = source.angleA;
        animation.angleB = source.angleB;
        animation.duration = source.duration;
        animation.meshPart = source.meshPart;
        animation.copyFrom = source.copyFrom;
        animation.reversed = source.reversed;
        // The entry is built once the fields are set, since IsTransition is asked of the filled
        // config, and before animation is moved away. Entries and configs both keep the list's
        // order.
        entries.push_back({animation.name, animation.framerate, animation.IsTransition()});
        configs.push_back(std::move(animation));
    }

    Zividuz::Graphics3D::SkeletalToSprite baker(device);
    Logger logger(log);
    baker.SetLogger(&logger);
    baker.SetAnimationDirectory(config.clips);
    Loader loader(content, config);
    baker.LoadAnimations(loader, configs);
    const auto sheet = baker.Process(nullptr, nullptr);
    if (sheet == nullptr)
        Fail("no model was loaded from " + config.model);
    const std::vector<uint8_t>& pixels = baker.OutputData();
    return SuiteWriter::Write(Zividuz::Graphics3D::SkeletalToSprite::pageSize,
                              Zividuz::Graphics3D::SkeletalToSprite::pageSize, pixels, *sheet, entries);
}

} // namespace SuiteBaker
