#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace grelvane::test
{
// Points HOME at a new temporary folder for a whole test run and removes the
// folder afterwards, so that code writing under the user's Documents (the
// preset folder) never touches the real home folder, whether the tests run
// under ctest or by hand. Install it once per executable, at namespace scope:
//     const auto* home = grelvane::test::TemporaryHome::install();
class TemporaryHome final : public testing::Environment
{
public:
    static TemporaryHome* install();

    void SetUp() override;
    void TearDown() override;

    const juce::File& getFolder() const noexcept { return folder; }

    // Points HOME at another folder until destroyed, then back at the temporary one.
    class Scoped
    {
    public:
        Scoped(const TemporaryHome& home, const juce::File& otherFolder);
        ~Scoped();

        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        const TemporaryHome& home;
    };

private:
    juce::File folder;
};

// A new, empty folder of its own under the temporary directory (test runs may
// overlap), or File() when none could be made.
juce::File makeTemporaryFolder(const juce::String& prefix);
} // namespace grelvane::test
