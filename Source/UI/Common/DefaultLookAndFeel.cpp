#include "UI/Common/DefaultLookAndFeel.h"

namespace orvella::ui
{
namespace
{
class DefaultLookAndFeelHolder : private juce::DeletedAtShutdown
{
public:
    static DefaultLookAndFeelHolder& getInstance()
    {
        if (instance == nullptr)
        {
            // The desktop must exist first: shutdown deletes in reverse order, so it outlives this holder.
            juce::Desktop::getInstance();
            instance = new DefaultLookAndFeelHolder();
        }
        return *instance;
    }

    ~DefaultLookAndFeelHolder() override
    {
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
        instance = nullptr;
    }

    SFZLookAndFeel lookAndFeel;

private:
    DefaultLookAndFeelHolder()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        // Fonts resolved before this look-and-feel was the default may sit in the cache as system faces.
        juce::Typeface::clearTypefaceCache();
    }

    static inline DefaultLookAndFeelHolder* instance = nullptr;

    JUCE_DECLARE_NON_COPYABLE (DefaultLookAndFeelHolder)
};
} // namespace

void installDefaultLookAndFeel()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        DefaultLookAndFeelHolder::getInstance();
        return;
    }
    juce::MessageManager::callAsync ([] { DefaultLookAndFeelHolder::getInstance(); });
}

SFZLookAndFeel& getDefaultSfzLookAndFeel()
{
    return DefaultLookAndFeelHolder::getInstance().lookAndFeel;
}
} // namespace orvella::ui
