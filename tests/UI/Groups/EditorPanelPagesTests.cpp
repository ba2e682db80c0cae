#include "UI/Groups/EditorPanelPages.h"

#include <gtest/gtest.h>

using namespace orvella::ui;

TEST (EditorPanelPages, PageAndChildVisibilityPerFlags)
{
    using P = EditorPanelPage;
    struct Case
    {
        bool drums, region, porta, library;
        int fx;
        P page;
        bool soundShown, sections, modulation, table, rack, portamento, gear, caption;
    };
    const Case cases[] = {
        // construction: sound page, modulators and gear
        { false, false, false, false, 0, P::sound, true, true, true, false, false, false, true, true },
        // drum mode hides the modulators frame only
        { true, false, false, false, 0, P::sound, true, true, false, false, false, false, true, true },
        { false, true, false, false, 0, P::regionEditor, false, false, false, true, false, false, true, true },
        // portamento hides the gear; in drum mode the portamento page never shows
        { false, false, true, false, 0, P::portamento, false, false, false, false, false, true, false, true },
        { true, false, true, false, 0, P::sound, true, true, false, false, false, false, true, true },
        // the region editor wins over the portamento page
        { false, true, true, false, 0, P::regionEditor, false, false, false, true, false, false, true, true },
        // an FX page wins over everything and hides gear and caption
        { false, true, true, false, 2, P::fx, false, false, false, false, true, false, false, false },
        { true, false, false, false, 3, P::fx, false, false, false, false, true, false, false, false },
        // the library page hides the gear and the caption but not the sections
        { false, false, false, true, 0, P::sound, true, true, true, false, false, false, false, false },
    };
    for (const auto& c : cases)
    {
        EditorPanelFlags f;
        f.drumModeActive = c.drums;
        f.regionEditorShown = c.region;
        f.portamentoShown = c.porta;
        f.libraryPageShown = c.library;
        f.fxPage = c.fx;
        SCOPED_TRACE (testing::Message() << c.drums << c.region << c.porta << c.library << c.fx);
        EXPECT_EQ (editorPanelPageOf (f), c.page);
        EXPECT_EQ (isEditorSoundPageShown (f), c.soundShown);
        const auto v = editorPanelVisibilityOf (f);
        EXPECT_EQ (v.sections, c.sections);
        EXPECT_EQ (v.modulationPanel, c.modulation);
        EXPECT_EQ (v.regionTable, c.table);
        EXPECT_EQ (v.fxRack, c.rack);
        EXPECT_EQ (v.portamento, c.portamento);
        EXPECT_EQ (v.gearButton, c.gear);
        EXPECT_EQ (v.secondaryCaption, c.caption);
    }
}

TEST (EditorPanelPages, SwitchedOffGroupPassesClicksExceptOnGear)
{
    const juce::Rectangle<int> gear (100, 10, 28, 28);
    struct Case
    {
        bool enabled, drums;
        int fx;
        bool gearVisible;
        juce::Point<int> at;
        bool hit, panelIntercepts, modulationIntercepts;
    };
    const Case cases[] = {
        { true, false, 0, true, { 5, 200 }, true, true, true },
        { true, true, 0, true, { 5, 200 }, true, true, false },
        { false, false, 0, true, { 5, 200 }, false, false, false },
        { false, false, 0, true, { 110, 20 }, true, false, false },
        { false, false, 0, false, { 110, 20 }, false, false, false },
        // the FX page stays usable for a switched-off group
        { false, false, 1, false, { 5, 200 }, true, true, false },
    };
    for (const auto& c : cases)
    {
        EditorPanelFlags f;
        f.targetEnabled = c.enabled;
        f.drumModeActive = c.drums;
        f.fxPage = c.fx;
        SCOPED_TRACE (testing::Message() << c.enabled << c.drums << c.fx << c.at.toString());
        EXPECT_EQ (editorPanelHits (f, c.gearVisible, gear, c.at, true), c.hit);
        const auto i = editorPanelInterceptionOf (f);
        EXPECT_EQ (i.panel, c.panelIntercepts);
        EXPECT_EQ (i.modulationPanel, c.modulationIntercepts);
    }
}

TEST (EditorPanelPages, RackOfFxPageAndLayout)
{
    EXPECT_EQ (editorPanelRackOfFxPage (0), -1);
    EXPECT_EQ (editorPanelRackOfFxPage (1), 0);
    EXPECT_EQ (editorPanelRackOfFxPage (3), 2);
    EXPECT_EQ (editorPanelRackOfFxPage (4), -1);

    for (const auto& [cutoff, open] : { std::pair{ 19999.0, true }, std::pair{ 19998.9, false },
                                        std::pair{ 20000.0, true }, std::pair{ 20.0, false } })
        EXPECT_EQ (isFilterOpenAt (cutoff), open) << cutoff;

    struct Case
    {
        int w, h, title;
        float scale;
        juce::Rectangle<int> gear, table, page, content;
        int secH;
    };
    const Case cases[] = {
        { 800,
          700,
          40,
          1.0f,
          { 764, 14, 28, 28 },
          { 8, 68, 784, 624 },
          { 8, 48, 784, 644 },
          { 32, 48, 736, 644 },
          208 },
        { 800,
          700,
          40,
          2.0f,
          { 728, 8, 56, 56 },
          { 16, 96, 768, 588 },
          { 16, 56, 768, 628 },
          { 64, 56, 672, 628 },
          196 },
        // the gear never drops below 22 px; a tiny panel keeps non-negative sizes
        { 30, 10, 40, 0.5f, { 4, 13, 22, 22 }, { 4, 16, 22, 0 }, { 4, 6, 22, 0 }, { 16, 6, 0, 0 }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.w << "x" << c.h << " @" << c.scale);
        const auto l = computeEditorPanelLayout (c.w, c.h, c.title, c.scale);
        EXPECT_EQ (l.gearButton, c.gear);
        EXPECT_EQ (l.regionTable, c.table);
        EXPECT_EQ (l.page, c.page);
        EXPECT_EQ (l.sectionContent, c.content);
        EXPECT_EQ (l.sectionHeight, c.secH);
    }
}
