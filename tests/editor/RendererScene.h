#pragma once

#include "editor/FilmstripRenderer.h"

namespace grelvane::test
{
// The renderer's controls spread over their ranges, with the glow and the
// clip light as given: every picture is drawn.
struct RendererScene
{
    float glow = 0.6f;
    bool ledOn = true;

    void setFrames(FilmstripRenderer& r) const
    {
        for (std::size_t k = 0; k < r.knobFrames.size(); ++k)
            r.knobFrames[k] = static_cast<int>((k * 37) % 128);
        for (std::size_t j = 0; j < r.specialKnobFrames.size(); ++j)
            r.specialKnobFrames[j] = static_cast<int>(20 + 30 * j);
        for (std::size_t m = 0; m < r.sliderLowFrames.size(); ++m)
        {
            r.sliderLowFrames[m] = static_cast<int>(10 + 5 * m);
            r.sliderHighFrames[m] = static_cast<int>(90 + 5 * m);
        }
        r.glow = glow;
        r.ledOn = ledOn;
    }
};
} // namespace grelvane::test
