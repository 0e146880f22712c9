/*
 * Reaches the plug-in's VST3 component through the framework's extension visitor, asks it for its
 * unit interface and copies out the names in the first program list that can be read. A plug-in of
 * another format, or one without that interface, yields an empty array.
 */
#include "Vst3Programs.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace vantor::host
{
juce::StringArray vst3ProgramNames(const juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin.getExtensions(visitor);

    juce::StringArray names;
    if (visitor.component == nullptr)
        return names;

    Steinberg::Vst::IUnitInfo* units = nullptr;
    if (visitor.component->queryInterface(Steinberg::Vst::IUnitInfo_iid, reinterpret_cast<void**>(&units))
            != Steinberg::kResultOk
        || units == nullptr)
        return names;

    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info {};
        // A list whose info cannot be read is passed over, so the next one stands in as the first.
        if (units->getProgramListInfo(list, info) != Steinberg::kResultOk)
            continue;
        for (Steinberg::int32 i = 0; i < info.programCount; ++i)
        {
            Steinberg::Vst::String128 name {};
            if (units->getProgramName(info.id, i, name) == Steinberg::kResultOk)
                names.add(juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(name))));
        }
        break; // the first list is the plug-in's programs; others belong to sub-units
    }
    // queryInterface handed over a counted reference; a return added between that call and this
    // one would leak it.
    units->release();
    return names;
}
} // namespace vantor::host
