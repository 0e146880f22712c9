/*
 * Turns what a user names (a plug-in URI, a VST3 path or an LV2 bundle path) into a plug-in
 * description and creates the instance from it. The LV2 format is built on first use; folders
 * added before that wait in pendingLv2Folders and move to loadedLv2Folders once read. Two further
 * lilv worlds work beside the framework's: a short-lived one that lists the plug-ins of a single
 * bundle, and a lasting one for version lookups.
 */
#include "PluginLoader.h"

#include "HostError.h"
#include "StrictLv2.h"

// The framework compiles lilv into juce_audio_processors; we use it directly only to
// learn which plug-ins a bundle folder declares.
#define LILV_STATIC 1
#include <lilv/lilv.h>

namespace vantor::host
{
namespace
{
// "scheme:rest" with a scheme of letters, digits, '+', '-' and '.' after a letter.
bool looksLikeUri(const juce::String& s)
{
    // Below 2 covers both no colon (-1) and a scheme of one letter, so "C:" is not taken for a
    // URI.
    const int colon = s.indexOfChar(':');
    if (colon < 2 || ! juce::CharacterFunctions::isLetter(s[0]))
        return false;
    return s.substring(0, colon).containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.");
}

// A .vst3 bundle, or a file inside one (the module .so), resolves to the bundle folder.
juce::File vst3BundleFor(const juce::File& f)
{
    // Starts at the path itself and climbs, so the innermost match wins; the length test ends the
    // climb at the root. It goes by the name alone, and describe checks that the folder exists.
    for (auto d = f; d.getFullPathName().length() > 1; d = d.getParentDirectory())
        if (d.getFileExtension().equalsIgnoreCase(".vst3"))
            return d;
    return {};
}

juce::File lv2BundleFor(const juce::File& f)
{
    for (auto d = f; d.getFullPathName().length() > 1; d = d.getParentDirectory())
        if (d.isDirectory() && d.getChildFile("manifest.ttl").existsAsFile())
            return d;
    return {};
}
} // namespace

// Our own lilv world over the whole LV2 path, for metadata the framework does not report.
struct PluginLoader::MetadataWorld
{
    explicit MetadataWorld(const juce::String& path) : world(lilv_world_new())
    {
        LilvNode* p = lilv_new_string(world, path.toRawUTF8());
        // The path has to be set before lilv_world_load_all, which is the call that searches it.
        lilv_world_set_option(world, LILV_OPTION_LV2_PATH, p);
        lilv_node_free(p);
        lilv_world_load_all(world);
    }
    ~MetadataWorld() { lilv_world_free(world); }
    LilvWorld* world;
};

// Defined here, where MetadataWorld is a complete type, because destroying the owned world needs
// its destructor.
PluginLoader::PluginLoader() = default;
PluginLoader::~PluginLoader() = default;

juce::String PluginLoader::lv2Version(const juce::String& uri)
{
    // Built on the first call from the folders known by then, and kept, since reading the whole
    // path is slow work to repeat.
    if (metadata == nullptr)
        metadata = std::make_unique<MetadataWorld>(allLv2Folders());
    auto* w = metadata->world;
    LilvNode* subject = lilv_new_uri(w, uri.toRawUTF8());
    LilvNode* release = lilv_new_uri(w, "http://usefulinc.com/ns/doap#release");
    LilvNode* revision = lilv_new_uri(w, "http://usefulinc.com/ns/doap#revision");
    juce::String version;
    // Asking the plug-in (not the world) makes lilv read the plug-in's data files.
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(w), subject);
    // An unknown plug-in gives no releases, and the version then stays empty instead of raising an
    // error.
    if (LilvNodes* releases = plugin != nullptr ? lilv_plugin_get_value(plugin, release) : nullptr)
    {
        LILV_FOREACH (nodes, it, releases)
            if (LilvNode* rev = lilv_world_get(w, lilv_nodes_get(releases, it), revision, nullptr))
            {
                // The text is copied into the String before its node is freed. The first release
                // that has a revision ends the search.
                version = juce::String::fromUTF8(lilv_node_as_string(rev));
                lilv_node_free(rev);
                break;
            }
        lilv_nodes_free(releases);
    }
    lilv_node_free(revision);
    lilv_node_free(release);
    lilv_node_free(subject);
    return version;
}

juce::String PluginLoader::allLv2Folders() const
{
    auto path = lv2SearchPath();
    for (auto& f : loadedLv2Folders)
        path.addIfNotAlreadyThere(juce::File(f));
    // Folders still waiting count too, because this can be called before the LV2 format exists.
    for (auto& f : pendingLv2Folders)
        path.addIfNotAlreadyThere(juce::File(f));
    return path.toStringWithSeparator(":");
}

