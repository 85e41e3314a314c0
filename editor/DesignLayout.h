#pragma once

#include <cstdint>

// The editor's fixed layout in its 1920 x 1080 design space. The invisible
// controls, the pictures painted under them and the generator that draws those
// pictures all take their places from these tables, so they cannot drift apart.
// Plain data without the framework, so build-time tools can use it as well.
namespace grelvane::design
{
struct Rect
{
    float x, y, w, h;
};

inline constexpr float width = 1920.0f;
inline constexpr float height = 1080.0f;

// Knob k = 3 x module index + slot (0 drive, 1 mix, 2 out). The file numbers run
// row by row across the window, the modules column by column, hence the order.
inline constexpr const char* knobFileNames[18] = {
    "Knob_1", "Knob_2", "Knob_3", "Knob_7",  "Knob_8",  "Knob_9",  "Knob_13", "Knob_14", "Knob_15",
    "Knob_4", "Knob_5", "Knob_6", "Knob_10", "Knob_11", "Knob_12", "Knob_16", "Knob_17", "Knob_18"};

inline constexpr Rect knobRects[18] = {
    {255, 247, 75, 69},  {378, 238, 91, 86},  {521, 247, 72, 69},  {217, 576, 76, 67},  {340, 568, 92, 84},
    {482, 576, 73, 67},  {262, 886, 75, 71},  {384, 878, 91, 89},  {526, 886, 72, 71},  {1327, 247, 72, 69},
    {1451, 238, 91, 86}, {1590, 247, 75, 69}, {1366, 576, 71, 67}, {1488, 568, 92, 84}, {1627, 576, 76, 67},
    {1322, 886, 72, 71}, {1445, 878, 91, 89}, {1583, 886, 75, 71}};

inline constexpr Rect knobShadowRects[18] = {
    {239, 263, 105, 94},   {362, 258, 125, 116},  {507, 261, 102, 96},   {201, 593, 103, 97},
    {323, 591, 122, 117},  {467, 591, 102, 98},   {247, 904, 101, 102},  {369, 904, 119, 118},
    {512, 902, 100, 104},  {1316, 252, 108, 104}, {1444, 247, 126, 123}, {1586, 253, 104, 101},
    {1356, 581, 105, 106}, {1480, 578, 127, 125}, {1622, 582, 105, 103}, {1312, 894, 104, 110},
    {1435, 890, 126, 132}, {1576, 895, 104, 106}};

// Band slider m belongs to module index m; each frame of its strip shows one thumb.
inline constexpr const char* sliderFileNames[6] = {"Slider_1", "Slider_3", "Slider_5",
                                                   "Slider_2", "Slider_4", "Slider_6"};

inline constexpr Rect sliderRects[6] = {{302, 193, 250, 11},  {266, 540, 248, 10},  {310, 844, 247, 13},
                                        {1368, 193, 250, 11}, {1406, 540, 249, 10}, {1362, 844, 248, 13}};

inline constexpr Rect sliderShadowRects[6] = {{290, 181, 271, 45},  {253, 527, 270, 47},
                                              {298, 834, 270, 49},  {1360, 181, 268, 44},
                                              {1397, 527, 268, 46}, {1353, 833, 268, 49}};

// Global knobs j: 0 "lowCut", 1 "tone", 2 "highCut", 3 "oversample". They have no shadows.
inline constexpr const char* specialKnobFileNames[4] = {"Knob_LowCut", "Knob_Tone", "Knob_HighCut",
                                                        "Knob_Oversample"};

inline constexpr Rect specialKnobRects[4] = {
    {746, 574, 98, 97}, {888, 525, 144, 144}, {1076, 574, 98, 97}, {925, 848, 70, 73}};

inline constexpr Rect ledRect{890, 433, 39, 40};
inline constexpr Rect glowRect{140, 102, 1640, 927};
inline constexpr Rect fullRect{0, 0, width, height};

// Components laid over the background picture.
inline constexpr Rect taskbarRect{796, 179, 328, 29};
inline constexpr Rect magnitudeRect{735, 470, 450, 48};

inline constexpr Rect moduleScreenRects[6] = {{253, 83, 349, 102},   {235, 432, 311, 100},
                                              {261, 744, 346, 97},   {1318, 83, 349, 101},
                                              {1374, 431, 312, 101}, {1313, 744, 346, 96}};

// Accent colour of each module (ARGB), in module index order.
inline constexpr std::uint32_t moduleColours[6] = {0xff3aa0ff, 0xffff4a4a, 0xff35d07f,
                                                   0xffffb43a, 0xffb06aff, 0xffff8a3a};

// The preset bar's own grid: 328 x 29 units, children at these x offsets and widths.
inline constexpr float taskbarGridWidth = 328.0f;
inline constexpr float taskbarGridHeight = 29.0f;
struct TaskbarSlot
{
    float x, w;
};
inline constexpr TaskbarSlot taskbarMenuSlot{0, 34};
inline constexpr TaskbarSlot taskbarSaveSlot{34, 34};
inline constexpr TaskbarSlot taskbarPresetSlot{70, 216};
inline constexpr TaskbarSlot taskbarPrevSlot{290, 19};
inline constexpr TaskbarSlot taskbarNextSlot{309, 19};
} // namespace grelvane::design
