#include "editor/ImageSet.h"

#include "editor/DesignLayout.h"

#include <map>
#include <mutex>
#include <set>

namespace
{
// The pictures decoded in this process, by file. An entry stays while some
// image set holds its pixel data; sets release what they no longer hold when
// they are destroyed, so once the last processor is gone the table is empty
// again and its static destruction (when a host unloads the plug-in) frees
// nothing the framework's leak detector would miss.
//
// A file that is there but cannot be decoded is remembered too, so that later
// sets do not decode a damaged picture again. That lasts while the table holds
// some picture, that is while a set that found any lives, and ends with the
// last of them. A missing file is not remembered: finding it missing is cheap.
//
// The lock is no cost worth counting (sets load once per processor), and some
// hosts create and destroy processors on a thread that the framework does not
// treat as its message thread.
class SharedImages
{
public:
    static SharedImages& get()
    {
        static SharedImages instance;
        return instance;
    }

    juce::Image load(const juce::File& file)
    {
        const std::scoped_lock lock(mutex);

        const auto key = file.getFullPathName();
        if (const auto found = images.find(key); found != images.end())
            return found->second;
        if (unreadable.count(key) != 0)
            return {};

        auto image = juce::ImageFileFormat::loadFrom(file);
        if (image.isValid())
            images.emplace(key, image);
        else if (file.existsAsFile())
            unreadable.insert(key);
        return image;
    }

    void releaseUnused()
    {
        const std::scoped_lock lock(mutex);

        for (auto it = images.begin(); it != images.end();)
        {
            // The table's own reference is the last one.
            if (it->second.getReferenceCount() <= 1)
                it = images.erase(it);
            else
                ++it;
        }

        if (images.empty())
            unreadable.clear();
    }

private:
    SharedImages() = default;

    std::mutex mutex;
    std::map<juce::String, juce::Image> images;
    std::set<juce::String> unreadable;
};

juce::Image load(const juce::File& file)
{
    return SharedImages::get().load(file);
}
} // namespace

namespace grelvane
{
void loadFilmstripQuarters(const juce::File& folder, const juce::String& baseName, Filmstrip& strip)
{
    for (int n = 1; n <= 4; ++n)
        strip[static_cast<std::size_t>(n - 1)] =
            load(folder.getChildFile(baseName + "_q" + juce::String(n) + ".png"));
}
} // namespace grelvane

ImageSet::~ImageSet()
{
    // Let go of this set's pictures first (in reverse order), so that the
    // shared ones nobody else holds are freed with it.
    for (auto& strip : sliderShadowStrips)
        strip = {};
    for (auto& strip : knobShadowStrips)
        strip = {};
    shadowBaseImage = {};
    ledGreenImage = {};
    ledRedImage = {};
    for (auto& strip : sliderStrips)
        strip = {};
    for (auto& strip : specialKnobStrips)
        strip = {};
    for (auto& strip : knobStrips)
        strip = {};
    baseImage = {};

    // Only a loaded set can hold shared pictures; a set that never loaded
    // leaves the table alone.
    if (loaded)
        SharedImages::get().releaseUnused();
}

void ImageSet::loadFromFolder(const juce::File& folder)
{
    using namespace grelvane;

    if (loaded)
        return;

    const auto filmstrips = folder.getChildFile("Filmstrips");
    baseImage = load(folder.getChildFile("Grelvane_Base.png"));

    for (std::size_t k = 0; k < knobStrips.size(); ++k)
        loadFilmstripQuarters(filmstrips, design::knobFileNames[k], knobStrips[k]);
    for (std::size_t j = 0; j < specialKnobStrips.size(); ++j)
        loadFilmstripQuarters(filmstrips, design::specialKnobFileNames[j], specialKnobStrips[j]);
    for (std::size_t m = 0; m < sliderStrips.size(); ++m)
        loadFilmstripQuarters(filmstrips, design::sliderFileNames[m], sliderStrips[m]);

    ledRedImage = load(filmstrips.getChildFile("LED_Red.png"));
    ledGreenImage = load(filmstrips.getChildFile("LED_Green.png"));

    // The shadow base lies in the resources folder itself, not in "Shadows".
    const auto shadows = folder.getChildFile("Shadows");
    shadowBaseImage = load(folder.getChildFile("Grelvane_Shadow.png"));

    for (std::size_t m = 0; m < sliderShadowStrips.size(); ++m)
    {
        for (std::size_t s = 0; s < 3; ++s)
            loadFilmstripQuarters(shadows, design::knobFileNames[3 * m + s], knobShadowStrips[3 * m + s]);
        loadFilmstripQuarters(shadows, design::sliderFileNames[m], sliderShadowStrips[m]);
    }

    loaded = true;
}
