#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace grelvane::test
{
// The share of a picture's pixels in an area (the whole picture when none is
// given) that are not near black.
double litShare(const juce::Image& image, juce::Rectangle<int> area);
double litShare(const juce::Image& image);

// The largest difference of any colour channel between two pictures in an area.
int largestDifference(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);

// The parts of the plug-in's faceplate drawn in an area that stand still while
// nothing plays (the module screens' curves scroll): its left, middle and
// right, but for the corner resizer's place in the bottom right.
std::vector<juce::Rectangle<int>> stillParts(juce::Rectangle<int> drawn);

// Expects two captures of the plug-in's window to agree within a level or two
// in the rows of pictures between the module screens, whose curves move on
// their own.
void expectSamePictureRows(const juce::Image& a, const juce::Image& b);
} // namespace grelvane::test
