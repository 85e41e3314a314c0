// The window's size rule of both formats: the size it keeps of one its host
// gives it, and when it asks the host for that size, against hosts that
// answer in every way and order.

#include "targets/ViewSize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace grelvane::view
{
// Sizes in the tests' messages.
void PrintTo(const Size& s, std::ostream* out)
{
    *out << s.width << " x " << s.height;
}
} // namespace grelvane::view

using grelvane::view::Choice;
using grelvane::view::Requests;
using grelvane::view::Size;

namespace
{
// The editor's limits: 768 x 432 to 1920 x 1080 at 16:9, as a host's size
// check answers them (each side within its range, the side that breaks the
// shape fitted to the other, rounded).
Size check(Size s)
{
    double w = std::clamp(static_cast<double>(s.width), 768.0, 1920.0);
    double h = std::clamp(static_cast<double>(s.height), 432.0, 1080.0);
    const double ratio = 16.0 / 9.0;
    if (w / h > ratio)
        w = h * ratio;
    else
        h = w / ratio;
    return {static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
}

Choice choose(Size given)
{
    return grelvane::view::choose(given, check);
}
} // namespace

TEST(ViewSize, KeepsTheLargestAllowedWithinASizePastTheLimitsAndTakesTheirRoundingAsGiven)
{
    struct Case
    {
        Size given, taken;
        bool ask;
    };
    const Case cases[] = {
        {{1120, 630}, {1120, 630}, false},   // allowed
        {{3840, 2160}, {1920, 1080}, true},  // larger than the largest
        {{2400, 1350}, {1920, 1080}, true},  //
        {{1174, 1310}, {1174, 660}, true},   // another shape
        {{1921, 1081}, {1921, 1081}, false}, // a pixel over: the rounding of the shape
        {{1919, 1079}, {1919, 1079}, false}, // a pixel under
        {{1174, 661}, {1174, 661}, false},   // the other rounding of 1174 wide
        {{1920, 1082}, {1920, 1080}, true},  // two pixels over: past the limits
        {{500, 500}, {500, 500}, false},     // smaller than the smallest: taken
        {{3000, 400}, {1920, 400}, false},   // too low: never wider than the largest, nothing to ask
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "given " << c.given.width << " x " << c.given.height);
        const auto choice = choose(c.given);
        EXPECT_EQ(choice.taken, c.taken);
        EXPECT_EQ(choice.ask, c.ask);
    }
}

namespace
{
// A window with its host: the host gives sizes, its event loop turns (the
// window sends a waiting request there), and it answers each request with
// sizes given from inside it, as the case says.
class Host
{
public:
    // What the host gives the window from inside a request for `asked`.
    std::function<std::vector<Size>(Size asked)> answerInside = [](Size) { return std::vector<Size>{}; };

    void give(Size size) { requests.sizeGiven(size, choose(size)); }

    void turn()
    {
        requests.send(
            [this](Size asked)
            {
                asked_.push_back(asked);
                ++depth;
                deepest = std::max(deepest, depth);
                if (depth < 8)
                    for (const Size& s : answerInside(asked))
                    {
                        give(s);
                        turn(); // a host whose loop turns inside its own call
                    }
                --depth;
            });
    }

    const std::vector<Size>& asked() const { return asked_; }
    int deepest = 0;

private:
    Requests requests;
    std::vector<Size> asked_;
    int depth = 0;
};

const Size maximised{3840, 2160}, largest{1920, 1080};
} // namespace

