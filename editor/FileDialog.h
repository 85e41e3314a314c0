#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace grelvane
{
// What a file dialog asks for.
struct FileDialogOptions
{
    enum class Mode
    {
        open,
        save
    };

    Mode mode = Mode::open;
    juce::String title;
    juce::File initialLocation;
    juce::String pattern;
    // Saving: the dialog asks before it returns a file that exists already.
    bool warnAboutOverwriting = false;
};

// One file dialog. launch shows it and returns at once; onComplete then runs
// once, on the message thread, with the chosen file or File() when the user
// cancelled. Deleting a dialog that is still open closes it, with any question
// it is asking, and onComplete then never runs: whoever shows a dialog owns it
// until it completes, so that the dialog cannot outlive what it was shown for.
class FileDialog
{
public:
    virtual ~FileDialog() = default;
    virtual void launch(std::function<void(const juce::File&)> onComplete) = 0;
};

using FileDialogFactory = std::function<std::shared_ptr<FileDialog>(const FileDialogOptions&)>;

// The system's file dialog through the framework's file chooser (the
// framework's own dialog window where the system has none).
std::shared_ptr<FileDialog> makeSystemFileDialog(const FileDialogOptions& options);
} // namespace grelvane
