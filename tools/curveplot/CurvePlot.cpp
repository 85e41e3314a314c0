// Draws every model's transfer curve into one PNG, so the models can be looked
// at side by side: the 21 models over -2..2, then the three Analog Tube models
// over their whole table range, -12..12.
//
// Usage: grelvane_curveplot <output.png>

#include "engine/WaveshaperModels.h"

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace
{
// Describes one grid cell: which model of which algorithm to plot, and over what x range.
struct Plot
{
    int algorithm;
    int model;
    float range; // x runs over -range..range
};

constexpr int columns = 6;
constexpr int cellWidth = 320;
constexpr int cellHeight = 260;
// 1201 samples give 1200 equal steps. At range 2 that is a step of 4/1200 ≈ 0.0033.
constexpr int samplesPerPlot = 1201;

const juce::Colour background{0xff15171a};
const juce::Colour panel{0xff1f2226};
const juce::Colour gridColour{0xff3a3f46};
const juce::Colour identityColour{0xff4d5560};
const juce::Colour curveColour{0xfff0a040};
const juce::Colour textColour{0xffd8dce2};
const juce::Colour dimTextColour{0xff8d96a3};

// Every model of every algorithm comes first at range 2, then models 1 to 3 of algorithm 0 at
// range 12. Grid position follows this order.
std::vector<Plot> plots()
{
    std::vector<Plot> list;
    for (int algorithm = 0; algorithm < grelvane::numAlgorithms; ++algorithm)
        for (int model = 0; model < grelvane::getNumModels(algorithm); ++model)
            list.push_back({algorithm, model, 2.0f});
    for (int model = 1; model <= 3; ++model)
        list.push_back({0, model, 12.0f});
    return list;
}

// A tidy symmetric y range that holds the whole curve.
float yRangeFor(const std::vector<float>& ys)
{
    // Non-finite samples are ignored. If every sample is zero or non-finite, the range falls back
    // to 1.
    float peak = 0.0f;
    for (float y : ys)
        if (std::isfinite(y))
            peak = std::max(peak, std::abs(y));
    if (peak <= 0.0f)
        return 1.0f;
    // The step is half the power of ten at or below the peak, and the peak plus 5% is rounded up
    // to a multiple of it. For example, peak 1.3 gives step 0.5, and 1.365/0.5 = 2.73 rounds up to
    // 3, so the range is 1.5.
    const float step = std::pow(10.0f, std::floor(std::log10(peak))) * 0.5f;
    return std::ceil(peak * 1.05f / step) * step;
}

juce::String axisNumber(float v)
{
    // Values below 1 get 2 decimals, values below 10 get 1, and larger values get none.
    return juce::String(v, std::abs(v) < 1.0f ? 2 : (std::abs(v) < 10.0f ? 1 : 0));
}

void drawPlot(juce::Graphics& g, juce::Rectangle<float> cell, const Plot& plot)
{
    g.setColour(panel);
    g.fillRoundedRectangle(cell.reduced(4.0f), 6.0f);

    // Inside the inset cell, a 20-px title strip is taken from the top and a 16-px label strip
    // from the bottom. The graph is what remains, inset slightly.
    auto area = cell.reduced(12.0f);
    auto title = area.removeFromTop(20.0f);
    const auto name = juce::String(grelvane::getAlgorithmName(plot.algorithm)) + ": " +
                      grelvane::getModelName(plot.algorithm, plot.model);
    g.setColour(textColour);
    g.setFont(juce::Font(15.0f, juce::Font::bold));
    g.drawText(name, title, juce::Justification::centredLeft);

    std::vector<float> xs(samplesPerPlot);
    std::vector<float> ys(samplesPerPlot);
    for (int i = 0; i < samplesPerPlot; ++i)
    {
        const auto index = static_cast<size_t>(i);
        // Sample i = 0 lands at −range and i = 1200 at +range.
        xs[index] = -plot.range + 2.0f * plot.range * static_cast<float>(i) / (samplesPerPlot - 1);
        ys[index] = grelvane::evaluateModel(plot.algorithm, plot.model, xs[index]);
    }
    const float yRange = yRangeFor(ys);

    auto labels = area.removeFromBottom(16.0f);
    auto graph = area.reduced(2.0f, 4.0f);
    // The y mapping swaps bottom and top so that positive values point up on screen.
    const auto toScreen = [&](float x, float y)
    {
        return juce::Point<float>(juce::jmap(x, -plot.range, plot.range, graph.getX(), graph.getRight()),
                                  juce::jmap(y, -yRange, yRange, graph.getBottom(), graph.getY()));
    };

    g.setColour(gridColour);
    g.drawRect(graph, 1.0f);
    g.drawHorizontalLine(juce::roundToInt(graph.getCentreY()), graph.getX(), graph.getRight());
    g.drawVerticalLine(juce::roundToInt(graph.getCentreX()), graph.getY(), graph.getBottom());

    // y = x for reference, where it fits.
    {
        // Using the smaller of the two ranges keeps the dashed diagonal inside both axes.
        const float reach = std::min(plot.range, yRange);
        g.setColour(identityColour);
        const float dashes[]{4.0f, 4.0f};
        g.drawDashedLine(juce::Line<float>(toScreen(-reach, -reach), toScreen(reach, reach)), dashes, 2,
                         1.0f);
    }

    juce::Path curve;
    bool started = false;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        // A non-finite sample ends the current subpath, so a gap is left instead of a line jumping
        // across it.
        if (!std::isfinite(ys[i]))
        {
            started = false;
            continue;
        }
        const auto point = toScreen(xs[i], std::clamp(ys[i], -yRange, yRange));
        if (started)
            curve.lineTo(point);
        else
            curve.startNewSubPath(point);
        started = true;
    }
    // Saving and restoring the state keeps the clip on the curve alone, so the axis labels drawn
    // afterwards below the graph are not cut off.
    g.saveState();
    g.reduceClipRegion(graph.toNearestInt());
    g.setColour(curveColour);
    g.strokePath(curve,
                 juce::PathStrokeType(1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.restoreState();

    g.setColour(dimTextColour);
    g.setFont(juce::Font(12.0f));
    g.drawText("x " + axisNumber(-plot.range) + " .. " + axisNumber(plot.range), labels,
               juce::Justification::centredLeft);
    g.drawText("y " + axisNumber(-yRange) + " .. " + axisNumber(yRange), labels,
               juce::Justification::centredRight);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: grelvane_curveplot <output.png>\n";
        return 2;
    }

    // Fonts and image codecs need the framework up; no display is involved.
    juce::ScopedJuceInitialiser_GUI framework;

    const auto list = plots();
    // Rows are found by rounding up, so a part-filled last row still gets space. For example, 25
    // plots give 5 rows.
    const int rows = (static_cast<int>(list.size()) + columns - 1) / columns;
    juce::Image image(juce::Image::ARGB, columns * cellWidth, rows * cellHeight, true);
    {
        // The Graphics object is scoped so that it is destroyed before the image is encoded.
        juce::Graphics g(image);
        g.fillAll(background);
        for (size_t i = 0; i < list.size(); ++i)
        {
            const int column = static_cast<int>(i) % columns;
            const int row = static_cast<int>(i) / columns;
            drawPlot(
                g,
                juce::Rectangle<int>(column * cellWidth, row * cellHeight, cellWidth, cellHeight).toFloat(),
                list[i]);
        }
    }

    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    // The old file is deleted first because `juce::FileOutputStream` appends to an existing file.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    // The image is encoded only if the stream opened. The stream status is checked after the
    // flush, so write errors during flushing are also reported.
    const bool written = stream.openedOk() && png.writeImageToStream(image, stream);
    stream.flush();
    if (!written || stream.getStatus().failed())
    {
        std::cerr << "could not write " << file.getFullPathName() << '\n';
        return 1;
    }
    return 0;
}
