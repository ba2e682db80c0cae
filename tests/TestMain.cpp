#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** Every test process works in a temporary folder of its own, removed when it ends: what a test, the
    code under test or a program it starts writes into the temporary folder, the runtime folder (lock
    files) or the user's configuration, data and cache folders lands there and nowhere else. */
class PrivateFolders
{
public:
    PrivateFolders()
    {
        // A test process started by a test shares its parent's folders (its locks, its files).
        if (std::getenv (rootVariable) != nullptr)
            return;

        const char* base = std::getenv ("TMPDIR");
        // Short: socket paths below it must stay under 108 bytes.
        std::string pattern = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/orvt-XXXXXX";
        if (::mkdtemp (pattern.data()) == nullptr)
            return;

        root = pattern;
        ::setenv (rootVariable, root.c_str(), 1);
        for (const auto& [variable, child] : { std::pair{ "TMPDIR", "tmp" }, std::pair{ "XDG_RUNTIME_DIR", "run" },
                                               std::pair{ "XDG_CONFIG_HOME", "config" },
                                               std::pair{ "XDG_DATA_HOME", "data" },
                                               std::pair{ "XDG_CACHE_HOME", "cache" } })
        {
            const auto folder = root + "/" + child;
            ::mkdir (folder.c_str(), 0700);
            ::setenv (variable, folder.c_str(), 1);
        }
    }

    ~PrivateFolders()
    {
        if (!root.empty())
            juce::File (root).deleteRecursively();
    }

private:
    static constexpr const char* rootVariable = "ORVELLA_TEST_FOLDERS";
    std::string root;
};
} // namespace

int main (int argc, char** argv)
{
    const PrivateFolders folders;
    int result = 0;
    {
        // A message manager exists for every test, as it does in the program.
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