juce::FileSearchPath PluginLoader::lv2SearchPath()
{
    juce::StringArray folders;
    const auto env = juce::SystemStats::getEnvironmentVariable("LV2_PATH", {});
    // LV2_PATH goes first, so its folders stand ahead of the usual ones. A folder named twice
    // keeps its first place.
    folders.addTokens(env, ":", {});
    folders.add("~/.lv2");
    folders.add("/usr/local/lib/lv2");
    folders.add("/usr/lib/lv2");

    juce::FileSearchPath path;
    for (auto f : folders)
    {
        f = f.trim();
        if (f.isEmpty())
            continue;
        // substring(1) drops just the tilde and keeps the slash: "~/.lv2" becomes the home folder
        // followed by "/.lv2". Entries that are still relative afterwards are ignored.
        if (f.startsWith("~/"))
            f = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName() + f.substring(1);
        if (juce::File::isAbsolutePath(f))
            path.addIfNotAlreadyThere(juce::File(f));
    }
    return path;
}

juce::StringArray PluginLoader::lv2PluginsInBundle(const juce::File& bundle)
{
    juce::StringArray uris;
    LilvWorld* world = lilv_world_new();
    if (world == nullptr)
        return uris;

    // lilv expects a bundle's URI to end in a slash, and the comparison below relies on the same
    // form.
    const auto path = juce::File::addTrailingSeparator(bundle.getFullPathName());
    LilvNode* bundleUri = lilv_new_file_uri(world, nullptr, path.toRawUTF8());
    lilv_world_load_bundle(world, bundleUri);

    const LilvPlugins* plugins = lilv_world_get_all_plugins(world);
    // The first argument is the lilv collection kind, from which the macro builds its function
    // names; the last is the variable declared above.
    LILV_FOREACH (plugins, it, plugins)
    {
        const LilvPlugin* p = lilv_plugins_get(plugins, it);
        if (lilv_node_equals(lilv_plugin_get_bundle_uri(p), bundleUri))
            uris.add(juce::String::fromUTF8(lilv_node_as_uri(lilv_plugin_get_uri(p))));
    }

    // The URIs were copied into Strings, so they survive the world that is freed here.
    lilv_node_free(bundleUri);
    lilv_world_free(world);
    return uris;
}

juce::LV2PluginFormat& PluginLoader::lv2()
{
    if (lv2Format == nullptr)
    {
        lv2Format = std::make_unique<juce::LV2PluginFormat>();
        // The format reads only its own default folders; add LV2_PATH's and the rest.
        const auto defaults = lv2Format->getDefaultLocationsToSearch();
        juce::StringArray known;
        for (int i = 0; i < defaults.getNumPaths(); ++i)
            known.add(defaults[i].getFullPathName());
        const auto path = lv2SearchPath();
        // lv2Format is already set, so addLv2Folder reads a new folder at once instead of queuing
        // it. A folder that is also pending is skipped there and read by the next loop, so it is
        // not read twice.
        for (int i = 0; i < path.getNumPaths(); ++i)
            if (! known.contains(path[i].getFullPathName()))
                addLv2Folder(path[i]);
        for (auto& f : pendingLv2Folders)
            lv2Format->searchPathsForPlugins(juce::FileSearchPath(f), true, false);
        // Recorded as loaded although nothing is read here: these are the folders the format
        // covers by itself, and a later addLv2Folder must skip them.
        loadedLv2Folders.addArray(known);
        loadedLv2Folders.addArray(pendingLv2Folders);
        pendingLv2Folders.clear();
    }
    return *lv2Format;
}

void PluginLoader::addLv2Folder(const juce::File& folder)
{
    const auto name = folder.getFullPathName();
    if (loadedLv2Folders.contains(name) || pendingLv2Folders.contains(name))
        return;
    // Queuing avoids building the LV2 format just to remember a folder; lv2() reads the queue when
    // the format is first needed.
    if (lv2Format == nullptr)
    {
        pendingLv2Folders.add(name);
        return;
    }
    loadedLv2Folders.add(name);
    lv2Format->searchPathsForPlugins(juce::FileSearchPath(name), true, false);
}

juce::StringArray PluginLoader::listLv2()
{
    // An empty path adds nothing; the call returns every plug-in already read.
    auto uris = lv2().searchPathsForPlugins(juce::FileSearchPath(), true, false);
    // Sorted without regard to case.
    uris.sort(true);
    return uris;
}

