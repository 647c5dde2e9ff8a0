#pragma once
// The title shown when the player enters another area: a banner with a band and a stinger for
// an area not seen before in this playthrough, a plain caption at the bottom for one seen
// before; the same banner announces the count of collected containment units.
#include "engine/localization/LocToken.h"
#include "engine/time/TimeTracker.h"

#include "Point.h"
#include "Vector2.h"

#include <string>
#include <string_view>

namespace Zividuz::Scene {

// The overworld's record of visited areas, keyed by the area token, "_" and the parameter.
class IVisitedAreas {
public:
    virtual ~IVisitedAreas() = default;
    virtual bool IsAreaVisited(const std::string& key) const = 0;
    virtual void VisitArea(const std::string& key) = 0;
};

class AreaTitle {
public:
    static constexpr float animationSeconds = 5.0f;
    static constexpr float delaySeconds = 1.0f;
    static constexpr int32_t secretOffset = 20;
    static constexpr int32_t bannerRise = 48;

    // Where and how the title is drawn at one moment.
    struct Layout {
        bool plainCaption = false;
        float textAlpha = 0;
        float bandScale = 0;
        Framework::Point centre;       // the band's centre (banner only)
        Framework::Point textPosition; // the text's top-left
    };

    explicit AreaTitle(const Engine::IEngineTime& clock);

    // A chamber of an area was entered; visited may be null (nothing recorded, every area new).
    // The level's first area shows a title only when the player came from another level.
    void SetArea(const Engine::LocToken& area, const std::string& param, bool displayJingle, IVisitedAreas* visited,
                 bool continuingFromPreviousLevel);
    // Announces a containment-unit count with the banner.
    void SetSecretCount(const Engine::LocToken& counterToken, int32_t count);
    // Starts a scheduled title once its delay is over and the fade is below half; true when
    // it started one that plays the stinger.
    bool StartIfDue(float fadeLevel);
    bool IsShowing() const { return !animation.IsFinished(); }
    bool IsScheduled() const { return isNewAreaScheduled; }
    float Progress() const { return animation.Progress(); }
    // For a text of the given size on a W × H screen at progress p.
    Layout Compute(float p, int32_t width, int32_t height, Framework::Vector2 textSize) const;
    static float TextAlpha(float p);
    static float BandScale(float p);

    const Engine::LocToken& AreaName() const { return areaName; }
    const std::string& AreaParam() const { return areaParam; }
    bool IsVisitedTitle() const { return isNewAreaVisited; }
    Framework::Point Offset() const { return newAreaOffset; }
    static std::string Key(const Engine::LocToken& area, std::string_view param);

private:
    Engine::LocToken areaName;
    std::string areaParam;
    Engine::TimeTracker animation, delay;
    bool isNewAreaScheduled = false, isNewAreaVisited = false;
    Framework::Point newAreaOffset{0, 0};
};

} // namespace Zividuz::Scene
