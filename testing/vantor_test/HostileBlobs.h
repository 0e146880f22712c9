#pragma once
// State blobs a host, a damaged project file or another product can hand a processor's
// setStateInformation: the framework's binary XML wrapper around any text, and texts
// built to make an XML parser recurse, re-scan or allocate without end.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::test
{
// The framework's wrapper ("VC2!", the text's length, the text, a terminating zero) around
// any text, well-formed or not.
inline juce::MemoryBlock wrapXmlText(const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt(0x21324356);
    out.writeInt((int) text.size());
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock blobOf(const juce::ValueTree& tree)
{
    juce::MemoryBlock b;
    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary(*xml, b);
    return b;
}

inline juce::MemoryBlock randomBytes(size_t n, std::uint32_t seed)
{
    juce::MemoryBlock b(n);
    juce::Random rng((juce::int64) seed);
    rng.fillBitsRandomly(b.getData(), n);
    return b;
}

// Elements nested `depth` deep inside a root of the given tag.
inline std::string deeplyNested(const std::string& root, int depth)
{
    std::string s = "<" + root + ">";
    s.reserve((size_t) depth * 8 + 32);
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    for (int i = 0; i < depth; ++i)
        s += "</a>";
    return s + "</" + root + ">";
}

// One element carrying n attributes, all with different names.
inline std::string manyAttributes(const std::string& root, int n)
{
    std::string s = "<" + root;
    s.reserve((size_t) n * 12 + 32);
    for (int i = 0; i < n; ++i)
        s += " a" + std::to_string(i) + "=\"1\"";
    return s + "/>";
}

// n children, each with an attribute name no other element uses.
inline std::string manyDistinctNames(const std::string& root, int n)
{
    std::string s = "<" + root + ">";
    s.reserve((size_t) n * 20 + 32);
    for (int i = 0; i < n; ++i)
        s += "<c n" + std::to_string(i) + "=\"1\"/>";
    return s + "</" + root + ">";
}

// A value of n line breaks as the framework escapes them.
inline std::string escapedLineBreaks(size_t n)
{
    std::string s;
    s.reserve(n * 5);
    for (size_t i = 0; i < n; ++i)
        s += "&#10;";
    return s;
}

// Entities that refer to themselves, and entities that double at every level.
inline std::string selfReferentialEntity(const std::string& root)
{
    return "<!DOCTYPE " + root + " [<!ENTITY e \"&e;\">]><" + root + " x=\"&e;\"/>";
}

inline std::string entityExpansion(const std::string& root, int levels)
{
    std::string dtd = "<!DOCTYPE " + root + " [<!ENTITY e0 \"lol\">";
    for (int i = 1; i < levels; ++i)
    {
        const auto prev = "&e" + std::to_string(i - 1) + ";";
        dtd += "<!ENTITY e" + std::to_string(i) + " \"" + prev + prev + prev + prev + prev + prev + prev + prev + "\">";
    }
    return dtd + "]><" + root + " x=\"&e" + std::to_string(levels - 1) + ";\"/>";
}

struct NamedBlob
{
    std::string what;
    juce::MemoryBlock blob;
};

// Blobs no product may take for a state, whatever its root tag: nothing, noise, and texts
// under that root built to make a parser recurse, re-scan or expand without end.
inline std::vector<NamedBlob> unreadableBlobs(const std::string& root)
{
    std::vector<NamedBlob> b;
    b.push_back({ "nothing", {} });
    b.push_back({ "random bytes", randomBytes(4096, 1) });
    b.push_back({ "nested a hundred thousand deep", wrapXmlText(deeplyNested(root, 100000)) });
    b.push_back({ "a million attribute names", wrapXmlText(manyAttributes(root, 1000000)) });
    b.push_back({ "a million children with names of their own", wrapXmlText(manyDistinctNames(root, 1000000)) });
    b.push_back({ "an entity defined by itself", wrapXmlText(selfReferentialEntity(root)) });
    b.push_back({ "entities doubling eight times a level", wrapXmlText(entityExpansion(root, 9)) });
    return b;
}
} // namespace vantor::test
