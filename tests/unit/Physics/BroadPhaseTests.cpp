#include "Physics/BroadPhase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
BroadBounds Box(glm::vec3 centre, glm::vec3 half)
{
    BroadBounds b;
    b.min = centre - half;
    b.max = centre + half;
    b.finite = std::isfinite(b.min.x + b.min.y + b.min.z + b.max.x + b.max.y + b.max.z);
    return b;
}

// What a query must answer: every present body above `after` that overlaps, or any body when one
// of the two is not finite.
std::vector<int32_t> Expected(const std::vector<BroadBounds>& bodies, const std::vector<bool>& present,
                              const BroadBounds& query, int32_t after)
{
    std::vector<int32_t> out;
    for (int32_t i = after + 1; i < static_cast<int32_t>(bodies.size()); ++i)
    {
        if (present[static_cast<size_t>(i)] &&
            (!query.finite || !bodies[static_cast<size_t>(i)].finite || bodies[static_cast<size_t>(i)].Overlaps(query)))
            out.push_back(i);
    }
    return out;
}
} // namespace

// Random worlds of small, large, far and broken bodies, moved, removed and put back between
// queries, grown past their cells and renumbered: every query answers what a pass over all
// bodies would.
TEST(BroadPhaseTest, AnswersEveryQueryAsAPassOverAllBodiesWould)
{
    for (uint32_t seed = 1; seed <= 20; ++seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> place(-40.0f, 40.0f);
        std::uniform_real_distribution<float> size(0.05f, 2.0f);
        std::uniform_int_distribution<int> kind(0, 19);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const auto make = [&]() -> BroadBounds
        {
            switch (kind(random))
            {
            case 0:
                return Box({place(random), 0.0f, place(random)}, {60.0f, 0.5f, 60.0f}); // a floor
            case 1:
                return Box({nan, 0.0f, 0.0f}, glm::vec3(1.0f));
            case 2:
                return Box({1e30f, -1e30f, 0.0f}, glm::vec3(1.0f)); // beyond the grid's coordinates
            default:
                return Box({place(random), place(random) * 0.1f, place(random)}, glm::vec3(size(random)));
            }
        };
        const int32_t count = 300;
        std::vector<BroadBounds> bodies(static_cast<size_t>(count));
        std::vector<bool> present(static_cast<size_t>(count));
        BroadPhase broad;
        broad.Resize(count);
        for (int32_t i = 0; i < count; ++i)
        {
            present[static_cast<size_t>(i)] = kind(random) != 0;
            bodies[static_cast<size_t>(i)] = make();
            if (present[static_cast<size_t>(i)])
                broad.Set(i, bodies[static_cast<size_t>(i)]);
        }
        broad.Prepare();
        std::vector<int32_t> found;
        for (int step = 0; step < 600; ++step)
        {
            const int32_t body = static_cast<int32_t>(random() % count);
            const int change = kind(random);
            if (change < 2)
            {
                present[static_cast<size_t>(body)] = false;
                broad.Clear(body);
            }
            else if (change < 10)
            {
                // A small move, mostly within its cells, or a new place.
                BroadBounds moved = change < 7 ? bodies[static_cast<size_t>(body)] : make();
                if (change < 7 && moved.finite)
                {
                    const glm::vec3 by(size(random) * 0.3f, 0.0f, -size(random) * 0.3f);
                    moved.min += by;
                    moved.max += by;
                }
                bodies[static_cast<size_t>(body)] = moved;
                present[static_cast<size_t>(body)] = true;
                broad.Set(body, moved);
            }
            if (step == 300)
            {
                // Every body grows far past the cells: the next Prepare lays the grid anew.
                for (int32_t i = 0; i < count; ++i)
                {
                    BroadBounds& b = bodies[static_cast<size_t>(i)];
                    const glm::vec3 centre = (b.min + b.max) * 0.5f;
                    b.min = centre + (b.min - centre) * 8.0f;
                    b.max = centre + (b.max - centre) * 8.0f;
                    if (present[static_cast<size_t>(i)])
                        broad.Set(i, b);
                }
            }
            if (step == 450)
            {
                // The last fifty numbers go, and come back absent.
                broad.Resize(count - 50);
                broad.Resize(count);
                for (int32_t i = count - 50; i < count; ++i)
                    present[static_cast<size_t>(i)] = false;
            }
            if (step % 97 == 0)
                broad.Prepare();
            const BroadBounds query = make();
            const int32_t after = static_cast<int32_t>(random() % count) - 1;
            broad.Query(query, after, found);
            ASSERT_EQ(found, Expected(bodies, present, query, after)) << "seed " << seed << ", step " << step;
            if (present[static_cast<size_t>(body)])
            {
                broad.QueryBody(body, after, found);
                ASSERT_EQ(found, Expected(bodies, present, bodies[static_cast<size_t>(body)], after))
                    << "seed " << seed << ", step " << step << ", body " << body;
            }
        }
    }
}
