/*
 * Shows one centered line of text that fades out; a new message replaces the current one and
 * restarts its time.
 */
#include "gameplay/objects/ingamemenu/HudMessage.h"

#include "engine/localization/Localization.h"
#include "engine/services/GameSystem.h"
#include "engine/services/IEngine.h"
#include "graphics/IBatches.h"

#include "Color.h"
#include "SpriteFont.h"

#include <algorithm>

namespace Zividuz::Gameplay::Objects::InGameMenu {

namespace {

const Framework::SpriteFont* DefaultFont(Engine::GameSystem& system)
{
    const Engine::Localization* localization = system.Engine().Localization();
    return localization ? localization->DefaultFont() : nullptr;
}

} // namespace

HudMessage::HudMessage(Engine::GameSystem& system) : system(system), messageTracker(system.Engine(), seconds) {}

void HudMessage::DisplayMessage(std::string text)
{
    message = std::move(text);
    const Framework::SpriteFont* font = DefaultFont(system);
    // Measured once here for Draw to center with, so the text and its size must change together.
    measurement = font ? font->MeasureString(message) : Framework::Vector2();
    messageTracker.Set();
}

void HudMessage::Draw(Engine::IBatches& batches)
{
    if (messageTracker.IsFinished())
        return;
    const Framework::SpriteFont* font = DefaultFont(system);
    if (!font)
        return;
    // Full strength for the first half, then a linear fade: progress 0.25 gives 1, 0.75 gives 0.5.
    const float alpha = std::min(1.0f, (1.0f - messageTracker.Progress()) * 2.0f);
    // A width of 1280 and a text of 200 start at 540.
    const float x = static_cast<float>(system.Engine().PixelWidth() / 2) - measurement.X * 0.5f;
    batches.DrawText(*font, message, Framework::Vector2(x, top), Framework::Color::White() * alpha);
}

} // namespace Zividuz::Gameplay::Objects::InGameMenu
