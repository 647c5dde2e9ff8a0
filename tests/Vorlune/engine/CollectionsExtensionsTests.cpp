/*
 * Checks the list and random helpers by controlling or mirroring the random numbers they draw. A
 * second generator with the same seed predicts each result and shows how many draws were made,
 * while a scripted one fixes the answers and records the ranges asked for. The remaining tests pin
 * down ties, empty lists and NaN for the helpers that need no randomness.
 */
#include "engine/math/CollectionsExtensions.h"
#include "engine/math/RandomExtensions.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <vector>

using namespace Zividuz::Engine;
using Framework::Vector2;

namespace {

// Answers Next(maxValue) from a script and records each maxValue asked for.
class ScriptedRandom : public EngineRandom {
public:
    // The base class needs a seed, but the answers of Next(maxValue) come from the script alone.
    explicit ScriptedRandom(std::deque<int32_t> answers) : EngineRandom(1), answers(std::move(answers)) {}
    int32_t Next(int32_t maxValue) override
    {
        asked.push_back(maxValue);
        // The script must hold an answer for each call, because front() on an empty deque is
        // undefined.
        const int32_t k = answers.front();
        answers.pop_front();
        return k;
    }
    std::deque<int32_t> answers;
    std::vector<int32_t> asked;
};

// Ordered like a ray-cast hit: by squared distance.
struct Hit {
    float sqrDistance = 0;
    int id = -1;
    // The id takes no part in the order, so tests can use it to tell which of two equal hits was
    // returned.
    int CompareTo(const Hit& other) const { return CompareOwnOrder(sqrDistance, other.sqrDistance); }
};

} // namespace

TEST(RandomExtensions, DrawsInTheStatedOrder)
{
    EngineRandom r(5), twin(5);
    EXPECT_EQ(RandomExtensions::NextFloat(r), static_cast<float>(twin.Sample()));
    EXPECT_EQ(RandomExtensions::NextFloatRange(r, 2.0f, 4.0f), static_cast<float>(twin.Sample()) * 2.0f + 2.0f);
    // The twin draws the angle before the radius; swapping the two would change both values and
    // fail the comparison.
    const float angle = static_cast<float>(twin.Sample() * 6.283185307179586);
    const float radius = static_cast<float>(twin.Sample());
    const Vector2 inside = RandomExtensions::InsideUnitCircle(r);
    EXPECT_EQ(inside, Vector2(std::cos(angle), std::sin(angle)) * radius);
    EXPECT_LE(inside.Length(), 1.0f);
    const Vector2 on = RandomExtensions::OnUnitCircle(r);
    EXPECT_NEAR(on.Length(), 1.0f, 1e-6f);
    twin.Sample(); // one draw for the angle
    // Equal next numbers show that both generators have made the same number of draws.
    EXPECT_EQ(r.Next(), twin.Next());
}

TEST(CollectionsExtensions, GetRandomDrawsOnlyWhenThereIsAChoice)
{
    EngineRandom r(8), twin(8);
    EXPECT_EQ(CollectionsExtensions::GetRandom(std::vector<std::string>{}, r), "");
    // An empty list gives a default value and uses up no random number; a draw here would put r
    // out of step with the twin below.
    EXPECT_EQ(CollectionsExtensions::GetRandom(std::vector<int>{}, r), 0);
    const std::vector<int> list = {10, 20, 30, 40};
    EXPECT_EQ(CollectionsExtensions::GetRandom(list, r), list[static_cast<size_t>(twin.Next(4))]);
    EXPECT_EQ(r.Next(), twin.Next());
}

TEST(CollectionsExtensions, ShuffleIsFisherYatesFromTheEnd)
{
    // With an empty script, a list of one element has to be shuffled without asking for a number.
    ScriptedRandom none({});
    std::vector<char> one = {'a'};
    CollectionsExtensions::Shuffle(one, none);
    EXPECT_TRUE(none.asked.empty());

    ScriptedRandom two({0});
    std::vector<char> pair = {'a', 'b'};
    CollectionsExtensions::Shuffle(pair, two);
    EXPECT_EQ(two.asked, std::vector<int32_t>{2});
    EXPECT_EQ(pair, (std::vector<char>{'b', 'a'}));

    // k = 0 each time: swap 0 with 3, then 0 with 2, then 0 with 1.
    ScriptedRandom zeros({0, 0, 0});
    std::vector<char> four = {'a', 'b', 'c', 'd'};
    CollectionsExtensions::Shuffle(four, zeros);
    EXPECT_EQ(zeros.asked, (std::vector<int32_t>{4, 3, 2}));
    EXPECT_EQ(four, (std::vector<char>{'b', 'c', 'd', 'a'}));

    ScriptedRandom picks({1, 2, 0});
    std::array<int, 4> numbers = {1, 2, 3, 4};
    // The list goes from 1 2 3 4 to 1 4 3 2, stays so when the third element is swapped with
    // itself, and ends as 4 1 3 2.
    CollectionsExtensions::Shuffle(numbers, picks); // swap 1-3, 2-2, 0-1
    EXPECT_EQ(numbers, (std::array<int, 4>{4, 1, 3, 2}));
}

TEST(CollectionsExtensions, Reverse)
{
    std::vector<int> odd = {1, 2, 3, 4, 5};
    CollectionsExtensions::Reverse(odd);
    EXPECT_EQ(odd, (std::vector<int>{5, 4, 3, 2, 1}));
    std::array<int, 4> even = {1, 2, 3, 4};
    CollectionsExtensions::Reverse(even);
    EXPECT_EQ(even, (std::array<int, 4>{4, 3, 2, 1}));
    std::vector<int> empty;
    CollectionsExtensions::Reverse(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(CollectionsExtensions, MinKeepsTheFirstSmallest)
{
    // An empty list gives a default-built Hit, recognisable by its id of -1.
    EXPECT_EQ(CollectionsExtensions::Min(std::vector<Hit>{}).id, -1);
    const std::vector<Hit> hits = {{5, 0}, {2, 1}, {2, 2}, {3, 3}};
    EXPECT_EQ(CollectionsExtensions::Min(hits).id, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Hit> withNaN = {{5, 0}, {nan, 1}, {1, 2}};
    EXPECT_EQ(CollectionsExtensions::Min(withNaN).id, 1); // NaN orders below every number
}

TEST(CollectionsExtensions, BinarySearchInsertIndex)
{
    const auto compare = [](int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); };
    const struct {
        std::vector<int> list;
        int element;
        int32_t expected;
    } cases[] = {
        {{1, 3, 5}, 0, 0}, {{1, 3, 5}, 2, 1}, {{1, 3, 5}, 3, 2}, {{1, 3, 5}, 9, 3},
        {{}, 4, 0}, {{1}, 0, 0}, {{1}, 1, 1}, {{1, 3}, 10, 2},
        {{1, 3, 5, 7, 9}, 8, 4}, {{1, 3, 5, 7, 9}, 6, 3}, {{1, 3, 5, 7, 9}, 10, 5}, {{1, 3, 5, 7, 9}, 2, 1},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 4, 4}, {{1, 2, 3, 4, 5, 6, 7, 8}, 0, 0},
    };
    // An equal element goes after those already there: 3 into {1, 3, 5} gives index 2, not 1. The
    // result may equal the list's size, which means appending.
    for (const auto& c : cases)
        EXPECT_EQ(CollectionsExtensions::BinarySearchInsertIndex(c.list, c.element, compare), c.expected)
            << "element " << c.element << " into " << c.list.size() << " items";
}
