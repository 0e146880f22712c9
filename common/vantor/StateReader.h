#pragma once
// How a state blob becomes a tree, for every product's setStateInformation.
//
// The blob is the framework's binary XML wrapper. Its text is read here rather than by the
// framework's XML parser, which recurses once per level of nesting (a 70 kB blob of nested
// tags overflows the stack), slows down with the square of the names it meets (a 30 MB
// blob of distinct names takes minutes), expands entities defined in the text without end,
// and copies a value's whole text again for every escaped character in it (a long text
// with one escaped line break per line takes hours). This reader takes the XML the
// framework writes (an optional "<?xml ...?>" header, then elements with quoted attributes
// and the framework's escapes) in one pass, and gives the tree the framework's reader
// would give; anything else, or anything past the limits below, gives no tree.
#include <juce_data_structures/juce_data_structures.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

namespace vantor
{
// Far above anything our products write (four levels, a few dozen names), and small
// enough that every step of reading stays cheap.
constexpr int kMaxStateDepth = 64;
constexpr int kMaxStateAttributesPerElement = 256;
constexpr size_t kMaxStateDistinctNames = 4096;

class StateTextReader
{
public:
    explicit StateTextReader(std::string_view xmlText) : text(xmlText) {}

    // The document's root element as a tree, or an invalid tree. Whatever follows the root
    // is ignored, as the framework's reader does.
    juce::ValueTree readDocument()
    {
        skipSpace();
        if (at(0) == '<' && at(1) == '?')
        {
            const auto close = text.find("?>", pos + 2);
            if (close == std::string_view::npos)
                return {};
            pos = close + 2;
            skipSpace();
        }
        return readElement(1);
    }

private:
    std::string_view text;
    size_t pos = 0;
    std::unordered_set<std::string_view> names;

    unsigned char at(size_t ahead) const noexcept
    {
        return pos + ahead < text.size() ? (unsigned char) text[pos + ahead] : 0;
    }

    bool skipSpace() noexcept
    {
        const auto start = pos;
        while (at(0) == ' ' || at(0) == '\t' || at(0) == '\r' || at(0) == '\n')
            ++pos;
        return pos > start;
    }

    // Names as the framework writes ours: ASCII only, so no reader can split them elsewhere.
    static bool isNameChar(unsigned char c) noexcept
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-'
               || c == ':' || c == '.';
    }

    std::string_view readName()
    {
        const auto start = pos;
        while (isNameChar(at(0)))
            ++pos;
        const auto name = text.substr(start, pos - start);
        if (! name.empty())
            names.insert(name);
        return name;
    }

    static juce::Identifier identifier(std::string_view name)
    {
        return juce::String::fromUTF8(name.data(), (int) name.size());
    }