juce::PluginDescription PluginLoader::describeVst3(const juce::File& bundle, const juce::String& className)
{
    juce::OwnedArray<juce::PluginDescription> found;
    vst3.findAllTypesForFile(found, bundle.getFullPathName());
    if (found.isEmpty())
        throw HostError("cannot load the VST3 module in " + bundle.getFullPathName());

    if (className.isNotEmpty())
    {
        // The name must match exactly, case included. The description is returned by value, as
        // `found` deletes its entries on return.
        for (auto* d : found)
            if (d->name == className)
                return *d;
        throw HostError("no plug-in named \"" + className + "\" in " + bundle.getFullPathName());
    }
    // A choice is never made silently: without a name, several plug-ins in one module are an error
    // that lists them.
    if (found.size() > 1)
    {
        juce::StringArray names;
        for (auto* d : found)
            names.add(d->name);
        throw HostError(bundle.getFileName() + " holds " + juce::String(found.size())
                        + " plug-ins; add #NAME to the path, one of: " + names.joinIntoString(", "));
    }
    return *found.getFirst();
}

juce::PluginDescription PluginLoader::describeLv2Uri(const juce::String& uri)
{
    juce::OwnedArray<juce::PluginDescription> found;
    lv2().findAllTypesForFile(found, uri);
    if (found.isEmpty())
        throw HostError("no LV2 plug-in with URI " + uri + " on the LV2 path");
    return *found.getFirst();
}

juce::PluginDescription PluginLoader::describe(const juce::String& whatIn)
{
    const auto what = whatIn.trim();
    if (what.isEmpty())
        throw HostError("no plug-in given");

    const auto resolve = [](const juce::String& p) {
        return juce::File::isAbsolutePath(p) ? juce::File(p) : juce::File::getCurrentWorkingDirectory().getChildFile(p);
    };
    // A path that exists wins over the URI reading, so a file whose name contains a colon can
    // still be opened.
    if (looksLikeUri(what) && ! what.startsWith("file:") && ! resolve(what).exists())
        return describeLv2Uri(what);
    auto path = what;
    juce::String className;
    // "Suite.vst3#Gain" becomes the path "Suite.vst3" and the name "Gain". The last '#' splits,
    // and a path that exists with its '#' is left whole.
    if (what.containsChar('#') && ! resolve(what).exists())
    {
        path = what.upToLastOccurrenceOf("#", false, false);
        className = what.fromLastOccurrenceOf("#", false, false);
    }
    const auto f = resolve(path);

    // Tried before the general existence check, because a .vst3 name alone settles the format and
    // allows a more exact message.
    if (const auto vst3Bundle = vst3BundleFor(f); vst3Bundle != juce::File())
    {
        if (! vst3Bundle.isDirectory())
            throw HostError("no VST3 bundle at " + vst3Bundle.getFullPathName());
        return describeVst3(vst3Bundle, className);
    }

    if (! f.exists())
        throw HostError("no such plug-in file or folder: " + what);

    const auto bundle = lv2BundleFor(f);
    if (! bundle.isDirectory())
        throw HostError(what + " is neither a .vst3 bundle nor an LV2 bundle (no manifest.ttl)");

    // Read in a separate world, so that the answer does not depend on the folders the framework
    // has already searched.
    const auto uris = lv2PluginsInBundle(bundle);
    if (uris.isEmpty())
        throw HostError("the LV2 bundle " + bundle.getFullPathName() + " declares no plug-in");
    if (uris.size() > 1)
        throw HostError(bundle.getFileName() + " holds " + juce::String(uris.size())
                        + " plug-ins; give one URI: " + uris.joinIntoString(", "));

    // The framework's LV2 world must know the bundle's folder too.
    lv2();
    // The parent is added because a search folder is one that holds bundles. With lv2() called
    // first, the default folders are already known and a bundle inside one of them causes no
    // second read.
    addLv2Folder(bundle.getParentDirectory());
    return describeLv2Uri(uris[0]);
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::load(const juce::PluginDescription& desc, double rate,
                                                              int block)
{
    juce::String error;
    // Any format name other than VST3 goes to the LV2 format. The casts give both branches one
    // type, and lv2() is evaluated only in its own branch, so loading a VST3 does not build the
    // LV2 format.
    auto& format = desc.pluginFormatName == juce::VST3PluginFormat::getFormatName()
                       ? static_cast<juce::AudioPluginFormat&>(vst3)
                       : static_cast<juce::AudioPluginFormat&>(lv2());
    auto instance = format.createInstanceFromDescription(desc, rate, block, error);
    if (instance == nullptr)
        throw HostError("cannot instantiate " + desc.name + (error.isNotEmpty() ? ": " + error : juce::String()));
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::load(const juce::String& what, double rate, int block)
{
    return load(describe(what), rate, block);
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::loadStrictLv2(const juce::String& what, double rate, int block)
{
    // describe runs first because it turns a bundle path into the plug-in's URI and registers the
    // bundle's folder, which allLv2Folders then includes.
    const auto desc = describe(what);
    if (desc.pluginFormatName != juce::LV2PluginFormat::getFormatName())
        throw HostError(desc.name + " is not an LV2 plug-in: only LV2 plug-ins can leave optional ports unconnected");
    return createStrictLv2(desc.fileOrIdentifier, allLv2Folders(), rate, block);
}
} // namespace vantor::host
