/*
 * Gives a test executable a home folder of its own. SetUp makes a uniquely named folder, points
 * HOME at it and checks that Documents now resolves inside it, and TearDown deletes it. Scoped
 * switches HOME to another folder and restores the temporary one when destroyed, so it relies on
 * SetUp having run.
 */
#include "support/TemporaryHome.h"

#include <cstdlib>

namespace grelvane::test
{
juce::File makeTemporaryFolder(const juce::String& prefix)
{
    // The Uuid keeps overlapping runs from sharing a folder.
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile(prefix + juce::Uuid().toString());
    return folder.createDirectory() ? folder : juce::File();
}

TemporaryHome* TemporaryHome::install()
{
    // GoogleTest owns the environment and returns the pointer it was given, so the cast is exact.
    return static_cast<TemporaryHome*>(testing::AddGlobalTestEnvironment(new TemporaryHome));
}

void TemporaryHome::SetUp()
{
    folder = makeTemporaryFolder("grelvane-home-");
    ASSERT_TRUE(folder.isDirectory());
    ASSERT_EQ(setenv("HOME", folder.getFullPathName().toRawUTF8(), 1), 0);

    // The framework finds Documents through HOME.
    const auto documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    ASSERT_TRUE(documents.isAChildOf(folder)) << documents.getFullPathName();
}

void TemporaryHome::TearDown()
{
    // Skips deletion when SetUp could not make a folder and left File().
    if (folder != juce::File())
        folder.deleteRecursively();
}

TemporaryHome::Scoped::Scoped(const TemporaryHome& temporaryHome, const juce::File& otherFolder)
    : home(temporaryHome)
{
    setenv("HOME", otherFolder.getFullPathName().toRawUTF8(), 1);
}

TemporaryHome::Scoped::~Scoped()
{
    setenv("HOME", home.getFolder().getFullPathName().toRawUTF8(), 1);
}
} // namespace grelvane::test