    // One escape after its '&': the five named ones or a character number.
    bool readEntity(std::string& out)
    {
        for (const auto& [name, c] : { std::pair { "amp;", '&' }, { "quot;", '"' }, { "apos;", '\'' },
                                       { "lt;", '<' }, { "gt;", '>' } })
            if (text.compare(pos, std::strlen(name), name) == 0)
            {
                pos += std::strlen(name);
                out += c;
                return true;
            }
        if (at(0) != '#')
            return false;
        ++pos;
        const bool hex = at(0) == 'x';
        pos += hex ? 1 : 0;
        std::uint32_t code = 0;
        int digits = 0;
        for (; at(0) != ';'; ++pos)
        {
            const int d = juce::CharacterFunctions::getHexDigitValue(at(0));
            if (d < 0 || (! hex && d > 9) || ++digits > 7)
                return false;
            code = code * (hex ? 16u : 10u) + (std::uint32_t) d;
        }
        ++pos;
        if (digits == 0 || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        char utf8[4];
        const auto n = juce::CharPointer_UTF8(utf8).getBytesRequiredFor((juce::juce_wchar) code);
        juce::CharPointer_UTF8(utf8).write((juce::juce_wchar) code);
        out.append(utf8, n);
        return true;
    }

    bool readQuoted(juce::String& value)
    {
        const auto quote = at(0);
        if (quote != '"' && quote != '\'')
            return false;
        ++pos;
        std::string out;
        for (;;)
        {
            const auto start = pos;
            while (pos < text.size() && at(0) != quote && at(0) != '&' && at(0) != '<')
                ++pos;
            out.append(text.data() + start, pos - start);
            if (at(0) == quote)
                break;
            if (at(0) != '&')
                return false; // a raw '<', or the end of the text
            ++pos;
            if (! readEntity(out))
                return false;
        }
        ++pos;
        value = juce::String::fromUTF8(out.data(), (int) out.size());
        return true;
    }

    juce::ValueTree readElement(int depth)
    {
        if (depth > kMaxStateDepth || at(0) != '<')
            return {};
        ++pos;
        const auto type = readName();
        if (type.empty() || names.size() > kMaxStateDistinctNames)
            return {};
        juce::ValueTree tree { identifier(type) };

        for (int attributes = 0;; ++attributes)
        {
            const bool spaced = skipSpace();
            if (at(0) == '/' && at(1) == '>')
            {
                pos += 2;
                return tree;
            }
            if (at(0) == '>')
            {
                ++pos;
                break;
            }
            if (! spaced || attributes >= kMaxStateAttributesPerElement)
                return {};
            // The framework reads a "base64:" name as binary data, which no state of ours holds.
            const auto key = readName();
            if (key.empty() || names.size() > kMaxStateDistinctNames || key.substr(0, 7) == "base64:")
                return {};
            skipSpace();
            if (at(0) != '=')
                return {};
            ++pos;
            skipSpace();
            juce::String value;
            const auto id = identifier(key);
            if (! readQuoted(value) || tree.hasProperty(id))
                return {};
            tree.setProperty(id, value, nullptr);
        }

        // Children; text between them is dropped, as a value tree has no place for it, but
        // its escapes must be the framework's, so that no reader takes a tag for one.
        for (std::string dropped;;)
        {
            while (pos < text.size() && at(0) != '<')
                if (at(0) != '&')
                    ++pos;
                else if (++pos; ! readEntity(dropped))
                    return {};
            if (pos >= text.size())
                return {};
            if (at(1) == '/')
            {
                pos += 2;
                if (readName() != type)
                    return {};
                skipSpace();
                if (at(0) != '>')
                    return {};
                ++pos;
                return tree;
            }
            auto child = readElement(depth + 1);
            if (! child.isValid())
                return {};
            tree.appendChild(child, nullptr);
        }
    }
};

// The tree in a blob, read where the framework's getXmlFromBinary would read its text,
// or an invalid tree.
inline juce::ValueTree readStateTree(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt(data) != 0x21324356)
        return {};
    const auto declared = (int) juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4));
    if (declared <= 0)
        return {};
    std::string_view text(static_cast<const char*>(data) + 8, (size_t) juce::jmin(sizeInBytes - 8, declared));
    text = text.substr(0, text.find('\0'));
    if (! juce::CharPointer_UTF8::isValidString(text.data(), (int) text.size()))
        return {};
    return StateTextReader(text).readDocument();
}

// A number as the framework writes one, and finite: a sign, digits with at most one point,
// and an exponent of at most three digits (the framework's own reading of a longer one
// overflows).
inline bool isFiniteNumber(const juce::var& v)
{
    if (v.isInt() || v.isInt64() || v.isDouble())
        return std::isfinite((double) v);
    if (! v.isString())
        return false;
    const auto s = v.toString().trim();
    auto p = s.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    bool point = false;
    for (; p.isDigit() || (*p == '.' && ! point); ++p)
    {
        if (*p == '.')
            point = true;
        else
            ++digits;
    }
    if (digits == 0)
        return false;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        int exponentDigits = 0;
        for (; p.isDigit(); ++p)
            ++exponentDigits;
        if (exponentDigits == 0 || exponentDigits > 3)
            return false;
    }
    return p.isEmpty() && std::isfinite(s.getDoubleValue());
}
} // namespace vantor
