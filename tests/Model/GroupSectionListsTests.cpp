#include "GroupSectionTestText.h"

#include "Model/GroupSectionLists.h"

using namespace orvella::sfz;
using orvella::DrumLayerGroupOrder;
using orvella::sfz::testing::documentOf;
using orvella::sfz::testing::shapeOf;

TEST (GroupSectionLists, BlocksOfALayout)
{
    const auto blocks = listGroupSections (
        documentOf ("<region> sample=loose\n<control> default_path=d\n<group> group_label=A\n<region> sample=a\n"
                    "<region> sample=b\n<global>\n<group> group_label=B\n<group> group_label=C\n<region> sample=c\n")
            .sections);

    ASSERT_EQ (blocks.size(), 3u);
    const struct
    {
        int ordinal, headerCount;
        size_t groupIndex, endIndex, sections;
    } expected[] = { { 1, 1, 2, 5, 3 }, { 2, 2, 6, 7, 1 }, { 3, 2, 7, 9, 2 } };

    for (size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_EQ (blocks[i].ordinal, expected[i].ordinal);
        EXPECT_EQ (blocks[i].headerCount, expected[i].headerCount);
        EXPECT_EQ (blocks[i].groupIndex, expected[i].groupIndex);
        EXPECT_EQ (blocks[i].endIndex, expected[i].endIndex);
        EXPECT_EQ (blocks[i].sections.size(), expected[i].sections);
    }

    EXPECT_TRUE (
        listGroupSections (documentOf ("<group>\n<region> sample=a\n<control>\n<region> sample=b\n").sections).empty());
    EXPECT_TRUE (listGroupSections (documentOf ("<region> sample=a\n").sections).empty());
}

TEST (GroupSectionLists, LayerOrders)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::vector<DrumLayerGroupOrder> orders;
        const char* expected; // nullptr: refused, document untouched
    };

    const char* const fourGroups = "<group> group_label=1\n<region> sample=r1\n<group> group_label=2\n"
                                   "<region> sample=r2\n<group> group_label=3\n<region> sample=r3\n"
                                   "<group> group_label=4\n<region> sample=r4\n";

    const Case cases[] = {
        { "layer reorder",
          "<global> volume=1\n<group> group_label=A\n<region> sample=a1\n<region> sample=a2\n<group> group_label=B\n"
          "<region> sample=b1\n",
          { { 1, 36, 1 }, { 2, 36, 0 } },
          "global(volume=1)\ngroup(group_label=B)\nregion(sample=b1)\ngroup(group_label=A)\nregion(sample=a1)\n"
          "region(sample=a2)\n" },
        { "unordered group keeps its place",
          fourGroups,
          { { 1, 38, 1 }, { 3, 38, 0 } },
          "group(group_label=3)\nregion(sample=r3)\ngroup(group_label=2)\nregion(sample=r2)\n"
          "group(group_label=1)\nregion(sample=r1)\ngroup(group_label=4)\nregion(sample=r4)\n" },
        { "notes never exchange blocks",
          fourGroups,
          { { 1, 36, 1 }, { 2, 38, 1 }, { 3, 36, 0 }, { 4, 38, 0 } },
          "group(group_label=3)\nregion(sample=r3)\ngroup(group_label=4)\nregion(sample=r4)\n"
          "group(group_label=1)\nregion(sample=r1)\ngroup(group_label=2)\nregion(sample=r2)\n" },
        { "same order twice", fourGroups, { { 2, 1, 0 }, { 2, 1, 0 } }, "" },
        { "contradictory orders", fourGroups, { { 2, 1, 0 }, { 2, 1, 1 } }, nullptr },
        { "missing group", fourGroups, { { 5, 1, 0 }, { 1, 1, 1 } }, nullptr },
        { "negative position", fourGroups, { { 1, 1, -1 } }, nullptr },
        { "group zero", fourGroups, { { 0, 1, 0 } }, nullptr },
        { "across a global section",
          "<group>\n<region> sample=a\n<global>\n<group>\n<region> sample=b\n",
          { { 1, 36, 1 }, { 2, 36, 0 } },
          nullptr },
        { "region cut off from its group",
          "<group>\n<region> sample=a\n<control>\n<region> sample=b\n",
          { { 1, 36, 0 } },
          nullptr },
        { "empty order list", fourGroups, {}, nullptr },
        { "leading region stays in front",
          "<region> sample=loose\n<control>\n<group> group_label=A\n<region> sample=a\n<group> group_label=B\n",
          { { 1, 1, 1 }, { 2, 1, 0 } },
          "region(sample=loose)\ncontrol()\ngroup(group_label=B)\ngroup(group_label=A)\nregion(sample=a)\n" },
    };

    for (const auto& c : cases)
    {
        auto document = documentOf (c.text);
        const auto before = shapeOf (document);
        const auto changed = applyDrumLayerOrders (document, c.orders);
        EXPECT_EQ (changed, c.expected != nullptr) << c.name;
        const juce::String expected =
            c.expected == nullptr || juce::String (c.expected).isEmpty() ? before : c.expected;
        EXPECT_EQ (shapeOf (document), expected) << c.name;
    }

    SfzDocument empty;
    EXPECT_FALSE (applyDrumLayerOrders (empty, { { 1, 1, 0 } }));
}
