#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

// How the plug-in's window meets the sizes its host gives it, the same in
// both formats: the size it keeps, and when it asks the host for that size.
// The VST3 view (through our patch of the framework's client) and the AAX
// window use it; it knows no framework. Sizes are in the host's pixels.
namespace grelvane::view
{
struct Size
{
    int width = 0;
    int height = 0;

    friend constexpr bool operator==(Size, Size) = default;
};

// One size, but for the rounding of the window's shape (16:9 seldom falls on
// whole pixels): a pixel either way on each side, which the limits accept.
constexpr bool sameUpToRounding(Size a, Size b)
{
    return std::abs(a.width - b.width) <= 1 && std::abs(a.height - b.height) <= 1;
}

struct Choice
{
    Size taken;       // the size the window keeps
    bool ask = false; // whether to ask the host for it in place of the one given
};

// The size the window keeps for one its host gives it; check(size) answers
// what the editor's limits make of a size, as the format's size check does.
// Past its limits (larger than its largest, or of another shape) the window,
// and the image it is painted through, would be as large as the host's: it
// keeps the largest size its limits allow within the given one, and would ask
// the host for it. Given less than the smallest on a side, it takes what is
// given, though never more than the largest. A size the limits accept but for
// their rounding is taken as given.
template <typename Check>
Choice choose(Size given, Check&& check)
{
    const Size allowed = check(given);
    Size taken = allowed;
    if (allowed.width > given.width || allowed.height > given.height)
    {
        const Size largest = check(Size{1 << 20, 1 << 20});
        taken = {std::min(given.width, largest.width), std::min(given.height, largest.height)};
    }
    else if (sameUpToRounding(allowed, given))
        taken = given;

    return {taken, taken != given && sameUpToRounding(check(taken), taken)};
}

// When the window asks its host for the size it keeps in place of one past its
// limits. A host that insists on its own size (a maximised window) may answer
// with a size of its own (its rounding of the size asked, or another it allows)
// and then give its own size again, from inside the request or later from its
// event loop, for as long as it is asked: each size it gives leads to at most
// one request.
// - The first size the host gives after a request, during it or later, is its
//   answer, whatever it is: it asks nothing and allows no further request.
// - After a request the window asks again only once the host has chosen a size
//   within the limits of its own (not its answer, nor within rounding of the
//   size asked), and then only for a size past the limits it has not asked
//   about before.
// - A request may be sent apart from the size that called for it (the VST3
//   view sends it from its message loop, never from inside the host's call
//   that gave the size), never from inside another: a size given meanwhile
//   replaces or cancels it.
class Requests
{
public:
    // The host gave the window `given`, of which it keeps choice.taken.
    void sizeGiven(Size given, Choice choice)
    {
        const bool answer = asking || awaitingAnswer;
        answered = answered || asking;
        awaitingAnswer = false;
        waiting = false;

        if (!choice.ask)
        {
            if (!answer && choice.taken == given && !(haveAsked && sameUpToRounding(given, lastAsked)))
                armed = true;
            return;
        }
        if (answer || !armed || askedAbout(given))
            return;
        waiting = true;
        wanted = choice.taken;
        wantedFor = given;
    }

    // Whether a request waits to be sent.
    bool hasWaiting() const { return waiting && !asking; }

    // Sends the waiting request, if any, through ask(size): the host's call.
    template <typename Ask>
    void send(Ask&& ask)
    {
        if (!hasWaiting())
            return;
        waiting = false;
        armed = false;
        haveAsked = true;
        lastAsked = wanted;
        asked[nextAsked] = wantedFor;
        nextAsked = (nextAsked + 1) % asked.size();

        asking = true;
        answered = false;
        ask(wanted);
        asking = false;
        awaitingAnswer = !answered;
    }

private:
    bool askedAbout(Size given) const
    {
        return std::any_of(asked.begin(), asked.end(),
                           [given](Size s) { return sameUpToRounding(s, given); });
    }

    bool armed = true;
    bool waiting = false;
    bool asking = false;
    bool answered = false;
    bool awaitingAnswer = false;
    bool haveAsked = false;
    Size wanted, wantedFor, lastAsked;
    // The sizes past the limits asked about lately (an empty one matches no size past them).
    std::array<Size, 8> asked{};
    std::size_t nextAsked = 0;
};
} // namespace grelvane::view
