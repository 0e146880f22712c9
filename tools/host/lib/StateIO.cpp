/*
 * Moves a plug-in's state between the instance, memory and disk. The file functions wrap saveState
 * and restoreState; saving goes through writeFileAtomically, which takes plain bytes and so serves
 * other data too.
 */
#include "StateIO.h"

#include "HostError.h"
#include "PluginInfo.h"

namespace vantor::host
{
juce::MemoryBlock saveState(juce::AudioPluginInstance& plugin)
{
    exchangeParameterValues(plugin, true);
    juce::MemoryBlock blob;
    plugin.getStateInformation(blob);
    return blob;
}

void restoreState(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& blob)
{
    plugin.setStateInformation(blob.getData(), (int) blob.getSize());
    exchangeParameterValues(plugin, false);
}

void writeFileAtomically(const juce::File& file, const void* data, size_t size)
{
    // The temporary file is created in the target's folder, so that folder must already exist.
    if (! file.getParentDirectory().isDirectory())
        throw HostError("cannot write " + file.getFullPathName() + ": no such folder");
    juce::TemporaryFile temp(file);
    {
        // This scope closes the stream before the rename below.
        juce::FileOutputStream out(temp.getFile());
        if (! out.openedOk() || ! out.write(data, size))
            throw HostError("cannot write " + file.getFullPathName());
        // The stream buffers, so write can succeed before the bytes reach the disk; flushing first
        // lets the status show a late failure.
        out.flush();
        if (out.getStatus().failed())
            throw HostError("cannot write " + file.getFullPathName() + ": " + out.getStatus().getErrorMessage());
    }
    if (! temp.overwriteTargetFileWithTemporary())
        throw HostError("cannot write " + file.getFullPathName());
}

void saveStateToFile(juce::AudioPluginInstance& plugin, const juce::File& file)
{
    const auto blob = saveState(plugin);
    writeFileAtomically(file, blob.getData(), blob.getSize());
}

void loadStateFromFile(juce::AudioPluginInstance& plugin, const juce::File& file)
{
    // Both checks throw before the plug-in is touched, so it keeps its current state.
    if (! file.existsAsFile())
        throw HostError("no state file " + file.getFullPathName());
    juce::MemoryBlock blob;
    if (! file.loadFileAsData(blob))
        throw HostError("cannot read " + file.getFullPathName());
    restoreState(plugin, blob);
}
} // namespace vantor::host
