/*
 * Tests #include in effect files: how paths are resolved, which includes are refused and with what
 * message, and that the effects in the source tree's Content folder compile. The fixture writes
 * small shader files into a temporary content root, and the effect under test gets its colour from
 * a Fill() function that lives in an included file. A successful include is proved by drawing one
 * pixel and comparing its colour, a refused one by the text of the exception.
 */
#include "ContentManager.h"
#include "GLTestGame.h"
#include "GraphicsException.h"
#include "RenderTarget2D.h"
#include "TestSupport.h"

#include <fstream>

using namespace GLTest;

namespace {

struct IncludeFixture : Fixture {
    // Must be declared before root, which is initialised from its path.
    TestSupport::TempDir dir;
    std::filesystem::path root = dir.Path() / "Content";

    void Write(const std::filesystem::path& relative, const std::string& text)
    {
        std::filesystem::create_directories((root / relative).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the next line loads it. Writing an existing file replaces its content, which
        // the reload test relies on.
        std::ofstream(root / relative) << text;
    }

    // A pass that fills the quad with Fill(), which the includes provide.
    static std::string FillEffect(const std::string& includeLine)
    {
        return includeLine + "\n#vertex\nuniform mat4 WorldViewProjection;\nin vec4 inPosition;\n"
                             "void VertexMain() { gl_Position = WorldViewProjection * inPosition; }\n"
                             "#fragment\nout vec4 outColor;\nvoid FragmentMain() { outColor = Fill(); }\n";
    }

    Color Drawn(Effect& drawn)
    {
        RenderTarget2D target(device, 1, 1);
        device.SetRenderTarget(&target);
        // Black differs from the colours the tests expect, so a quad that was not drawn cannot
        // pass for a good result.
        device.Clear(Color::Black());
        drawn.Parameters()["WorldViewProjection"]->SetValue(Matrix::CreateOrthographicOffCenter(0, 1, 1, 0, 0, 1));
        drawn.CurrentTechnique().Passes()[0].Apply();
        DrawQuad(0, 0, 1, 1, Color::White());
        // The target is released before it is read, and before it is destroyed at the end of this
        // function.
        device.SetRenderTarget(nullptr);
        return Read(target)[0];
    }
};

} // namespace

TEST_F(IncludeFixture, NestedIncludesComeFromTheContentRootAndAReloadReadsThemAgain)
{
    Write("Shaders/Fill.glsl", FillEffect("#include \"Shaders/Common/Fill.glsl\""));
    // The nested path is looked up from the content root. Taken from this file's own folder it
    // would mean Shaders/Common/Palette/Value.glsl, which does not exist yet.
    Write("Shaders/Common/Fill.glsl", "#include \"Palette/Value.glsl\"\nvec4 Fill() { return vec4(Value, 1.0); }\n");
    Write("Palette/Value.glsl", "const vec3 Value = vec3(1.0, 0.0, 0.0);\n");

    ContentManager content(root.string(), &device);
    Effect& loaded = content.Load<Effect>("Shaders/Fill");
    EXPECT_EQ(Drawn(loaded), Color(255, 0, 0, 255));

    // Only the innermost file changes, so green proves that the reload goes through the whole
    // chain again.
    Write("Palette/Value.glsl", "const vec3 Value = vec3(0.0, 1.0, 0.0);\n");
    loaded.Reload();
    EXPECT_EQ(Drawn(loaded), Color(0, 255, 0, 255));

    // Without a content root the effect's own folder is the root.
    Write("Shaders/Local.glsl", FillEffect("#include \"Common/Fill.glsl\""));
    // With Shaders as the root, the nested path now leads here and not to the green
    // Palette/Value.glsl, so blue tells which root was used.
    Write("Shaders/Common/Palette/Value.glsl", "const vec3 Value = vec3(0.0, 0.0, 1.0);\n");
    Write("Shaders/Common/Fill.glsl", "#include \"Common/Palette/Value.glsl\"\nvec4 Fill() { return vec4(Value, 1.0); }\n");
    EXPECT_EQ(Drawn(*Effect::FromFile(device, root / "Shaders/Local.glsl")), Color(0, 0, 255, 255));
}

TEST_F(IncludeFixture, IncludesOutsideTheRootCyclesAndDeepNestingAreRefusedNamingTheFile)
{
    const std::string fill = "vec4 Fill() { return vec4(1.0); }\n";
    // The file really exists and is valid, so refusing it must be due to where it lies and not to
    // a failed read.
    std::ofstream(dir.Path() / "Outside.glsl") << fill;
    // Nothing has been written under the root yet, and the link needs an existing folder.
    std::filesystem::create_directories(root);
    std::filesystem::create_symlink(dir.Path() / "Outside.glsl", root / "Link.glsl");
    Write("Cycle/A.glsl", "#include \"Cycle/B.glsl\"\n");
    Write("Cycle/B.glsl", "\n#include \"Cycle/A.glsl\"\n");
    Write("Self.glsl", "#include \"Self.glsl\"\n");
    Write("BadPass.glsl", "#pass P0 A B\n");
    Write("BadGlsl.glsl", "vec4 Fill() { return undefinedThing; }\n");
    // Deep/1.glsl includes Deep/2.glsl ... up to Deep/9.glsl, which defines Fill.
    for (int i = 1; i <= 9; ++i)
        Write("Deep/" + std::to_string(i) + ".glsl",
              i < 9 ? "#include \"Deep/" + std::to_string(i + 1) + ".glsl\"\n" : fill);

    struct Case {
        const char* include;
        const char* message;
    };
    // The "Cycle/../../" path starts inside the root and climbs out, and the link lies inside but
    // leads outside; both must be refused like a plain "../". In the Deep chain, files 1 to 8 use
    // up the eight levels, so it is the include of file 9 that fails.
    const Case cases[] = {
        {"#include \"/etc/hosts\"", "line 1: #include \"/etc/hosts\" must name a file under the content root"},
        {"#include \"../Outside.glsl\"", "must name a file under the content root"},
        {"#include \"Cycle/../../Outside.glsl\"", "must name a file under the content root"},
        {"#include \"Link.glsl\"", "must name a file under the content root"},
        {"#include \"Cycle\\A.glsl\"", "must name a file under the content root"},
        {"#include \"\"", "must name a file under the content root"},
        {"#include Cycle/A.glsl", "needs a path in double quotes"},
        {"#include \"Missing.glsl\" // and more", "needs a path in double quotes"},
        {"#include \"Missing.glsl\"", "#include \"Missing.glsl\": the file cannot be read"},
        {"#include \"Cycle/A.glsl\"",
         "line 2 of \"Cycle/B.glsl\": #include \"Cycle/A.glsl\" includes itself: Top.glsl -> Cycle/A.glsl -> Cycle/B.glsl -> Cycle/A.glsl"},
        {"#include \"Self.glsl\"", "includes itself: Top.glsl -> Self.glsl -> Self.glsl"},
        {"#include \"Top.glsl\"", "includes itself: Top.glsl -> Top.glsl"},
        {"#include \"Deep/1.glsl\"", "line 1 of \"Deep/8.glsl\": #include \"Deep/9.glsl\" nests deeper than 8 files"},
        {"#include \"BadPass.glsl\"", "line 1 of \"BadPass.glsl\": #pass outside a #technique"},
        {"#include \"BadGlsl.glsl\"", "source 1 is \"BadGlsl.glsl\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.include);
        // Top.glsl is rewritten for each case, and the effect's name in the messages, "Top", comes
        // from this file's name.
        Write("Top.glsl", FillEffect(c.include));
        try {
            Effect::FromFile(device, root / "Top.glsl", root);
            ADD_FAILURE() << "accepted";
        } catch (const GraphicsException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Effect \"Top\""), std::string::npos) << e.what();
        }
    }

