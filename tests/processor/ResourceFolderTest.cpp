#include "processor/ResourceFolder.h"

#include <gtest/gtest.h>

namespace
{
// binary at <root>/d3/d2/d1/plugin.so
struct Layout
{
    juce::TemporaryFile root;
    juce::File d1, d2, d3, binary;

    Layout()
    {
        d3 = root.getFile().getChildFile("d3");
        d2 = d3.getChildFile("d2");
        d1 = d2.getChildFile("d1");
        binary = d1.getChildFile("plugin.so");
        binary.create();
    }
    ~Layout() { root.getFile().deleteRecursively(); }

    static void addBaseImage(const juce::File& folder) { folder.getChildFile("Grelvane_Base.png").create(); }
};
} // namespace

TEST(ResourceFolder, TakesTheFirstCandidateHoldingTheBaseImage)
{
    Layout layout;
    Layout::addBaseImage(layout.d3.getChildFile("Resources"));
    Layout::addBaseImage(layout.d1.getChildFile("Resources"));
    EXPECT_EQ(grelvane::findResourceFolderFor(layout.binary), layout.d3.getChildFile("Resources"));
}

TEST(ResourceFolder, PassesOverFoldersWithoutTheBaseImage)
{
    struct Case
    {
        const char* what;
        std::function<void(Layout&)> prepare;
        std::function<juce::File(Layout&)> expected;
    };
    const Case cases[] = {
        {"D2/Resources after an empty D3/Resources",
         [](Layout& l)
         {
             l.d3.getChildFile("Resources").createDirectory();
             Layout::addBaseImage(l.d2.getChildFile("Resources"));
         },
         [](Layout& l) { return l.d2.getChildFile("Resources"); }},
        {"D1 itself",
         [](Layout& l)
         {
             l.d1.getChildFile("Resources").createDirectory();
             Layout::addBaseImage(l.d1);
         },
         [](Layout& l) { return l.d1; }},
        {"a folder named like the image does not count",
         [](Layout& l)
         { l.d2.getChildFile("Resources").getChildFile("Grelvane_Base.png").createDirectory(); },
         [](Layout& l) { return l.d1; }},
        {"nothing anywhere gives D1, not D1/Resources",
         [](Layout& l) { l.d1.getChildFile("Resources").createDirectory(); }, [](Layout& l) { return l.d1; }},
    };
    for (const auto& c : cases)
    {
        Layout layout;
        c.prepare(layout);
        EXPECT_EQ(grelvane::findResourceFolderFor(layout.binary), c.expected(layout)) << c.what;
    }
}

TEST(ResourceFolder, LooksBesideTheRunningBinary)
{
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    EXPECT_EQ(grelvane::findResourceFolder(), grelvane::findResourceFolderFor(self));
}
