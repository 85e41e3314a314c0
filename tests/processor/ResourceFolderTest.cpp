/*
 * Tests that grelvane::findResourceFolderFor picks the right folder for a binary at
 * <root>/d3/d2/d1/plugin.so, and that findResourceFolder agrees with it for the running
 * executable. Each case builds a fresh tree in which a folder counts only when it holds the base
 * image as a plain file, and d1 is the answer when none does. The link cases show that every
 * candidate along the path as loaded is tried before any along the file a link leads to. They also
 * show that the answer keeps the loaded path's links rather than resolving them.
 */
#include "processor/ResourceFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace juce
{
// Paths in the tests' messages.
inline void PrintTo(const File& file, std::ostream* out)
{
    *out << file.getFullPathName();
}
} // namespace juce

namespace
{
// binary at <root>/d3/d2/d1/plugin.so
struct Layout
{
    // Only a unique path: nothing exists there until binary.create() makes the folders down to
    // plugin.so.
    juce::TemporaryFile root;
    juce::File d1, d2, d3, binary;

    Layout()
    {
        d3 = root.getFile().getChildFile("d3");
        d2 = d3.getChildFile("d2");
        d1 = d2.getChildFile("d1");
        binary = d1.getChildFile("plugin.so");
        // create() also makes d3, d2 and d1, since it creates missing parent folders.
        binary.create();
    }
    // Removes everything a case made under root, moved folders and links included, so each Layout
    // starts empty.
    ~Layout() { root.getFile().deleteRecursively(); }

    // Creating the file creates the folder too, so a Resources folder exists as soon as the image
    // is placed in it.
    static void addBaseImage(const juce::File& folder) { folder.getChildFile("Grelvane_Base.png").create(); }
};
} // namespace

TEST(ResourceFolder, TakesTheFirstCandidateHoldingTheBaseImage)
{
    Layout layout;
    Layout::addBaseImage(layout.d3.getChildFile("Resources"));
    Layout::addBaseImage(layout.d1.getChildFile("Resources"));
    // Both d3/Resources and d1/Resources hold the image; the one furthest up the tree,
    // d3/Resources, is expected.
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
             // An existing Resources folder without the image is passed over, not taken.
             l.d3.getChildFile("Resources").createDirectory();
             Layout::addBaseImage(l.d2.getChildFile("Resources"));
         },
         [](Layout& l) { return l.d2.getChildFile("Resources"); }},
        {"D1 itself",
         [](Layout& l)
         {
             l.d1.getChildFile("Resources").createDirectory();
             // The image lies in d1 itself while d1/Resources is empty, so d1 is chosen.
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
        // A fresh Layout per case keeps one case's files out of the next.
        Layout layout;
        c.prepare(layout);
        // The case's text is added to the failure message so a failing entry can be told apart.
        EXPECT_EQ(grelvane::findResourceFolderFor(layout.binary), c.expected(layout)) << c.what;
    }
}

