#pragma once

// A module's band keeps its high edge at least three times its low edge,
// within 20 Hz .. 20 kHz. These are the rules the editor applies to its band
// sliders and to the band edges typed into their labels.
namespace grelvane::band
{
inline constexpr double minimum = 20.0;
inline constexpr double maximum = 20000.0;
inline constexpr double ratio = 3.0;

struct Edges
{
    double low = minimum;
    double high = maximum;

    bool operator==(const Edges&) const = default;
};

enum class Thumb
{
    low,
    high
};

// Which thumb a change moved: the one being dragged, or else the one that
// moved further from where the editor last left it (the low one on a tie).
Thumb movedThumb(bool draggingLow, bool draggingHigh, Edges now, Edges last);

// The thumbs after the rule: the thumb that did not move returns to its last
// place, the moved one stops at the ratio from it.
Edges constrain(Edges now, Edges last, Thumb moved);

// The thumbs shown for the parameters' edges, brought within the rule without
// writing the parameters back.
Edges fromParameters(float low, float high);

// A typed low edge against the current high edge, and a typed high edge
// against the current low edge (plain Hz, before the parameter snaps it).
float typedLowEdge(float typed, float currentHigh);
float typedHighEdge(float typed, float currentLow);
} // namespace grelvane::band
