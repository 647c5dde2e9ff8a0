// A shader replaced while the game runs: the effects that follow their shader's reload look
// their parameters up in the new program, so their next settings reach it.
#include "PostfxGL.h"

#include "TestSupport.h"
#include "postprocessing/BirthEffect.h"
#include "postprocessing/BloomFog.h"
#include "postprocessing/CellsEffect.h"
#include "postprocessing/ImpersonationFeedback.h"
#include "postprocessing/LUT.h"
#include "postprocessing/LensFlare.h"

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace PostfxGL;
using namespace Zividuz::Postprocessing;

namespace {

// Works on a scratch copy of the content, so a test can rewrite a shader file while the files
// behind the base fixture's own managers stay as they were. Effects here must be built on "local"
// and not on the inherited "host", or Reorder would edit one file and the effect would belong to
// another manager.
class ShaderReload : public Postfx {
protected:
    ShaderReload()
    {
        // The managers below are built before this body runs, so they already hold the directory's
        // path when the files arrive. Nothing may be loaded through them before this copy.
        std::filesystem::copy("Content", root.Path(), std::filesystem::copy_options::recursive);
        light = Filled(device, 640, 360, Color::White());
        fog = Filled(device, 640, 360, Color::Transparent());
        local.light = light.get();
        local.fog = fog.get();
    }

    // The file's value uniforms in reverse order (samplers keep theirs: they fix the units),
    // read anew and announced as the reloadable content does.
    Framework::Effect& Reorder(EffectAsset& asset)
    {
        const auto path = root.Path() / (asset.AssetPath() + ".glsl");
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        in.close();
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].starts_with("uniform ") && lines[i].find("sampler2D") == std::string::npos)
                at.push_back(i);
        std::vector<std::string> reordered;
        for (std::size_t i : at)
            reordered.push_back(lines[i]);
        std::reverse(reordered.begin(), reordered.end());
        for (std::size_t k = 0; k < at.size(); ++k)
            lines[at[k]] = reordered[k];
        std::ofstream out(path, std::ios::trunc);
        for (const std::string& line : lines)
            out << line << "\n";
        // Closing flushes the text to disk; the reload on the next line reads the file again and
        // could otherwise see a part of it.
        out.close();
        Framework::Effect& fresh = localHot.Content().Reload<Framework::Effect>(asset.AssetPath());
        // A different address shows that the reload made a second effect instead of refilling the
        // first, which is what lets a test compare old and new.
        EXPECT_NE(&fresh, &asset.Asset());
        // The asset has to hold the new effect before the reload is announced, since a handler
        // that asks the asset for its shader must get the new one.
        asset.SetAsset(fresh);
        asset.RaiseHotReload();
        return fresh;
    }

    // Declared first and so destroyed last: the directory outlasts the managers that load from it.
    TestSupport::TempDir root;
    Framework::ContentManager localContent{root.Path().string(), &device};
    Engine::ReloadableContentManager localReloadable{localContent};
    Engine::HotReloadManager localHot{localReloadable};
    Host local{device, localHot};
    std::unique_ptr<RenderTarget2D> light, fog;
    std::unique_ptr<RenderTarget2D> source = Filled(device, 640, 360, Color::Gray());
    std::unique_ptr<RenderTarget2D> destination = Target(device, 640, 360);
};

// The name must exist in the effect, as the parameter found is dereferenced without a check.
Vector2 Pair(Framework::Effect& e, const char* name) { return e.Parameters()[name]->GetValueVector2(); }
float Single(Framework::Effect& e, const char* name) { return e.Parameters()[name]->GetValueSingle(); }

} // namespace

TEST_F(ShaderReload, PseudoThreeDSendsItsSettingsToTheNewProgram)
{
    LensFlare flare(local);
    flare.SetAmount(0.5f);
    Framework::Effect& old = flare.Shader();
    Framework::Effect& fresh = Reorder(flare.ShaderAsset());
    flare.SetAmount(0.25f);
    flare.SetCameraPosition({3, 4});
    EXPECT_EQ(Single(fresh, "Amount"), 0.25f);
    EXPECT_EQ(Pair(fresh, "CameraPosition"), Vector2(3, 4));
    // The old program keeps the value from before the reload, so the later 0.25 went to the new
    // one alone.
    EXPECT_EQ(Single(old, "Amount"), 0.5f);
    flare.Dispose();
}

