// Fixes two faults of the LV2 description (dsp.ttl) that JUCE 7.0.5 generates.
//
// 1. A choice parameter's scale-point values are written normalised (0, 0.333, 0.667, 1)
//    while its range and the values it exchanges are plain item indices (0..3), so hosts
//    show the wrong labels and picking a label sets the wrong item. Each such value is
//    turned back into its item index.
// 2. The audio ports of a bus that is off by default (Torvak's side-chain) are marked
//    lv2:connectionOptional, so a host may leave them unconnected, but the framework's
//    wrapper copies from every input port (and, while suspended, fills every output port)
//    without looking, and crashes on the null pointer. The mark is dropped from audio ports: hosts then connect
//    them (silence when nothing feeds them). The latency, free-wheeling and enabled control
//    ports keep it: the wrapper checks those for null.
//
// Running the fixer twice changes nothing.
//
//   vantor-lv2fix path/to/Plugin.lv2/dsp.ttl
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
bool readNumberAfter(const std::string& line, const std::string& key, double& out)
{
    const auto pos = line.find(key);
    if (pos == std::string::npos)
        return false;
    std::istringstream in(line.substr(pos + key.size()));
    return static_cast<bool>(in >> out);
}

std::string formatIndex(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", (int) std::lround(v));
    return buf;
}
// A parameter statement runs from "a lv2:Parameter" to the line ending in " ."; its scale
// points follow its minimum, maximum and enumeration property. Values are rewritten only
// when they are still normalised (the largest is 1, below the maximum).
void fixScalePoints(std::vector<std::string>& lines)
{
    const std::string key = "rdf:value";
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i].find("a lv2:Parameter") == std::string::npos)
            continue;
        double minimum = 0.0, maximum = 0.0, largest = 0.0;
        bool enumeration = false;
        std::vector<size_t> points;
        size_t j = i;
        for (; j < lines.size(); ++j)
        {
            const auto& l = lines[j];
            readNumberAfter(l, "lv2:minimum", minimum);
            readNumberAfter(l, "lv2:maximum", maximum);
            enumeration = enumeration || l.find("lv2:enumeration") != std::string::npos;
            double v = 0.0;
            if (readNumberAfter(l, key, v))
            {
                points.push_back(j);
                largest = std::max(largest, v);
            }
            const auto end = l.find_last_not_of(" \t");
            if (end != std::string::npos && end > 0 && l[end] == '.' && (l[end - 1] == ' ' || l[end - 1] == '\t'))
                break;
        }
        if (enumeration && minimum == 0.0 && maximum > 1.0 && largest <= 1.0)
        {
            for (auto k : points)
            {
                double v = 0.0;
                readNumberAfter(lines[k], key, v);
                const auto pos = lines[k].find(key) + key.size();
                lines[k] = lines[k].substr(0, pos) + " " + formatIndex(v * maximum) + " ;";
            }
        }
        i = j;
    }
}

std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    const auto e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// "lv2:portProperty a , b ;" without `property`; empty when it was the only one.
std::string withoutProperty(const std::string& line, const std::string& property)
{
    const auto indent = line.substr(0, line.find_first_not_of(" \t"));
    auto list = trimmed(line).substr(std::string("lv2:portProperty").size());
    list = trimmed(list.substr(0, list.rfind(';')));
    std::vector<std::string> kept;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        if (item = trimmed(item); ! item.empty() && item != property)
            kept.push_back(item);
    if (kept.empty())
        return {};
    std::string out = indent + "lv2:portProperty ";
    for (size_t k = 0; k < kept.size(); ++k)
        out += (k > 0 ? " , " : "") + kept[k];
    return out + " ;";
}

// JUCE writes each port as a "[ ... ]" block of one statement per line. In the blocks of
// audio ports, lv2:connectionOptional leaves the port properties.
void requireAudioPorts(std::vector<std::string>& lines)
{
    const std::string optional = "lv2:connectionOptional";
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
    {
        out.push_back(lines[i]);
        const auto& l = lines[i];
        if (l.empty() || l.back() != '[')
            continue;
        size_t end = i + 1;
        bool audio = false;
        for (; end < lines.size() && trimmed(lines[end]).rfind(']', 0) != 0; ++end)
            audio = audio || lines[end].find("lv2:AudioPort") != std::string::npos;
        for (size_t k = i + 1; k < end; ++k)
        {
            const bool property = trimmed(lines[k]).rfind("lv2:portProperty", 0) == 0;
            if (! audio || ! property || lines[k].find(optional) == std::string::npos)
                out.push_back(lines[k]);
            else if (auto rest = withoutProperty(lines[k], optional); ! rest.empty())
                out.push_back(rest);
        }
        i = end - 1;
    }
    lines.swap(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: vantor-lv2fix dsp.ttl\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (! in)
    {
        std::cerr << "vantor-lv2fix: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l.empty() || l.back() != '\r' ? l : l.substr(0, l.size() - 1));
    in.close();

    fixScalePoints(lines);
    requireAudioPorts(lines);

    std::ofstream out(argv[1], std::ios::trunc);
    for (const auto& l : lines)
        out << l << '\n';
    if (! out)
    {
        std::cerr << "vantor-lv2fix: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
