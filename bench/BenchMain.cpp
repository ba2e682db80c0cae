#include "BenchRegistry.h"

#include <juce_events/juce_events.h>
#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto& benches = orvella::bench::registry();

    if (argc < 2)
    {
        std::cout << "usage: orvella_bench <name> | all\n";
        for (auto& [name, fn] : benches)
            std::cout << "  " << name << "\n";
        return 1;
    }

    const std::string wanted = argv[1];
    orvella::bench::arguments().assign (argv + 2, argv + argc);
    int run = 0;
    for (auto& [name, fn] : benches)
    {
        if (wanted == "all" || wanted == name)
        {
            fn();
            ++run;
        }
    }

    if (run == 0)
    {
        std::cerr << "unknown benchmark: " << wanted << "\n";
        return 1;
    }
    return 0;
}
