#include "editor/FileDialog.h"

#include <vector>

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

    ~SystemFileDialog() override { closeQuestions(); }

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
        const auto* before = juce::Component::getCurrentlyModalComponent();
        chooser.launchAsync(flags, [onComplete = std::move(onComplete)](const juce::FileChooser& done)
                            { onComplete(done.getResults().getFirst()); });

        // Where the system has no dialog, the framework shows its own window,
        // modal from here on.
        if (auto* front = juce::Component::getCurrentlyModalComponent();
            front != before && dynamic_cast<juce::FileChooserDialogBox*>(front) != nullptr)
            window = front;
    }

private:
    // The framework's dialog window asks its questions (whether to overwrite a
    // file, a new folder's name, why that failed) in modal windows of their
    // own and leaves them open when it goes: a question would outlive the
    // plug-in's window, and even the plug-in. Each names the dialog window as
    // its own; other windows' questions (another instance's, or anything else
    // of the framework's in the process) may lie in front of it too and stay
    // as they are. The framework deletes a question once it is dismissed;
    // deleted here at once, before anything of the plug-in can go, it ends
    // unanswered, and its answer would have gone to the dialog window anyway,
    // which goes next: nothing is chosen.
    void closeQuestions()
    {
        if (window == nullptr)
            return;

        std::vector<juce::Component::SafePointer<juce::AlertWindow>> questions;
        for (int i = 0; auto* modal = juce::Component::getCurrentlyModalComponent(i); ++i)
            if (auto* question = dynamic_cast<juce::AlertWindow*>(modal);
                question != nullptr && question->getAssociatedComponent() == window.getComponent())
                questions.emplace_back(question);

        for (auto& question : questions)
            question.deleteAndZero();
    }

    FileDialogOptions options;
    juce::FileChooser chooser;
    juce::Component::SafePointer<juce::Component> window;
};
} // namespace

std::shared_ptr<FileDialog> makeSystemFileDialog(const FileDialogOptions& options)
{
    return std::make_shared<SystemFileDialog>(options);
}
} // namespace grelvane
