#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** Points the install folder (where factory material is looked up) at a fresh temporary folder
    for the lifetime of the object, and restores the previous setting afterwards.
*/
class ScopedInstallFolder
{
public:
    ScopedInstallFolder()
    {
        if (const char* old = std::getenv ("SCRIBTONE_INSTALL_DIR"))
            previous = old;
        folder.createDirectory();
        setenv ("SCRIBTONE_INSTALL_DIR", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedInstallFolder()
    {
        if (previous.isNotEmpty())
            setenv ("SCRIBTONE_INSTALL_DIR", previous.toRawUTF8(), 1);
        else
            unsetenv ("SCRIBTONE_INSTALL_DIR");
        folder.deleteRecursively();
    }

    const juce::File& get() const noexcept { return folder; }

private:
    juce::File folder = juce::File::createTempFile ("install");
    juce::String previous;
};

/** Writes `text` to `file`, creating its folders. */
inline void writeTextFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
}
