#include "support/LinkedBundle.h"

#include "support/TemporaryHome.h"

namespace grelvane::test
{
LinkedBundle::LinkedBundle(const juce::File& bundle)
    : folder(makeTemporaryFolder("grelvane-linked-bundle-"))
    , copy(folder.getChildFile(bundle.getFileName()))
    , binary(folder.getChildFile("outside/bin/Grelvane.so"))
{
    if (folder == juce::File() || !bundle.copyDirectoryTo(copy) ||
        !binary.getParentDirectory().createDirectory())
        return;

    // The binary outside is a file of its own: were it the one the bundle's
    // tests load already, the process would take that one under its old name.
    for (const auto& architecture :
         copy.getChildFile("Contents").findChildFiles(juce::File::findDirectories, false, "*-linux"))
    {
        const auto inBundle = architecture.getChildFile("Grelvane.so");
        ok = inBundle.moveFileTo(binary) && binary.createSymbolicLink(inBundle, false) &&
             inBundle.isSymbolicLink() && inBundle.existsAsFile();
    }
}

LinkedBundle::~LinkedBundle()
{
    if (folder != juce::File())
        folder.deleteRecursively();
}

bool LinkedBundle::movePicturesOutside() const
{
    return copy.getChildFile("Contents/Resources").moveFileTo(folder.getChildFile("outside/Resources"));
}
} // namespace grelvane::test
