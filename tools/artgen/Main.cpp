// Draws the editor's pictures (the base picture, every filmstrip, shadow and
// light) into a resources folder; or composes a contact sheet and window
// previews from a folder drawn before.
//
// Usage: grelvane_artgen [--jobs N] <resources folder>
//        grelvane_artgen --sheet <resources folder> <output folder>

#include "Artwork.h"
#include "Canvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <thread>
#include <vector>

namespace
{
int usage()
{
    std::cerr << "usage: grelvane_artgen [--jobs N] <resources folder>\n"
                 "       grelvane_artgen --sheet <resources folder> <output folder>\n";
    return 2;
}

juce::File argumentFile(const char* path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

int generate(const juce::File& resources, unsigned threads)
{
    for (const auto& folder : artgen::artworkFolders(resources))
        if (!artgen::makeFolder(folder))
        {
            std::cerr << "grelvane_artgen: could not make " << folder.getFullPathName() << '\n';
            return 1;
        }

    const auto jobs = artgen::artworkJobs(resources);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};

    // Jobs that draw text stay on this thread; the others are shared out.
    std::vector<size_t> textJobs, otherJobs;
    for (size_t i = 0; i < jobs.size(); ++i)
        (jobs[i].drawsText ? textJobs : otherJobs).push_back(i);

    const auto run = [&](size_t index)
    {
        if (!jobs[index].run())
        {
            std::cerr << "grelvane_artgen: could not write " << jobs[index].name << " into "
                      << resources.getFullPathName() << '\n';
            failed = true;
        }
    };
    const auto worker = [&]
    {
        for (size_t i = next++; i < otherJobs.size() && !failed; i = next++)
            run(otherJobs[i]);
    };

    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    for (const auto index : textJobs)
        run(index);
    worker();
    for (auto& thread : pool)
        thread.join();
    return failed ? 1 : 0;
}

int sheet(const juce::File& resources, const juce::File& out)
{
    bool ok = artgen::writeContactSheet(resources, out.getChildFile("artwork-contact-sheet.png"));
    const auto preview = [&](const char* name, int width, int height, float glow, bool clipLit)
    { return artgen::writeWindowPreview(resources, out.getChildFile(name), width, height, glow, clipLit); };
    ok = preview("artwork-preview-1920x1080.png", 1920, 1080, 0.6f, true) && ok;
    ok = preview("artwork-preview-1120x630.png", 1120, 630, 0.6f, false) && ok;
    ok = preview("artwork-preview-1120x630-silent.png", 1120, 630, 0.0f, false) && ok;
    if (!ok)
        std::cerr << "grelvane_artgen: could not write the sheets into " << out.getFullPathName() << '\n';
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    unsigned threads = std::max(1U, std::thread::hardware_concurrency());
    if (args.size() >= 2 && args[0] == "--jobs")
    {
        threads = static_cast<unsigned>(std::max(1, std::atoi(args[1].c_str())));
        args.erase(args.begin(), args.begin() + 2);
    }

    // Fonts and image codecs need the framework up; no display is involved.
    juce::ScopedJuceInitialiser_GUI framework;

    if (args.size() == 3 && args[0] == "--sheet")
        return sheet(argumentFile(args[1].c_str()), argumentFile(args[2].c_str()));
    if (args.size() == 1 && args[0].rfind("--", 0) != 0)
        return generate(argumentFile(args[0].c_str()), threads);
    return usage();
}
