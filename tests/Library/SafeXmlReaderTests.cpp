#include <gtest/gtest.h>

#include "Library/SafeXmlReader.h"
#include "LibraryTestFolder.h"

using namespace orvella::library;

namespace
{
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}
} // namespace

TEST (SafeXmlReader, ParsesPlainDocumentsAndRefusesDeclarationsAndDeepNesting)
{
    const struct
    {
        const char* name;
        juce::String text;
        bool parses;
    } cases[] = {
        { "declaration, comment, CDATA, quoted >",
          "<?xml version=\"1.0\"?><!-- <!DOCTYPE x> --><r a=\"1>2\"><![CDATA[<!x]]></r>", true },
        { "self-closing tags do not nest", "<r>" + juce::String::repeatedString ("<e/>", 500) + "</r>", true },
        { "nesting at the limit", nested (defaultMaxXmlNesting), true },
        { "one level deeper", nested (defaultMaxXmlNesting + 1), false },
        { "a million open tags", juce::String::repeatedString ("<a>", 1000000), false },
        { "DOCTYPE", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", false },
        { "doctype in lower case", "<!doctype r><r/>", false },
        { "entity declaration alone", "<!ENTITY e SYSTEM \"file:///etc/passwd\"><r/>", false },
        { "unterminated tag", "<r a=\"1", false },
        { "not well-formed", "<r><s></r>", false },
        { "empty", "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseSafeXml (c.text) != nullptr, c.parses) << c.name;
}

TEST (SafeXmlReader, ReadsFilesWithinTheirLimitAndComparesTagsIgnoringCase)
{
    orvella::test::LibraryTestFolder folder;
    const auto file = folder.writeText ("a.xml", "<Root><Child n=\"1\"/><child n=\"2\"/></Root>");

    EXPECT_EQ (parseSafeXmlFile (file, file.getSize() - 1), nullptr) << "larger than allowed";
    EXPECT_EQ (parseSafeXmlFile (folder.file ("missing.xml"), 1000), nullptr);
    const auto root = parseSafeXmlFile (file, file.getSize());
    ASSERT_NE (root, nullptr);

    EXPECT_TRUE (tagNameEquals (*root, "rOOt"));
    ASSERT_NE (findFirstChild (*root, "CHILD"), nullptr);
    EXPECT_EQ (findFirstChild (*root, "CHILD")->getStringAttribute ("n"), "1");
    EXPECT_EQ (findFirstChild (*root, "Other"), nullptr);
}
