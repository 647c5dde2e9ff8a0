/*
 * Keeps timing samples in a ring and turns them into a line graph with its two bounds written
 * beside it. Samples come in as seconds and are stored as milliseconds, so the plot and its labels
 * share one unit. Plot reads the ring from oldest to newest through operator[], which hides where
 * the ring starts, and returns the same height whether or not it drew, so the caller's layout does
 * not shift.
 */
#include "engine/display/PerformanceGraph.h"

#include "NumericCast.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Engine {

void PerformanceGraph::Series::Add(double seconds)
{
    const double v = seconds * 1000.0;
    // While the ring fills, offset stays 0 and sample i sits in slot i. Once 512 are in, offset
    // marks the oldest sample: the new one overwrites it and the mark moves on, from 511 back to
    // 0.
    if (count <= graphSamplesMask) {
        measurements[static_cast<size_t>(count++)] = v;
    } else {
        measurements[static_cast<size_t>(offset)] = v;
        offset = (offset + 1) & graphSamplesMask;
    }
}

int PerformanceGraph::Plot(const Series& series, IGraphBatches& batches, int x, int y)
{
    if (series.count == 0)
        return plotHeight;
    double min = series[0];
    double max = series[0];
    for (int32_t i = 1; i < series.count; ++i) {
        min = std::min(min, series[i]);
        max = std::max(max, series[i]);
    }
    // Widens the bounds to even milliseconds: samples from 3.2 to 16.9 give bottom 2 and top 18,
    // hence 24 / 16 = 1.5 pixels per millisecond.
    const double top = std::ceil(max / 2) * 2;
    const double bottom = std::floor(min / 2) * 2;
    // Samples that all equal one even number, such as 0, leave no range, and the scale below would
    // divide by zero.
    if (top - bottom == 0 || !std::isfinite(top - bottom))
        return plotHeight;

    const double scale = graphHeight / (top - bottom);
    const auto h = [&](int32_t j) { return static_cast<float>((series[j] - bottom) * scale); };
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    batches.BeginPixel();
    for (int32_t i = 1; i < series.count; ++i)
        batches.PutLine(Framework::Vector2(fx + static_cast<float>(i - 1), fy + graphHeight - h(i - 1)),
                        Framework::Vector2(fx + static_cast<float>(i), fy + graphHeight - h(i)),
                        Framework::Color(255, 255, 0, 255));
    const Framework::Color red(255, 0, 0, 255);
    batches.PutLine(Framework::Vector2(fx, fy), Framework::Vector2(fx + graphSamples, fy), red);
    batches.PutLine(Framework::Vector2(fx, fy + graphHeight), Framework::Vector2(fx + graphSamples, fy + graphHeight),
                    red);
    batches.EndPixel();

    if (const Framework::SpriteFont* font = defaultFont ? defaultFont() : nullptr) {
        text.Clear();
        text.Append(Framework::SaturatingCast<int64_t>(top)).Append("ms");
        batches.DrawText(*font, text, Framework::Vector2(graphSamples, fy), Framework::Color::White());
        text.Clear();
        text.Append(Framework::SaturatingCast<int64_t>(bottom)).Append("ms");
        batches.DrawText(*font, text, Framework::Vector2(graphSamples, fy + graphHeight), Framework::Color::White());
    }
    return plotHeight;
}

} // namespace Zividuz::Engine
