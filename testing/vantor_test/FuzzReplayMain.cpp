// Replays a fuzz target's seed corpus: every file (or every file in every folder) given
// on the command line goes once through LLVMFuzzerTestOneInput. A crash or sanitizer
// report fails the test.
#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    int runs = 0;
    for (int i = 1; i < argc; ++i)
    {
        juce::File f(juce::File::getCurrentWorkingDirectory().getChildFile(argv[i]));
        juce::Array<juce::File> files;
        if (f.isDirectory())
            files = f.findChildFiles(juce::File::findFiles, true);
        else if (f.existsAsFile())
            files.add(f);
        else
        {
            std::fprintf(stderr, "no such corpus: %s\n", argv[i]);
            return 2;
        }
        files.sort();
        for (const auto& file : files)
        {
            juce::MemoryBlock data;
            file.loadFileAsData(data);
            LLVMFuzzerTestOneInput(static_cast<const std::uint8_t*>(data.getData()), data.getSize());
            ++runs;
        }
    }
    std::printf("replayed %d inputs\n", runs);
    return runs > 0 ? 0 : 1;
}