// Links as installs have them. The binary as loaded is <root>/d3/d2/d1/plugin.so
// (a link in most cases); the file it leads to lies at <root>/t3/t2/t1/plugin.so.
TEST(ResourceFolder, SearchesFromTheBinaryAsLoadedThenFromTheFileItsLinkLeadsTo)
{
    struct Case
    {
        const char* what;
        std::function<void(Layout&, const juce::File& target)> prepare;
        std::function<juce::File(Layout&, const juce::File& target)> expected;
    };
    // For a binary at .../x2/x1/plugin.so this gives .../x2/Resources: d2/Resources for the
    // layout, t2/Resources for the target.
    const auto resourcesOf = [](const juce::File& binary)
    { return binary.getParentDirectory().getSiblingFile("Resources"); };
    const auto linkBinaryTo = [](Layout& l, const juce::File& target)
    {
        // The target must exist before the link is made, and the binary is removed because the
        // link is created without overwriting.
        target.create();
        l.binary.deleteFile();
        ASSERT_TRUE(target.createSymbolicLink(l.binary, false));
    };
    const Case cases[] = {
        {"a linked binary, the pictures in the bundle as loaded",
         [&](Layout& l, const juce::File& t)
         {
             linkBinaryTo(l, t);
             Layout::addBaseImage(resourcesOf(l.binary));
         },
         [&](Layout& l, const juce::File&) { return resourcesOf(l.binary); }},
        {"a linked binary, the pictures only beside its target",
         [&](Layout& l, const juce::File& t)
         {
             linkBinaryTo(l, t);
             Layout::addBaseImage(resourcesOf(t));
         },
         [&](Layout&, const juce::File& t) { return resourcesOf(t); }},
        {"a linked binary, pictures in both: the bundle as loaded first",
         [&](Layout& l, const juce::File& t)
         {
             linkBinaryTo(l, t);
             Layout::addBaseImage(l.d1);
             // This is t3/Resources, at the top of the target's path; d1 is still expected, so the
             // whole path as loaded is searched before the target's.
             Layout::addBaseImage(t.getParentDirectory().getParentDirectory().getSiblingFile("Resources"));
         },
         [&](Layout& l, const juce::File&) { return l.d1; }},
        {"a link relative to its own folder, through a second link",
         [&](Layout& l, const juce::File& t)
         {
             t.create();
             const auto middle = l.d3.getParentDirectory().getChildFile("middle.so");
             // A relative target is resolved from the link's own folder: middle.so in <root> leads
             // to <root>/t3/t2/t1/plugin.so.
             ASSERT_EQ(symlink("t3/t2/t1/plugin.so", middle.getFullPathName().toRawUTF8()), 0);
             l.binary.deleteFile();
             // From d1, ../../../ climbs to <root>, so the binary reaches the target only after
             // following two links.
             ASSERT_EQ(symlink("../../../middle.so", l.binary.getFullPathName().toRawUTF8()), 0);
             Layout::addBaseImage(t.getParentDirectory());
         },
         [&](Layout&, const juce::File& t) { return t.getParentDirectory(); }},
        {"a linked binary, no pictures anywhere: its folder as loaded",
         [&](Layout& l, const juce::File& t) { linkBinaryTo(l, t); },
         [&](Layout& l, const juce::File&) { return l.d1; }},
        {"a binary that links to itself: its folder as loaded",
         [&](Layout& l, const juce::File&)
         {
             l.binary.deleteFile();
             // A link to its own name never resolves; the search must still end and fall back to
             // d1.
             ASSERT_EQ(symlink("plugin.so", l.binary.getFullPathName().toRawUTF8()), 0);
         },
         [&](Layout& l, const juce::File&) { return l.d1; }},
        {"a linked bundle folder: the pictures through the link",
         [&](Layout& l, const juce::File&)
         {
             // d3 is a link to the real bundle elsewhere.
             const auto real = l.d3.getSiblingFile("real");
             // moveFileTo carries the binary along, so once the link below exists it is reached
             // only through d3.
             ASSERT_TRUE(l.d3.moveFileTo(real));
             Layout::addBaseImage(real.getChildFile("d2/Resources"));
             // The expected answer is d2/Resources under the d3 path, not under real: the folder
             // is reported as reached, links kept.
             ASSERT_TRUE(real.createSymbolicLink(l.d3, false));
         },
         [&](Layout& l, const juce::File&) { return resourcesOf(l.binary); }},
        {"a linked Resources folder",
         [&](Layout& l, const juce::File& t)
         {
             Layout::addBaseImage(t.getParentDirectory());
             // d2/Resources becomes a link to t1, which holds the image; the binary stays a plain
             // file and the target file is never created here.
             ASSERT_TRUE(t.getParentDirectory().createSymbolicLink(resourcesOf(l.binary), false));
         },
         [&](Layout& l, const juce::File&) { return resourcesOf(l.binary); }},
    };
    for (const auto& c : cases)
    {
        // Labels every failure in this iteration with the case, including ASSERTs inside the
        // case's lambdas.
        SCOPED_TRACE(c.what);
        Layout layout;
        // Only the target's folders are made here; each case decides whether the target file
        // itself exists.
        const auto target = layout.root.getFile().getChildFile("t3/t2/t1/plugin.so");
        ASSERT_TRUE(target.getParentDirectory().createDirectory());
        c.prepare(layout, target);
        EXPECT_EQ(grelvane::findResourceFolderFor(layout.binary), c.expected(layout, target));
    }
}

TEST(ResourceFolder, LooksBesideTheRunningBinary)
{
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    // Whatever folder the search finds for the test executable, the argument-free call must return
    // the same one.
    EXPECT_EQ(grelvane::findResourceFolder(), grelvane::findResourceFolderFor(self));
}
