#include <gtest/gtest.h>

#include "Library/LibrarySettings.h"

using namespace orvella::library_settings;

TEST (LibrarySettings, ProgramChangeAddressText)
{
    const struct
    {
        ProgramChangeAddress address;
        const char* text;
    } cases[] = {
        { { 0, 0, 5 }, "000.000.005" },
        { { 127, 12, 0 }, "127.012.000" },
        { { 1, 127, 127 }, "001.127.127" },
        { { 128, 0, 0 }, "" },
        { { 0, 0, -1 }, "" },
        { { 0, -3, 0 }, "" },
        { { 0, 0, 128 }, "" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (formatProgramChangeAddress (c.address), c.text) << c.text;
        EXPECT_EQ (c.address.isValid(), juce::String (c.text).isNotEmpty()) << c.text;
    }

    EXPECT_EQ ((ProgramChangeAddress{ 1, 2, 3 }), (ProgramChangeAddress{ 1, 2, 3 }));
    EXPECT_NE ((ProgramChangeAddress{ 1, 2, 3 }), (ProgramChangeAddress{ 1, 2, 4 }));
}

TEST (LibrarySettings, SectionWritesAndReadsBack)
{
    LibrarySettings settings;
    EXPECT_EQ (librarySettingsToXml (settings)->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()),
               "<LibrarySettings version=\"6\" singleClickLoad=\"0\" closeOnSelect=\"0\"/>");

    settings.path = juce::File ("/music/My Library");
    settings.factoryPath = juce::File ("/opt/Factory");
    settings.libraryId = "0123456789abcdef0123456789abcdef";
    settings.libraryFingerprint = juce::String::repeatedString ("ab", 32);
    settings.singleClickLoad = true;
    const auto xml = librarySettingsToXml (settings);
    EXPECT_EQ (xml->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()),
               "<LibrarySettings version=\"6\" path=\"/music/My Library\" factoryPath=\"/opt/Factory\" "
               "libraryId=\"0123456789abcdef0123456789abcdef\" libraryFingerprint=\"" +
                   settings.libraryFingerprint + "\" singleClickLoad=\"1\" closeOnSelect=\"0\"/>");

    LibrarySettings back;
    readLibrarySettingsSection (*xml, back);
    EXPECT_EQ (back.path, settings.path);
    EXPECT_EQ (back.factoryPath, juce::File()) << "the factory root comes from its location file only";
    EXPECT_EQ (back.libraryId, settings.libraryId);
    EXPECT_EQ (back.libraryFingerprint, settings.libraryFingerprint);
    EXPECT_TRUE (back.singleClickLoad);
    EXPECT_FALSE (back.closeOnSelect);

    juce::XmlElement padded ("LibrarySettings");
    padded.setAttribute ("libraryId", "  abc  ");
    padded.setAttribute ("path", "relative/folder");
    readLibrarySettingsSection (padded, back);
    EXPECT_EQ (back.libraryId, "abc");
    EXPECT_EQ (back.path, juce::File());
}

TEST (LibrarySettings, BooleanAttributes)
{
    const struct
    {
        const char* value;
        bool expected;
    } cases[] = {
        { "1", true },   { " yes", true },   { "True", true }, { "t", true },   { "Y", true },   { "0", false },
        { "no", false }, { "false", false }, { "", false },    { "  ", false }, { "on", false },
    };

    for (const auto& c : cases)
    {
        juce::XmlElement element ("LibrarySettings");
        element.setAttribute ("singleClickLoad", c.value);
        EXPECT_EQ (readBooleanAttribute (element, "singleClickLoad"), c.expected) << "'" << c.value << "'";
    }

    EXPECT_FALSE (readBooleanAttribute (juce::XmlElement ("LibrarySettings"), "closeOnSelect"));
}

TEST (LibrarySettings, ContainsOnlyFactoryFiles)
{
    LibrarySettings settings;
    EXPECT_FALSE (settings.containsFile (juce::File ("/opt/Factory/a.sfz")));

    settings.factoryPath = juce::File ("/opt/Factory");
    EXPECT_TRUE (settings.containsFile (juce::File ("/opt/Factory")));
    EXPECT_TRUE (settings.containsFile (juce::File ("/opt/factory/Drums/a.sfz")));
    EXPECT_TRUE (settings.containsFile (juce::File ("/opt/Factory/Library.sfzlib/a.sfz")));
    EXPECT_FALSE (settings.containsFile (juce::File ("/opt/Factory Two/a.sfz")));
    EXPECT_FALSE (settings.containsFile (juce::File ("/opt")));
    EXPECT_FALSE (settings.containsFile (juce::File()));
}