    // Eight levels are allowed.
    Write("Deep/8.glsl", fill);
    // Deep/8.glsl now defines Fill itself, so the chain ends exactly at the limit.
    Write("Top.glsl", FillEffect("#include \"Deep/1.glsl\""));
    EXPECT_EQ(Drawn(*Effect::FromFile(device, root / "Top.glsl", root)), Color::White());

    // An effect made from text has no folder to include from.
    try {
        // The named file exists under the root, so the failure comes from the missing folder and
        // not from the path.
        Effect fromText(device, FillEffect("#include \"Deep/8.glsl\""), "Text");
        ADD_FAILURE() << "accepted";
    } catch (const GraphicsException& e) {
        EXPECT_NE(std::string(e.what()).find("#include needs an effect loaded from a file"), std::string::npos) << e.what();
    }
}

TEST_F(Fixture, EveryShippedEffectCompiles)
{
    const auto content = TestSupport::SourceDir() / "Content";
    int effects = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(content)) {
        const auto relative = entry.path().lexically_relative(content);
        // Files under a Common folder are pieces for #include, not effects.
        if (entry.path().extension() != ".glsl" || relative.generic_string().find("Common/") != std::string::npos)
            continue;
        SCOPED_TRACE(relative.generic_string());
        std::unique_ptr<Effect> loaded;
        // A failure is recorded without ending the loop, so one run lists all the effects that do
        // not compile.
        EXPECT_NO_THROW(loaded = Effect::FromFile(device, entry.path(), content));
        ++effects;
    }
    // Without a lower bound the test would also pass if the walk matched no effect at all.
    EXPECT_GE(effects, 6);
}
