/*
 * Feeds the frame timing meter from hand-set counters and checks which lines and labels the graph
 * draws from its samples. The meter reads time and allocated bytes through callbacks, so a test
 * moves time by changing a local variable. The graph takes seconds, keeps milliseconds and draws
 * through IGraphBatches, which is replaced here by a recorder.
 */
#include "LocalizationTestSupport.h"
#include "engine/display/PerformanceGraph.h"
#include "engine/display/PerformanceMeter.h"

#include <gtest/gtest.h>

using namespace Zividuz::Engine;
using Framework::Color;
using Framework::Vector2;

namespace {

// Keeps the arguments of each line and text in call order. The font and colour of a text are
// dropped, so tests can check only its wording and place.
struct RecordingGraphBatches : IGraphBatches {
    struct Line {
        Vector2 a, b;
        Color colour;
    };
    struct Text {
        std::string text;
        Vector2 position;
    };
    int begins = 0, ends = 0;
    std::vector<Line> lines;
    std::vector<Text> texts;
    void BeginPixel() override { ++begins; }
    void PutLine(Vector2 a, Vector2 b, Color colour) override { lines.push_back({a, b, colour}); }
    void EndPixel() override { ++ends; }
    void DrawText(const Framework::SpriteFont&, std::string_view text, Vector2 position, Color) override
    {
        texts.push_back({std::string(text), position});
    }
};

} // namespace

TEST(PerformanceMeter, FramerateRefreshesAfterASecond)
{
    int64_t now = 0;
    // The clock counts nanoseconds and is captured by reference, so each assignment to now is what
    // the meter reads next.
    PerformanceMeter meter([&] { return now; }, [] { return int64_t{0}; });
    now = 500'000'000;
    for (int i = 0; i < 59; ++i)
        meter.CountFramerate();
    EXPECT_EQ(meter.Framerate(), 0.0);
    now = 1'020'000'000; // the counter passes 1 s at 1.02 s with 59 frames counted
    // This call finds more than a second gone and divides the 59 earlier frames by 1.02 s, giving
    // 57.84. It then counts itself as the first frame of the next period.
    meter.CountFramerate();
    EXPECT_NEAR(meter.Framerate(), 57.8, 0.05);

    // The count restarted with the frame just counted.
    now += 1'000'000'000; // exactly 1 s: not yet past it
    meter.CountFramerate();
    EXPECT_NEAR(meter.Framerate(), 57.8, 0.05);
    now += 100; // one tick past it
    // Two frames, the one that caused the last refresh and the one at exactly 1 s, over 1.0000001
    // s give just under 2.
    meter.CountFramerate();
    EXPECT_NEAR(meter.Framerate(), 2.0, 1e-6);
}

TEST(PerformanceMeter, TimesAreWholeTicksOfTheirStopwatches)
{
    int64_t now = 1'000;
    int64_t bytes = 100;
    PerformanceMeter meter([&] { return now; }, [&] { return bytes; });
    meter.StartMeasuring();
    meter.SubStartMeasuring();
    now += 2'000'000'150; // 2 s and 1.5 ticks
    // A tick is 100 ns, so the extra 150 ns count as one whole tick and the half is cut off.
    EXPECT_DOUBLE_EQ(meter.MeasureUpdate(), 2.0000001);
    EXPECT_DOUBLE_EQ(meter.SubMeasureSound(), 2.0000001);
    now += 1'000'000'000;
    // MeasureUpdate did not restart the main stopwatch, so the render time runs from
    // StartMeasuring and includes the update: 2 s plus 1 s and the same single tick.
    EXPECT_DOUBLE_EQ(meter.MeasureRender(), 3.0000001);
    // Restarts the sub stopwatch alone, which is why physics shows 5 ms and not the three seconds
    // before it.
    meter.SubStartMeasuring();
    now += 5'000'000;
    EXPECT_DOUBLE_EQ(meter.SubMeasurePhysics(), 0.005);
    EXPECT_DOUBLE_EQ(meter.UpdateTime(), 2.0000001);
    EXPECT_DOUBLE_EQ(meter.RenderTime(), 3.0000001);
    EXPECT_DOUBLE_EQ(meter.SoundTime(), 2.0000001);
    EXPECT_DOUBLE_EQ(meter.PhysicsTime(), 0.005);

    meter.StarMeasuringAllocations();
    bytes += 64;
    EXPECT_EQ(meter.MeasureAllocations(), 64);
}

