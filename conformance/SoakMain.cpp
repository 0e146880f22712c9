// The long random-automation soak of every product's built bundle.
//   conformance_soak [--product NAME] [--minutes M] [--seed S]
// Prints the figures per product; exits 1 when a product failed.
#include "Soak.h"

#include <juce_events/juce_events.h>

#include <iostream>

// Parses the options, soaks the matching products one after another and turns their reports into
// an exit code. Bad options or an unknown product name end the run with 2 before any soak starts.
// A failing product doesn't stop the loop, so the remaining ones still get their figures.
int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::String only;
    double minutes = 10.0;
    std::uint32_t seed = 1;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        const bool hasValue = i + 1 < argc;
        // A flag given last has no value, so it falls through to the usage message.
        if (arg == "--product" && hasValue)
            only = argv[++i];
        else if (arg == "--minutes" && hasValue)
            minutes = juce::String(argv[++i]).getDoubleValue();
        else if (arg == "--seed" && hasValue)
            seed = (std::uint32_t) juce::String(argv[++i]).getLargeIntValue();
        else
        {
            std::cerr << "usage: conformance_soak [--product NAME] [--minutes M] [--seed S]\n";
            return 2;
        }
    }
    // Text that isn't a number reads as 0 and is turned away here too.
    if (minutes <= 0.0)
    {
        std::cerr << "conformance_soak: --minutes must be above 0\n";
        return 2;
    }

    using namespace vantor::conformance;
    // Without this check a misspelt name would skip every product and exit 0, as if all had
    // passed.
    if (only.isNotEmpty() && findProduct(only) == nullptr)
    {
        std::cerr << "conformance_soak: no built product named " << only << "\n";
        return 2;
    }
    bool ok = true;
    for (const auto& product : products())
    {
        if (only.isNotEmpty() && ! product.name.equalsIgnoreCase(only))
            continue;
        SoakOptions options;
        options.seconds = minutes * 60.0;
        options.seed = seed;
        std::cout << product.name << ": soaking " << minutes << " min, seed " << seed << std::endl;
        const auto report = runSoak(product, options, [&](double done) {
            // Reports landing in the first ten seconds of a minute are printed: 120 s gives 0 and
            // prints, 130 s gives 10 and doesn't.
            if (std::fmod(done, 60.0) < 10.0)
                std::cout << "  " << product.name << " " << juce::String(done / 60.0, 1) << " min" << std::endl;
        });
        std::cout << report.summary() << (report.passed() ? "  PASSED" : "  FAILED") << std::endl;
        ok = ok && report.passed();
    }
    return ok ? 0 : 1;
}
