#include "UI/Common/DefaultLookAndFeel.h"
#include "../UiTestKit.h"

using namespace orvella::ui;

TEST (DefaultLookAndFeel, IsTheDesktopDefaultOnceInstalled)
{
    installDefaultLookAndFeel();
    auto& installed = getDefaultSfzLookAndFeel();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &installed);

    installDefaultLookAndFeel();
    EXPECT_EQ (&getDefaultSfzLookAndFeel(), &installed);

    // A component without a look-and-feel of its own, as every dialog of the process, uses it.
    juce::TextButton button;
    EXPECT_EQ (&button.getLookAndFeel(), &installed);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0x6b008e84u);
}