TEST_F(ShaderReload, TheCentredEffectsLookUpAgainButDoNotResendTheirSize)
{
    ImpersonationFeedback possession(local);
    BirthEffect birth(local);
    possession.SetLevel(1.0f);
    birth.SetLevel(1.0f);
    // This first draw fixes the size while the old programs are in use. The draw after the reload
    // has the same size, so "ScreenScaler" is not sent again and reads as zero in the new
    // programs.
    possession.Render(device, batch, {0, 0, 640, 360}, *source, *destination);
    birth.Render(device, batch, {0, 0, 640, 360}, *source, *destination);
    Framework::Effect& freshPossession = Reorder(possession.ShaderAsset());
    Framework::Effect& freshBirth = Reorder(birth.ShaderAsset());
    possession.SetDistance(40.0f);
    possession.position = {7, 9};
    birth.position = {5, 6};
    possession.Render(device, batch, {0, 0, 640, 360}, *source, *destination);
    birth.Render(device, batch, {0, 0, 640, 360}, *source, *destination);
    // Compared with the effect's own level and not with 1, because the level moves towards its
    // target with the host's ticks.
    EXPECT_EQ(Single(freshPossession, "Level"), possession.Level());
    EXPECT_GT(Single(freshPossession, "Distance"), 0.0f);
    EXPECT_EQ(Pair(freshPossession, "Position"), Vector2(7, 9));
    EXPECT_EQ(Pair(freshBirth, "Position"), Vector2(5, 6));
    EXPECT_EQ(Single(freshBirth, "Level"), birth.Level());
    // "ScreenScaler" goes out only when the size changes.
    EXPECT_EQ(Pair(freshPossession, "ScreenScaler"), Vector2(0, 0));
    EXPECT_EQ(Pair(freshBirth, "ScreenScaler"), Vector2(0, 0));
    possession.Dispose();
    birth.Dispose();
}

TEST_F(ShaderReload, BloomFogUsesBothNewPrograms)
{
    BloomFog bloom(local);
    Framework::Effect& freshBlur = Reorder(bloom.Bloom());
    Framework::Effect& freshPost = Reorder(bloom.BloomPost());
    bloom.Render(device, batch, {0, 0, 640, 360}, *source, *destination);
    EXPECT_EQ(Pair(freshBlur, "InvTexel"), Vector2(1.0f / 640, 1.0f / 360));
    // Both textures come from the host at draw time; the fixture's constructor put its own targets
    // there.
    EXPECT_EQ(freshPost.Parameters()["FogTexture"]->GetValueTexture2D(), fog.get());
    EXPECT_EQ(freshPost.Parameters()["LightTexture"]->GetValueTexture2D(), light.get());
    EXPECT_EQ(freshPost.Parameters()["ScreenTexture"]->GetValueTexture2D(), nullptr);
    bloom.Dispose();
}

TEST_F(ShaderReload, CellsUseBothNewProgramsButDoNotResendTheirRatios)
{
    CellsEffect cells(local);
    cells.SetLevel(0.5f);
    Framework::Effect& freshLayer = Reorder(cells.Effect());
    Framework::Effect& freshPost = Reorder(cells.EffectPost());
    cells.Render(device, batch, {0, 0, 640, 360}, *source, *destination);
    EXPECT_EQ(Single(freshLayer, "InitColor"), 0.0f);
    // The layers are drawn in six passes, so what is left in the parameter is the last one, index
    // 5. Reading the array as a single vector gives its first entry.
    EXPECT_EQ(Pair(freshLayer, "Cells"), cells.Positions(5)[0]);
    EXPECT_EQ(Single(freshPost, "Level"), 0.5f);
    EXPECT_EQ(freshPost.Parameters()["VoronoiTexture"]->GetValueTexture2D(), cells.Cells1());
    // A parameter that nobody has set since the program was loaded reads as zero, which is how a
    // ratio not sent again shows.
    EXPECT_EQ(Single(freshLayer, "Ratio"), 0.0f);
    EXPECT_EQ(Single(freshPost, "Ratio"), 0.0f);
    cells.Dispose();
}

TEST_F(ShaderReload, TheColourLookupHandsItsTexturesToTheNewProgram)
{
    LUT lut(local);
    lut.SetTexture(localHot.LoadWatched<Framework::Texture2D>(LUT::lutTexturePath));
    lut.SetDitherTexture(localHot.LoadWatched<Framework::Texture2D>(LUT::ditherTexturePath));
    Framework::Effect& fresh = Reorder(lut.ShaderAsset());
    // Nothing is set or drawn between the reload and these checks, so the reload handler itself
    // must have passed on the textures and the multiplier.
    EXPECT_EQ(fresh.Parameters()["LUT"]->GetValueTexture2D(), &lut.Texture()->Asset());
    EXPECT_EQ(fresh.Parameters()["Dither"]->GetValueTexture2D(), &lut.DitherTexture()->Asset());
    EXPECT_EQ(Pair(fresh, "DitherMultiplier"), Vector2(160, 90));
    lut.SetCameraOffset({1, 2}, 0.0f);
    EXPECT_EQ(Pair(fresh, "CameraOffset"), Vector2(1.0f / 640, 2.0f / 360));
    lut.Dispose();
}
