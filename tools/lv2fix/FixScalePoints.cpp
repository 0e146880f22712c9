// Rewrites the scale points of list parameters in a JUCE-generated LV2 dsp.ttl.
//
// JUCE 7.0.5's LV2 wrapper writes a choice parameter's scale-point values normalised
// (0, 0.333, 0.667, 1) while its range and the values it exchanges are plain item
// indices (0..3), so hosts show the wrong labels and picking a label sets the wrong
// item. This turns each such value back into its item index.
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
        lines.push_back(l);
    in.close();

    // A parameter statement runs from "a lv2:Parameter" to the line ending in " ."; its
    // scale points follow its minimum, maximum and enumeration property. Values are
    // rewritten only when they are still normalised (the largest is 1, below the maximum),
    // so running the fixer twice changes nothing.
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
