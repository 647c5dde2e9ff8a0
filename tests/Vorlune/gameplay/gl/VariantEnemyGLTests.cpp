// The variant-enemy shader through the reloadable content: its parameters follow each reload,
// and a shader without "Variant" (a mod's, say) leaves the variant unset instead of failing.
#include "../../graphics/gl/BatchGLSupport.h"
#include "../../host/gl/LimeHost.h"

#include "ContentManager.h"
#include "Effect.h"
#include "EffectParameter.h"
#include "TestSupport.h"
#include "engine/content/HotReloadManager.h"
#include "engine/content/ReloadableContentManager.h"
#include "gameplay/VariantEnemy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Zividuz;
using Gameplay::VariantEnemy;

namespace {

// A sprite shader that colours the page's texel from the variant texture, or without the
// variant texture when `withVariant` is false.
std::string Shader(bool withVariant)
{
    // The uniform names matter: the tests look up WorldViewProjection, Texture and Variant under
    // exactly these names in the effect's parameters.
    std::string text = "#common\nuniform mat4 WorldViewProjection;\n#vertex\nin vec4 inPosition;\nin vec4 inColor;\n"
                       "in vec2 inTexCoord;\nout vec4 color;\nout vec2 uv;\nvoid VertexMain()\n{\n"
                       "    gl_Position = WorldViewProjection * inPosition;\n    color = inColor;\n    uv = inTexCoord;\n}\n"
                       "#fragment\nuniform sampler2D Texture;\n";
    if (withVariant)
        text += "uniform sampler2D Variant;\n";
    text += "in vec4 color;\nin vec2 uv;\nout vec4 outColor;\nvoid FragmentMain()\n{\n    vec4 c = texture(Texture, uv);\n";
    // The variant has to be sampled, not just declared, because a GLSL compiler may drop a uniform
    // that does not affect the output. The vertex alpha picks the column and 0.5 the middle of the
    // single row.
    if (withVariant)
        text += "    c *= texture(Variant, vec2(color.a, 0.5));\n";
    text += "    outColor = c * color;\n}\n";
    return text;
}

// Gives each test an empty temporary content folder and a real device. The content manager, the
// reloadable content and the hot reload are each built on the one before, so their declaration
// order matters. A test calls WriteShader before it makes a VariantEnemy, whose constructor loads
// the shader.
class VariantEnemyGL : public testing::Test {
protected:
    // Replaces the file on disk only. An enemy that already exists keeps its loaded shader until
    // Reload is called.
    void WriteShader(bool withVariant)
    {
        const auto file = root.Path() / (std::string(VariantEnemy::effectPath) + ".glsl");
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the text is complete on
        // disk before anything loads it.
        std::ofstream(file, std::ios::trunc) << Shader(withVariant);
    }
    // Reads the file anew and announces it, as the reloadable content does.
    Framework::Effect& Reload(VariantEnemy& enemy)
    {
        auto& wrapper = enemy.MultichannelEffectWrapper();
        Framework::Effect& fresh = hot.Content().Reload<Framework::Effect>(VariantEnemy::effectPath);
        // The new effect goes into the wrapper before the reload is announced, so that whoever
        // reacts to it finds the new parameters and not the old ones.
        wrapper.SetAsset(fresh);
        wrapper.RaiseHotReload();
        return fresh;
    }

    Graphics::GLTesting::DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    TestSupport::TempDir root;
    Framework::ContentManager content{root.Path().string(), &device};
    Engine::ReloadableContentManager reloadable{content};
    Engine::HotReloadManager hot{reloadable};
    // Serves only as an identity: the tests compare its address and draw nothing with it.
    std::unique_ptr<Framework::Texture2D> variants = Graphics::GLTesting::SolidTexture(device, Framework::Color::Red(), 4, 1);
};

} // namespace

TEST_F(VariantEnemyGL, ReadsTheThreeParametersAndFollowsAReload)
{
    WriteShader(true);
    VariantEnemy enemy(hot);
    Framework::Effect& first = enemy.MultichannelEffect();
    // A second load of the same path gives the same object, so the enemy uses the content
    // manager's shader and not a copy.
    EXPECT_EQ(&first, &content.Load<Framework::Effect>(VariantEnemy::effectPath));
    EXPECT_EQ(enemy.MultichannelMatrixParameter(), first.Parameters()["WorldViewProjection"]);
    EXPECT_EQ(enemy.MultichannelTextureParameter(), first.Parameters()["Texture"]);
    // Asserted first, because the comparison below would also pass if both sides were null.
    ASSERT_NE(enemy.MultichannelVariantTextureParameter(), nullptr);
    EXPECT_EQ(enemy.MultichannelVariantTextureParameter(), first.Parameters()["Variant"]);
    enemy.SetupEffect(variants.get());
    EXPECT_EQ(first.Parameters()["Variant"]->GetValueTexture2D(), variants.get());

    Framework::Effect& second = Reload(enemy);
    // If the reload gave back the same object, the comparisons that follow would prove nothing.
    ASSERT_NE(&second, &first);
    EXPECT_EQ(&enemy.MultichannelEffect(), &second);
    EXPECT_EQ(enemy.MultichannelMatrixParameter(), second.Parameters()["WorldViewProjection"]);
    EXPECT_EQ(enemy.MultichannelTextureParameter(), second.Parameters()["Texture"]);
    EXPECT_EQ(enemy.MultichannelVariantTextureParameter(), second.Parameters()["Variant"]);
    // The new effect has its own parameters, so the variant texture has to be set on it again.
    enemy.SetupEffect(variants.get());
    EXPECT_EQ(second.Parameters()["Variant"]->GetValueTexture2D(), variants.get());
    enemy.Dispose();
}

