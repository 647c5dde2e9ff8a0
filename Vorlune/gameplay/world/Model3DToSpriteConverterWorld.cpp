/*
 * Shows baked human animations from one sprite sheet so they can be judged by eye. The constructor
 * loads the effect and the sheet and picks the first animation; Update counts frames and reads the
 * keys; Draw wraps the batch manager in a drawing interface and passes it to DrawFrame. DrawFrame
 * does all the layout through that interface, so it runs the same with any other implementation.
 * The animation index and the frame counter are the state shared between Update and DrawFrame.
 */
#include "gameplay/world/Model3DToSpriteConverterWorld.h"

#include "Effect.h"
#include "GraphicsDevice.h"
#include "Keys.h"
#include "Texture2D.h"
#include "engine/content/HotReloadManager.h"
#include "engine/errors/EngineException.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameModeParams.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/Spritesheet.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "postprocessing/FadeOut.h"

#include <cmath>

namespace Zividuz::Graphics3D {

using Framework::Color;
using Framework::Vector2;

namespace {

bool EndsWith(std::string_view text, std::string_view end)
{
    // The length test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the ending.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The host's batch manager: the world's frame at camera (0, 0).
class BatchManagerDrawing : public IConverterDrawing {
public:
    // Keeps references only and is built anew for each Draw, so it must not be stored beyond that
    // call.
    BatchManagerDrawing(Engine::IEngine& engine, Graphics::BatchManager& batches, float elapsed, float lerp)
        : engine(engine), batches(batches), elapsed(elapsed), lerp(lerp)
    {
    }
    void Begin(Framework::Effect* effect, Framework::EffectParameter* matrix, Framework::EffectParameter* texture) override
    {
        // Time and camera data are set before the matrix is updated and the batches open. End
        // closes the batches in the reverse order.
        batches.UpdateRenderData(Framework::Point(0, 0), lerp, engine.Time(),
                                 Framework::TimeSpan::FromSeconds(static_cast<double>(elapsed)));
        Framework::GraphicsDevice& device = *engine.Device();
        device.Clear(Color::Black());
        device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
        batches.UpdateRenderTargetMatrix();
        batches.BeginFastSprite(effect, matrix, texture);
        batches.BeginPixel();
        batches.BeginText();
    }
    void DrawText(std::string_view text, Vector2 position, Color color) override
    {
        // Without a default font the labels are left out and the sprites are still drawn.
        if (const Framework::SpriteFont* font = engine.DefaultFont())
            batches.DrawText(*font, text, position, color);
    }
    void DrawSprite(const Graphics::Sprite& sprite, Vector2 position, Color color) override
    {
        sprite.Draw(position, color);
    }
    void PutLine(int layer, Vector2 a, Vector2 b, Color color) override
    {
        if (layer >= 0)
            batches.BeginLayer(layer);
        batches.PutLine(a, b, color);
        if (layer >= 0)
            batches.EndLayer();
    }
    void End() override
    {
        batches.EndText();
        batches.EndPixel();
        batches.EndFastSprite();
    }

private:
    Engine::IEngine& engine;
    Graphics::BatchManager& batches;
    float elapsed;
    float lerp;
};

} // namespace

Model3DToSpriteConverterWorld::Model3DToSpriteConverterWorld(Engine::IEngine& engine)
    : GameSystem(engine)
{
    engine.SetUILayerVisible(true);
    SetFadeToZero();
    startTime = engine.Time();

    // With hot reload running, the effect comes from its content manager instead of the engine's;
    // the variants texture below comes from the engine's in both cases.
    Framework::ContentManager& shaders =
        engine.HotReload() != nullptr ? static_cast<Framework::ContentManager&>(engine.HotReload()->Content())
                                      : engine.Content();
    spriteEffect = &shaders.Load<Framework::Effect>(effectPath);
    effectMatrix = spriteEffect->Parameters()["WorldViewProjection"];
    effectTexture = spriteEffect->Parameters()["Texture"];
    Framework::Texture2D& variantsTexture = engine.Content().Load<Framework::Texture2D>(variantsPath);
    // Tested for null, so an effect without this parameter still loads.
    if (Framework::EffectParameter* variant = spriteEffect->Parameters()["Variant"])
        variant->SetValue(variantsTexture);

    RollVariants();

    if (engine.Sprites() == nullptr || !engine.Sprites()->TryGetSpritesheet(sheetName, baseSpritesheet))
        throw Engine::EngineException(std::string("The sprite sheet \"") + sheetName +
                                      "\" is not loaded: the converter shows its baked animations.");

    // A list of its own, so that index can step through it by position.
    spriteAnimations = animations.mutableAnimations;
    for (size_t i = 0; i < spriteAnimations.size(); ++i) {
        const auto& names = spriteAnimations[i].second.spriteNames;
        // Opens on the first animation whose first sprite name begins with "picking_up"; if there
        // is none, index stays 0.
        if (!names.empty() && names.front().starts_with("picking_up")) {
            index = static_cast<int32_t>(i);
            break;
        }
    }
}

// Builds the converter for the game mode system and raises an exception for a missing engine
// before it is dereferenced.
Engine::Owned<Engine::GameSystem> Model3DToSpriteConverterWorld::Make(Engine::GameModeParams& params)
{
    if (params.engine == nullptr)
        throw Engine::EngineException("The converter needs the engine.");
    return Engine::MakeOwned<Model3DToSpriteConverterWorld>(*params.engine);
}

void Model3DToSpriteConverterWorld::SetFadeToZero()
{
    if (Postprocessing::FadeOut* fade = engineSystem.FadeOutEffect())
        fade->SetLevel(0.0f);
}

// The fade is cleared again here, whatever level it has reached since the constructor ran.
void Model3DToSpriteConverterWorld::OnFinishLoading() { SetFadeToZero(); }

double Model3DToSpriteConverterWorld::SecondsSinceStart() { return engineSystem.Time() - startTime; }

void Model3DToSpriteConverterWorld::RollVariants()
{
    // Gives values from 0 to 1. The divisor rounds up to 2147483648 as a float, and so do the
    // highest draws, so exactly 1.0 can occur.
    for (float& variant : variants)
        variant = static_cast<float>(random.Next(0, 2147483647)) / 2147483647.0f;
}

void Model3DToSpriteConverterWorld::Update()
{
    // Counted before the keyboard test, because the animation has to advance in steps without any
    // key change as well.
    ++animationStartFrame;
    const Framework::KeyboardState keyboard = Framework::Keyboard::GetState();
    // Leaving on an unchanged state makes one key press move one animation, however long it is
    // held.
    if (keyboard == oldKeyboard)
        return;
    oldKeyboard = keyboard;
    if (keyboard.IsKeyDown(Framework::Keys::Space))
        RollVariants();
    // An empty list gives -1, so D does nothing; neither key wraps around at the ends.
    const int32_t last = static_cast<int32_t>(spriteAnimations.size()) - 1;
    if (keyboard.IsKeyDown(Framework::Keys::D) && index < last) {
        ++index;
        animationStartFrame = 0;
    }
    if (keyboard.IsKeyDown(Framework::Keys::A) && index >= 1) {
        --index;
        // Restarts the clock so the new animation begins at its first frame. D and A pressed
        // together cancel out but still restart it.
        animationStartFrame = 0;
    }
}

void Model3DToSpriteConverterWorld::Draw(float elapsed, float lerp)
{
    Graphics::BatchManager* batches = engineSystem.Batches();
    if (batches == nullptr || engineSystem.Device() == nullptr)
        return;
    BatchManagerDrawing drawing(engineSystem, *batches, elapsed, lerp);
    DrawFrame(drawing);
}

void Model3DToSpriteConverterWorld::DrawMultichannelSprite(IConverterDrawing& drawing, const Graphics::Sprite& sprite,
                                                           Vector2 position, float variant)
{
    // The variant travels as alpha: 0.5 becomes 127 and 1.0 becomes 255.
    Color color(0, 0, 0, static_cast<int>(variant * 255.0f));
    sprite.GetMultichannelColor(color);
    drawing.DrawSprite(sprite, position, color);
}

// Draws the current animation, one label per sprite name and three coloured copies of its present
// frame. No path returns early after Begin, so End is reached and the batches are closed.
void Model3DToSpriteConverterWorld::DrawFrame(IConverterDrawing& drawing)
{
    drawing.Begin(spriteEffect, effectMatrix, effectTexture);
    if (index >= 0 && static_cast<size_t>(index) < spriteAnimations.size()) {
        int row = 0;
        for (const std::string& name : spriteAnimations[static_cast<size_t>(index)].second.spriteNames) {
            // Rows are 20 apart, starting at 100. Skipped names do not use up a row, so the labels
            // stay without gaps.
            const Vector2 textPosition(360.0f, 100.0f + 20.0f * static_cast<float>(row));
            // Asked before the "_reversed" test, so a missing reversed collection is still
            // reported while an existing one is passed over silently.
            if (!baseSpritesheet->ContainsTexture(name)) {
                drawing.DrawText("Spritesheet not found: " + name, textPosition, Color::White());
                ++row;
                continue;
            }
            if (name.find("_reversed") != std::string::npos)
                continue;
            drawing.DrawText(name, textPosition, Color::White());
            ++row;
            const Graphics::SpriteCollection& collection = (*baseSpritesheet)[name];
            const int32_t count = collection.Count();
            // A collection without frames or time has nothing to step through.
            if (count <= 0 || !(collection.duration > 0.0f))
                continue;
            // Turns 60 updates per second into a frame number. With 8 frames over 0.5 seconds,
            // update 20 gives 5.33 and so frame 5; update 40 gives 10.67, cut to 10, and wraps to
            // frame 2.
            const double steps = static_cast<double>(count) / collection.duration *
                                 static_cast<double>(animationStartFrame) / 60.0;
            const int32_t frame = static_cast<int32_t>(std::fmod(std::trunc(steps), static_cast<double>(count)));
            // The lookup is unchecked: it relies on the wrap above, which keeps the frame between
            // 0 and count - 1.
            const Graphics::Sprite& sprite = collection.GetUnchecked(static_cast<size_t>(frame));
            const bool marked = EndsWith(name, "_back_arm") || EndsWith(name, "_front_arm") || EndsWith(name, "_torso");
            for (int j = 0; j < maxDisplayedAnimations; ++j) {
                const float x = 140.0f + 80.0f * static_cast<float>(j);
                // The copies stand at x 140, 220 and 300, left of the labels at 360. Legs sit 26
                // pixels lower than the other parts.
                const Vector2 position(x, EndsWith(name, "_legs") ? 226.0f : 200.0f);
                DrawMultichannelSprite(drawing, sprite, position, variants[static_cast<size_t>(j)]);
                if (marked) {
                    const Graphics::SpriteAttachment& attachment = sprite.Attachment();
                    const Vector2 from = position + attachment.pixelOffset;
                    // With the sprite at (140, 200), an offset of (10, -10) and a direction of (1,
                    // 0), the marker runs from (150, 190) to (170, 190).
                    drawing.PutLine(attachmentLayer, from, from + attachment.direction * 20.0f, Color::Red());
                }
                drawing.PutLine(-1, Vector2(x, 232.0f), Vector2(x, 250.0f), Color::Yellow());
            }
        }
    }
    drawing.End();
}

} // namespace Zividuz::Graphics3D