TEST(PerformanceGraph, KeepsTheLast512SamplesOldestFirst)
{
    GarbageFreeString text(32);
    PerformanceGraph graph(text, {});
    for (int i = 0; i < 600; ++i)
        graph.SetUpdateTime(i / 1000.0);
    const auto& series = graph.Updates();
    EXPECT_EQ(series.count, 512);
    // Of samples 0 to 599 the last 512 remain, so the oldest is 600 - 512 = 88 and index 511 holds
    // 599.
    for (int32_t i = 0; i < 512; ++i)
        ASSERT_DOUBLE_EQ(series[i], 88 + i) << i;
}

TEST(PerformanceGraph, PlotsBetweenEvenBoundsWithLabelsAtTheRight)
{
    GarbageFreeString text(32);
    const auto font = TestSupport::MakeFixedFont();
    PerformanceGraph graph(text, [&] { return font.get(); });
    // The lowest sample, 12.3, goes down to the even bound 12 and the highest, 16.9, up to 18.
    for (double ms : {12.3, 16.9, 15.0})
        graph.SetRenderTime(ms / 1000.0);
    RecordingGraphBatches batches;
    EXPECT_EQ(graph.PlotDrawTime(batches, 2, 40), 28);

    EXPECT_EQ(batches.begins, 1);
    EXPECT_EQ(batches.ends, 1);
    // Three samples make two joining segments, one pixel apart in x, and the two bounds add a
    // horizontal line each, 512 pixels wide.
    ASSERT_EQ(batches.lines.size(), 4u);
    const Color yellow(255, 255, 0, 255), red(255, 0, 0, 255);
    // Bounds 12 and 18: 24 pixels for 6 ms.
    const auto y = [](double ms) { return static_cast<float>(40 + 24 - (ms - 12) * 4); };
    EXPECT_EQ(batches.lines[0].a, Vector2(2, y(12.3)));
    EXPECT_EQ(batches.lines[0].b, Vector2(3, y(16.9)));
    EXPECT_EQ(batches.lines[1].a, Vector2(3, y(16.9)));
    EXPECT_EQ(batches.lines[1].b, Vector2(4, y(15.0)));
    EXPECT_EQ(batches.lines[0].colour, yellow);
    EXPECT_EQ(batches.lines[2].a, Vector2(2, 40));
    EXPECT_EQ(batches.lines[2].b, Vector2(514, 40));
    EXPECT_EQ(batches.lines[3].a, Vector2(2, 64));
    EXPECT_EQ(batches.lines[3].b, Vector2(514, 64));
    EXPECT_EQ(batches.lines[3].colour, red);

    ASSERT_EQ(batches.texts.size(), 2u);
    EXPECT_EQ(batches.texts[0].text, "18ms");
    EXPECT_EQ(batches.texts[0].position, Vector2(512, 40));
    EXPECT_EQ(batches.texts[1].text, "12ms");
    EXPECT_EQ(batches.texts[1].position, Vector2(512, 64));
}

TEST(PerformanceGraph, DrawsNothingWithoutARange)
{
    GarbageFreeString text(32);
    const auto font = TestSupport::MakeFixedFont();
    PerformanceGraph graph(text, [&] { return font.get(); });
    RecordingGraphBatches empty;
    EXPECT_EQ(graph.PlotTotalTime(empty, 0, 0), 28); // no sample yet
    // 14 is even already, so both bounds fall on it and the range is zero. The plot is skipped but
    // still returns its height of 28.
    for (int i = 0; i < 5; ++i)
        graph.SetTotalTime(0.014);
    RecordingGraphBatches even;
    EXPECT_EQ(graph.PlotTotalTime(even, 0, 0), 28);
    for (const RecordingGraphBatches* b : {&empty, &even}) {
        EXPECT_EQ(b->begins, 0);
        EXPECT_TRUE(b->lines.empty());
        EXPECT_TRUE(b->texts.empty());
    }

    // The same odd number still has bounds two apart.
    for (int i = 0; i < 5; ++i)
        graph.SetUpdateTime(0.013);
    RecordingGraphBatches odd;
    graph.PlotUpdateTime(odd, 0, 0);
    // Five samples give four segments, plus the lines for the bounds 12 and 14.
    EXPECT_EQ(odd.lines.size(), 6u);
    ASSERT_EQ(odd.texts.size(), 2u);
    EXPECT_EQ(odd.texts[0].text, "14ms");
    EXPECT_EQ(odd.texts[1].text, "12ms");
}
