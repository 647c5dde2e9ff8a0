/*
 * Decides which area title is shown, when it starts and where it is placed; drawing is left to the
 * caller. SetArea and SetSecretCount store the text and start the delay, StartIfDue later turns
 * that schedule into a running animation, and Compute turns a progress value into positions and
 * opacity. Both setters write the same fields, so a newly scheduled title replaces one still
 * waiting or showing.
 */
#include "scene/AreaTitle.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Scene {

// Both trackers start finished, so nothing is showing before the first title is scheduled.
AreaTitle::AreaTitle(const Engine::IEngineTime& clock) : animation(clock, animationSeconds), delay(clock, delaySeconds)
{
    animation.Finish();
    delay.Finish();
}

std::string AreaTitle::Key(const Engine::LocToken& area, std::string_view param)
{
    std::string key = area.token;
    key += '_';
    key += param;
    return key;
}

void AreaTitle::SetArea(const Engine::LocToken& area, const std::string& param, bool displayJingle, IVisitedAreas* visited,
                        bool continuingFromPreviousLevel)
{
    if (areaName == Engine::LocToken::EMPTY && !continuingFromPreviousLevel)
        displayJingle = false;
    if (area == Engine::LocToken::EMPTY)
        return;
    if (area == areaName && param == areaParam)
        return;
    const std::string key = Key(area, param);
    // Read before VisitArea below, which would otherwise make a new area look seen.
    const bool seen = visited && visited->IsAreaVisited(key);
    areaName = area;
    areaParam = param;
    newAreaOffset = Framework::Point(0, 0);
    if (visited)
        visited->VisitArea(key);
    if (displayJingle) {
        isNewAreaVisited = seen;
        animation.Finish();
        delay.Set();
        isNewAreaScheduled = true;
    }
}

void AreaTitle::SetSecretCount(const Engine::LocToken& counterToken, int32_t count)
{
    areaName = counterToken;
    areaParam = std::to_string(count);
    isNewAreaVisited = false;
    animation.Finish();
    delay.Set();
    newAreaOffset = Framework::Point(0, secretOffset);
    isNewAreaScheduled = true;
}

bool AreaTitle::StartIfDue(float fadeLevel)
{
    if (!isNewAreaScheduled || !delay.IsFinished() || fadeLevel >= 0.5f)
        return false;
    isNewAreaScheduled = false;
    animation.Set();
    return !isNewAreaVisited;
}

float AreaTitle::TextAlpha(float p) { return std::clamp(std::min(8 * p - 1, 8 - 8 * p), 0.0f, 1.0f); }

// The band is already full at p = 0.125, when the text only begins to appear.
float AreaTitle::BandScale(float p) { return std::min(1.0f, std::min(8 * p, 8 - 8 * p)); }

AreaTitle::Layout AreaTitle::Compute(float p, int32_t width, int32_t height, Framework::Vector2 textSize) const
{
    Layout layout;
    layout.plainCaption = isNewAreaVisited;
    layout.textAlpha = TextAlpha(p);
    const auto down = [](float v) { return static_cast<int32_t>(std::floor(v)); };
    if (isNewAreaVisited) {
        layout.textPosition = Framework::Point(down(static_cast<float>(width) / 2 - std::floor(textSize.X / 2)),
                                               down(static_cast<float>(height) - textSize.Y - 2));
        return layout;
    }
    // On a 1280 × 720 screen with no offset and a 200 × 40 text, the centre is (640, 312) and the
    // text starts at (540, 292).
    layout.centre = Framework::Point(down(static_cast<float>(width) / 2) + newAreaOffset.X,
                                     down(static_cast<float>(height) / 2 - bannerRise) + newAreaOffset.Y);
    layout.bandScale = BandScale(p);
    layout.textPosition = Framework::Point(layout.centre.X - down(textSize.X / 2), layout.centre.Y - down(textSize.Y / 2));
    return layout;
}

} // namespace Zividuz::Scene
