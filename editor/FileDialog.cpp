#include "editor/FileDialog.h"

namespace grelvane
{
namespace
{
class SystemFileDialog final : public FileDialog
{
public:
    explicit SystemFileDialog(const FileDialogOptions& dialogOptions)
        : options(dialogOptions)
        , chooser(options.title, options.initialLocation, options.pattern, true, false, nullptr)
    {
    }

    void launch(std::function<void(const juce::File&)> onComplete) override
    {
        int flags = juce::FileBrowserComponent::canSelectFiles;
        if (options.mode == FileDialogOptions::Mode::save)
        {
            flags |= juce::FileBrowserComponent::saveMode;
            if (options.warnAboutOverwriting)
                flags |= juce::FileBrowserComponent::warnAboutOverwriting;
        }
        else
        {
            flags |= juce::FileBrowserComponent::openMode;
        }

        // The chooser drops its callback before calling it.
        chooser.launchAsync(flags, [onComplete = std::move(onComplete)](const juce::FileChooser& done)
                            { onComplete(done.getResults().getFirst()); });
    }

private:
    FileDialogOptions options;
    juce::FileChooser chooser;
};
} // namespace

std::shared_ptr<FileDialog> makeSystemFileDialog(const FileDialogOptions& options)
{
    return std::make_shared<SystemFileDialog>(options);
}
} // namespace grelvane
