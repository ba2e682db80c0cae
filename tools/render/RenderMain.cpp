#include <juce_events/juce_events.h>
#include <iostream>

// Offline renderer: plays an instrument from a MIDI file into a WAV file without a window.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::ignoreUnused (argc, argv);
    std::cerr << "orvella-render: no instrument engine in this build yet\n";
    return 2;
}