// A maximised host answers a request with a size of its own (its rounding of
// the size asked, or a smaller one it allows) and gives its maximised size
// again, from inside the request or later, in either order, once or more:
// asked once, never from inside its own request.
TEST(ViewSize, AHostThatInsistsIsAskedOnceWhateverAndWheneverItAnswers)
{
    const auto rounded = [](Size asked) { return Size{asked.width + 1, asked.height + 1}; };
    const auto smaller = [](Size) { return Size{1600, 900}; };
    struct Case
    {
        std::string name;
        std::function<Size(Size)> answer;
        bool inside;         // the answer comes from inside the request
        bool maximisedFirst; // the maximised size comes before the answer
        int timesAnswered;   // the answer given this many times in a row
    };
    const Case cases[] = {
        {"rounding, inside", rounded, true, false, 1},
        {"smaller, inside", smaller, true, false, 1},
        {"smaller, inside, maximised first", smaller, true, true, 1},
        {"rounding, later", rounded, false, false, 1},
        {"smaller, later", smaller, false, false, 1},
        {"smaller, later, maximised first", smaller, false, true, 1},
        {"smaller twice, later", smaller, false, false, 2},
        {"smaller twice, later, maximised first", smaller, false, true, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto answerOf = [&c](Size asked)
        {
            std::vector<Size> sizes(static_cast<std::size_t>(c.timesAnswered), c.answer(asked));
            if (c.maximisedFirst)
                sizes.insert(sizes.begin(), maximised);
            else
                sizes.push_back(maximised);
            return sizes;
        };

        Host host;
        std::vector<Size> later;
        if (c.inside)
            host.answerInside = answerOf;
        std::size_t answeredUpTo = 0;

        host.give(maximised);
        for (int turn = 0; turn < 50; ++turn)
        {
            host.turn();
            if (!c.inside)
            {
                // Each request is answered at the following turns, one size a turn.
                for (; answeredUpTo < host.asked().size(); ++answeredUpTo)
                    for (const Size& s : answerOf(host.asked()[answeredUpTo]))
                        later.push_back(s);
                if (!later.empty())
                {
                    host.give(later.front());
                    later.erase(later.begin());
                }
            }
        }
        EXPECT_EQ(host.asked(), std::vector<Size>{largest});
        EXPECT_EQ(host.deepest, 1);
    }
}

// After a request, the window asks again only once the host has chosen a size
// within the limits of its own, and then only for a size past the limits it
// has not asked about before: a host that insists is not asked again however
// many such sizes it gives, a user who un-maximises and maximises to another
// size is.
TEST(ViewSize, AsksAgainOnlyAfterTheHostsOwnChoiceAndOncePerSizeItGives)
{
    Host host;
    // The host refuses: from inside the request it gives its own size again.
    host.answerInside = [](Size) { return std::vector<Size>{{2400, 1350}}; };

    host.give({2400, 1350});
    host.turn();
    EXPECT_EQ(host.asked().size(), 1u);

    host.answerInside = [](Size) { return std::vector<Size>{}; };
    for (const Size s : {Size{2400, 1350}, Size{2560, 1440}, Size{1174, 1310}})
    {
        host.give(s);
        host.turn();
    }
    EXPECT_EQ(host.asked().size(), 1u) << "asked again while the host insists";

    // Its rounding of the size asked is that size, not a choice of its own.
    host.give({1921, 1081});
    host.give({2560, 1440});
    host.turn();
    EXPECT_EQ(host.asked().size(), 1u) << "its rounding of the size asked counted as its own choice";

    // The user picks a size within the limits, then maximises again.
    host.give({1120, 630});
    host.give({2400, 1350}); // asked about before
    host.turn();
    EXPECT_EQ(host.asked().size(), 1u) << "asked twice for one size the host gives";
    host.give({2560, 1440});
    host.turn();
    EXPECT_EQ(host.asked(), (std::vector<Size>{largest, largest}));
}

// A request waits for the host's event loop: sizes given meanwhile replace it
// (past the limits) or cancel it (within them), and none is sent while one is
// under way.
TEST(ViewSize, AWaitingRequestFollowsTheLatestSize)
{
    {
        Host host;
        host.give({1174, 1310});
        host.give({2400, 1350});
        host.turn();
        host.turn();
        EXPECT_EQ(host.asked(), std::vector<Size>{largest});
    }
    {
        Host host;
        host.give({2400, 1350});
        host.give({1600, 900});
        host.turn();
        EXPECT_TRUE(host.asked().empty());
    }
    {
        // A request the host answers at some later turn: whatever size it
        // gives first is its answer, not a choice of its own.
        Host host;
        host.give({2400, 1350});
        host.turn();
        host.turn();
        host.give({1600, 900});
        host.give({3000, 1700});
        host.turn();
        EXPECT_EQ(host.asked(), std::vector<Size>{largest});
    }
}
