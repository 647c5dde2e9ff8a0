#pragma once
// The last 512 update, draw and total frame times (milliseconds), each plotted as a
// 512 x 24 pixel line graph with its bounds labelled.
#include "engine/text/GarbageFreeString.h"
#include "graphics/IGraphBatches.h"

#include <array>
#include <cstdint>
#include <functional>

namespace Zividuz::Engine {

class PerformanceGraph {
public:
    static constexpr int graphSamples = 512;
    static constexpr int graphSamplesMask = 511;
    static constexpr int graphHeight = 24;
    // How far the caller moves down after each plot.
    static constexpr int plotHeight = 28;

    // The labels are built in `text` (the host's reusable text), in the font `defaultFont`
    // gives at the time of drawing (none: no labels).
    using FontSource = std::function<const Framework::SpriteFont*()>;
    PerformanceGraph(GarbageFreeString& text, FontSource defaultFont) : text(text), defaultFont(std::move(defaultFont))
    {
    }

    void SetUpdateTime(double seconds) { updates.Add(seconds); }
    void SetRenderTime(double seconds) { draws.Add(seconds); }
    void SetTotalTime(double seconds) { totals.Add(seconds); }

    int PlotUpdateTime(IGraphBatches& batches, int x, int y) { return Plot(updates, batches, x, y); }
    int PlotDrawTime(IGraphBatches& batches, int x, int y) { return Plot(draws, batches, x, y); }
    int PlotTotalTime(IGraphBatches& batches, int x, int y) { return Plot(totals, batches, x, y); }

    struct Series {
        std::array<double, graphSamples> measurements{};
        int32_t count = 0;
        int32_t offset = 0;
        void Add(double seconds);
        // Sample i counted from the oldest.
        double operator[](int32_t i) const { return measurements[static_cast<size_t>((i + offset) & graphSamplesMask)]; }
    };
    const Series& Updates() const { return updates; }

private:
    int Plot(const Series& series, IGraphBatches& batches, int x, int y);

    Series updates;
    Series draws;
    Series totals;
    GarbageFreeString& text;
    FontSource defaultFont;
};

} // namespace Zividuz::Engine
