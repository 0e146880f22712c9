#pragma once
// What a state blob must be before the processor lets it replace the current sound.
//
// The framework's XML parser recurses once per level of nesting (a 70 kB blob of nested
// tags overflows the stack) and slows down with the square of the names it meets (a 30 MB
// blob of distinct attribute names takes minutes), so the text is screened first. Then the
// tree must be ours: a parameter tree whose every entry names one of our parameters with a
// finite number. A state from an older build, with fewer entries, loads; another product's
// state (even one with the same root tag), or one whose value, such as "nan", would reach
// the engine, leaves the current sound as it was.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_set>

namespace torvak
{
// Far above anything this product writes (two levels, a handful of names) and far below
// where the parser gets into trouble.
constexpr int kMaxStateDepth = 64;
constexpr int kMaxStateAttributesPerElement = 256;
constexpr size_t kMaxStateDistinctNames = 4096;

// Reads the text the framework's getXmlFromBinary would parse out of a blob as the plain
// XML the framework writes: an optional "<?xml ...?>" header, then one element holding
// elements and text, every attribute quoted, no '<' inside a value, and only the entities
// the framework writes. Anything else (declarations, comments and CDATA among them, where
// entities expand without end) is refused, so that the depth and names counted here are
// exactly those the parser would meet. Blobs the framework would not read at all pass:
// it refuses them itself.
inline bool isSafeStateText(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt(data) != 0x21324356)
        return true;
    const auto declared = (int) juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4));
    if (declared <= 0)
        return true;

    // The parser stops at the first zero; at() reads zero past the end.
    std::string_view text(static_cast<const char*>(data) + 8, (size_t) juce::jmin(sizeInBytes - 8, declared));
    text = text.substr(0, text.find('\0'));
    size_t i = 0;
    const auto at = [&](size_t k) -> unsigned char { return k < text.size() ? (unsigned char) text[k] : 0; };
    const auto skipSpace = [&] {
        while (at(i) == ' ' || at(i) == '\t' || at(i) == '\r' || at(i) == '\n')
            ++i;
    };
    const auto isNameChar = [](unsigned char c) {
        return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'
               || c == '-' || c == ':' || c == '.';
    };
    std::unordered_set<std::string_view> names;
    const auto readName = [&] {
        const size_t start = i;
        while (isNameChar(at(i)))
            ++i;
        if (i == start)
            return false;
        names.insert(text.substr(start, i - start));
        return names.size() <= kMaxStateDistinctNames;
    };
    // "&amp;" and its kin or a numeric character reference, ending at its ';' as the
    // parser's reading of it does.
    const auto readEntity = [&] {
        ++i;
        for (const char* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (text.compare(i, std::strlen(named), named) == 0)
            {
                i += std::strlen(named);
                return true;
            }
        if (at(i) != '#')
            return false;
        const bool hex = at(++i) == 'x';
        i += hex ? 1 : 0;
        long code = 0;
        int digits = 0;
        for (; at(i) != ';'; ++i, ++digits)
        {
            const int d = juce::CharacterFunctions::getHexDigitValue(at(i));
            if (d < 0 || (! hex && d > 9) || digits >= 8)
                return false;
            code = code * (hex ? 16 : 10) + d;
        }
        ++i;
        return digits > 0 && code > 0 && code <= 0x10ffff;
    };

    skipSpace();
    if (at(i) == '<' && at(i + 1) == '?')
    {
        const auto close = text.find("?>", i);
        if (close == std::string_view::npos)
            return false;
        i = close + 2;
        skipSpace();
    }

    int depth = 0;
    do
    {
        if (at(i) != '<')
            return false;
        if (at(i + 1) == '/')
        {
            // A closing tag ends at its '>'.
            const auto close = text.find('>', i);
            if (close == std::string_view::npos)
                return false;
            i = close + 1;
            --depth;
        }
        else
        {
            ++i;
            if (++depth > kMaxStateDepth || ! readName())
                return false;
            for (int attributes = 0;; ++attributes)
            {
                const size_t before = i;
                skipSpace();
                if (at(i) == '>')
                {
                    ++i;
                    break;
                }
                if (at(i) == '/' && at(i + 1) == '>')
                {
                    i += 2;
                    --depth;
                    break;
                }
                if (i == before || attributes >= kMaxStateAttributesPerElement || ! readName())
                    return false;
                skipSpace();
                if (at(i++) != '=')
                    return false;
                skipSpace();
                const auto quote = at(i++);
                if (quote != '"' && quote != '\'')
                    return false;
                while (at(i) != quote)
                    if (at(i) == 0 || at(i) == '<' || (at(i) == '&' ? ! readEntity() : (++i, false)))
                        return false;
                ++i;
            }
        }
        // Text up to the next tag, unless the root has just closed.
        if (depth > 0)
            while (at(i) != '<')
                if (at(i) == 0 || (at(i) == '&' ? ! readEntity() : (++i, false)))
                    return false;
    } while (depth > 0);
    return true;
}

// A number as the framework writes a parameter's value, and finite.
inline bool isFiniteNumber(const juce::var& v)
{
    if (v.isInt() || v.isInt64() || v.isDouble())
        return std::isfinite((double) v);
    if (! v.isString())
        return false;
    const auto s = v.toString().trim();
    return s.isNotEmpty() && s.containsOnly("0123456789+-.eE") && std::isfinite(s.getDoubleValue());
}

// A parameter tree of ours: the root tag, at least one entry, and every entry one of our
// parameters with a finite value. Properties on the root are left alone.
inline bool isOwnState(const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& params)
{
    if (! tree.hasType(params.state.getType()) || tree.getNumChildren() == 0)
        return false;
    for (const auto& entry : tree)
        if (! entry.hasType("PARAM") || params.getParameter(entry["id"].toString()) == nullptr
            || ! isFiniteNumber(entry["value"]))
            return false;
    return true;
}
} // namespace torvak