TEST_F(VariantEnemyGL, AShaderWithoutVariantLeavesTheVariantUnset)
{
    WriteShader(false);
    VariantEnemy enemy(hot);
    // A null variant parameter is a valid state: the matrix is still bound, and SetupEffect has to
    // accept a texture it has nowhere to put.
    EXPECT_EQ(enemy.MultichannelVariantTextureParameter(), nullptr);
    EXPECT_NE(enemy.MultichannelMatrixParameter(), nullptr);
    EXPECT_NO_THROW(enemy.SetupEffect(variants.get()));

    // Swapped for one with "Variant", and back again.
    WriteShader(true);
    Framework::Effect& with = Reload(enemy);
    ASSERT_NE(enemy.MultichannelVariantTextureParameter(), nullptr);
    enemy.SetupEffect(variants.get());
    EXPECT_EQ(with.Parameters()["Variant"]->GetValueTexture2D(), variants.get());

    WriteShader(false);
    Framework::Effect& without = Reload(enemy);
    // The parameter found in the previous shader must not linger, so the pointer has to go back to
    // null.
    EXPECT_EQ(enemy.MultichannelVariantTextureParameter(), nullptr);
    EXPECT_EQ(enemy.MultichannelTextureParameter(), without.Parameters()["Texture"]);
    // Without a variant parameter, a null texture is accepted as well.
    EXPECT_NO_THROW(enemy.SetupEffect(nullptr));
    enemy.Dispose();
}

TEST_F(VariantEnemyGL, DisposingReleasesTheWrapperNotTheShader)
{
    WriteShader(true);
    VariantEnemy enemy(hot);
    // The reference stays usable after Dispose, because the content manager keeps the shader.
    Framework::Effect& shader = enemy.MultichannelEffect();
    enemy.Dispose();
    EXPECT_EQ(enemy.MultichannelVariantTextureParameter(), nullptr);
    // After disposal the two getters differ: the variant parameter reads as null, while asking for
    // the effect throws.
    EXPECT_THROW(enemy.MultichannelEffect(), Engine::EngineException);
    // The content manager still holds the same shader, whole.
    EXPECT_EQ(&content.Load<Framework::Effect>(VariantEnemy::effectPath), &shader);
    EXPECT_NE(shader.Parameters()["Variant"], nullptr);
}

TEST_F(VariantEnemyGL, AMissingShaderFailsNamingIt)
{
    // No shader was written, so the folder is empty and the constructor itself has to fail. The
    // exception is caught by hand because its message is checked, and ADD_FAILURE reports a
    // constructor that returns normally.
    try {
        VariantEnemy enemy(hot);
        ADD_FAILURE() << "made without its shader";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("MultichannelVariant"), std::string::npos) << e.what();
    }
}

// In the game the shader comes through the host's own reloadable content, reached from the world.
class HostVariantEnemy : public HostTest::LimeHost {};

TEST_F(HostVariantEnemy, TheShaderComesThroughTheHostsHotReload)
{
    // Here the enemy is made from a world and not from a hot reload object, so it has to find the
    // reloadable content through the world's host.
    HostTest::World world(*host, calls, "level");
    // Before the host has its reloadable content, a clear error.
    try {
        VariantEnemy early(world);
        ADD_FAILURE() << "made without the host's reloadable content";
    } catch (const Engine::EngineException& e) {
        EXPECT_NE(std::string(e.what()).find(VariantEnemy::effectPath), std::string::npos) << e.what();
    }

    // From here on the host has its reloadable content, and the same world that failed above can
    // be used again.
    host->Initialize();
    ASSERT_NE(host->HotReload(), nullptr);
    const auto shipped = TestSupport::SourceDir() / "Content" / (std::string(VariantEnemy::effectPath) + ".glsl");
    // What can be checked depends on the source tree. Without the shader file only the error
    // message is tested, and the test ends there.
    if (!std::filesystem::exists(shipped)) {
        // Until the game ships the shader, loading names the missing asset.
        try {
            VariantEnemy missing(world);
            ADD_FAILURE() << "made without " << shipped;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("MultichannelVariant"), std::string::npos) << e.what();
        }
        return;
    }
    VariantEnemy enemy(world);
    // Loading through the host's content gives the object the enemy already holds, which shows
    // that both use the same content manager.
    Framework::Effect& shader = host->HotReload()->Content().Load<Framework::Effect>(VariantEnemy::effectPath);
    EXPECT_EQ(&enemy.MultichannelEffect(), &shader);
    EXPECT_EQ(enemy.MultichannelMatrixParameter(), shader.Parameters()["WorldViewProjection"]);
    EXPECT_EQ(enemy.MultichannelTextureParameter(), shader.Parameters()["Texture"]);
    EXPECT_EQ(enemy.MultichannelVariantTextureParameter(), shader.Parameters()["Variant"]);
    EXPECT_NE(enemy.MultichannelVariantTextureParameter(), nullptr);
    enemy.Dispose();
}
