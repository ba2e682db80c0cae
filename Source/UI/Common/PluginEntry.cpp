#include "Plugin/OrvellaAudioProcessor.h"

#include "UI/Common/DefaultLookAndFeel.h"

// Where the plug-in and the standalone program make their processor. The editor's look-and-feel becomes the
// process default here, before any window of the process draws; the processor itself knows nothing of the UI.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    orvella::ui::installDefaultLookAndFeel();
    return new OrvellaAudioProcessor();
}
