#include "SamplerEngineTestSupport.h"

#include "Engine/GroupStateCopies.h"
#include "Engine/InstrumentCompiler.h"
#include "Model/GroupKeys.h"

using namespace orvella;
using namespace orvella::engine;
using orvella::test::EngineFixture;

namespace
{
struct ApplyCall
{
    InstrumentPlaybackMode mode;
    bool scratchError; // not the caller's error text
    bool reuse;
    std::shared_ptr<const PlaybackInstrument> previous;
};

sfz::SfzDocument smallDocument()
{
    sfz::SfzDocument document;
    document.sourcePath = "/tmp/edit.sfz";
    document.addSection (sfz::SfzSectionType::Group, 1).setOpcode ("group_label", "A");
    document.addSection (sfz::SfzSectionType::Region, 2).setOpcode ("sample", "a.wav");
    return document;
}
} // namespace

TEST (InstrumentEdit, RefusedEditRestoresTheDocumentExactlyAndSkipsTheApplyStep)
{
    for (const bool withErrorText : { true, false })
    {
        auto document = smallDocument();
        const auto before = test::dump (document);
        juce::String error = "stale";
        int applyCalls = 0;

        const auto ok = runInstrumentEdit (
            document, nullptr, nullptr, withErrorText ? &error : nullptr, "Could not merge groups.", true,
            [&]
            {
                document.sourcePath = "/elsewhere.sfz";
                document.sections[1].setOpcode ("volume", "3");
                document.addSection (sfz::SfzSectionType::Region, 9);
                return false;
            },
            [&] (InstrumentPlaybackMode, juce::String*, bool, std::shared_ptr<const PlaybackInstrument>)
            {
                ++applyCalls;
                return true;
            });

        EXPECT_FALSE (ok);
        EXPECT_EQ (test::dump (document), before);
        EXPECT_EQ (applyCalls, 0);
        EXPECT_EQ (error, withErrorText ? "Could not merge groups." : "stale");
    }
}

TEST (InstrumentEdit, RefusedApplyRunsTwiceOnTheRestoredDocument)
{
    const auto previous = std::make_shared<const PlaybackInstrument>();
    GroupPlaybackState drums;
    drums.mode = InstrumentPlaybackMode::Drums;
    const auto drumsState = std::make_shared<const GroupPlaybackState> (drums);

    struct Case
    {
        bool reuse;
        std::shared_ptr<const GroupPlaybackState> state;
        InstrumentPlaybackMode expectedMode;
    };
    const std::vector<Case> cases{ { true, drumsState, InstrumentPlaybackMode::Drums },
                                   { false, nullptr, InstrumentPlaybackMode::Tone } };

    for (const auto& c : cases)
    {
        auto document = smallDocument();
        const auto before = test::dump (document);
        juce::String error;
        std::vector<ApplyCall> calls;
        std::vector<juce::String> documentsSeen;

        const auto ok = runInstrumentEdit (
            document, c.state, previous, &error, "Could not paste group.", c.reuse,
            [&]
            {
                document.sections.pop_back();
                return true;
            },
            [&] (InstrumentPlaybackMode mode, juce::String* text, bool reuse,
                 std::shared_ptr<const PlaybackInstrument> prev)
            {
                calls.push_back ({ mode, text != &error, reuse, prev });
                documentsSeen.push_back (test::dump (document));
                if (text != nullptr)
                    *text = calls.size() == 1 ? "Samples not found." : "second";
                return false;
            });

        EXPECT_FALSE (ok);
        EXPECT_EQ (error, "Samples not found.");
        EXPECT_EQ (test::dump (document), before);
        ASSERT_EQ (calls.size(), 2u);
        EXPECT_FALSE (calls[0].scratchError);
        EXPECT_TRUE (calls[1].scratchError);
        EXPECT_EQ (calls[0].mode, c.expectedMode);
        EXPECT_EQ (calls[1].mode, c.expectedMode);
        EXPECT_EQ (calls[0].previous, c.reuse ? previous : nullptr);
        EXPECT_EQ (calls[1].previous, previous);
        EXPECT_NE (documentsSeen[0], before);
        EXPECT_EQ (documentsSeen[1], before);
    }
}

TEST (InstrumentEdit, SuccessKeepsTheEditEvenWhenNothingChanged)
{
    auto document = smallDocument();
    const auto before = test::dump (document);
    juce::String error = "stale";
    const auto ok = runInstrumentEdit (
        document, nullptr, nullptr, &error, "x", true, [] { return true; },
        [] (InstrumentPlaybackMode, juce::String* text, bool, std::shared_ptr<const PlaybackInstrument>)
        {
            text->clear();
            return true;
        });
    EXPECT_TRUE (ok);
    EXPECT_EQ (error, "");
    EXPECT_EQ (test::dump (document), before);
}

TEST (SamplerEngineEdit, EditsRepublishAndFailuresLeaveTheInstrumentAsItWas)
{
    EngineFixture fixture;
    SamplerEngine engine;
    ASSERT_TRUE (engine.loadSfzFile (fixture.twoGroups(), InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));
    const auto original = engine.getPlaybackInstrument();
    const auto before = test::dump (engine.getDocument());

    // Edit refused.
    juce::String error;
    EXPECT_FALSE (engine.runDocumentEdit (&error, "Could not remove group.", true, true,
                                          [] (sfz::SfzDocument& d)
                                          {
                                              d.sections.clear();
                                              return false;
                                          }));
    EXPECT_EQ (error, "Could not remove group.");
    EXPECT_EQ (test::dump (engine.getDocument()), before);
    EXPECT_EQ (engine.getPlaybackInstrument(), original);

    // Apply refused: the restored document is compiled and published again, sharing the samples.
    auto& document = SamplerEngineTestAccess::document (engine);
    int applyRuns = 0;
    EXPECT_FALSE (runInstrumentEdit (
        document, engine.getGroupPlaybackState(), original, &error, "Could not paste group.", true,
        [&]
        {
            document.sections.pop_back();
            return true;
        },
        [&] (InstrumentPlaybackMode mode, juce::String* text, bool, std::shared_ptr<const PlaybackInstrument> prev)
        {
            if (++applyRuns == 1)
            {
                *text = "Samples not found.";
                return false;
            }
            return engine.rebuildPlaybackInstrument (mode, text, false, prev);
        }));
    EXPECT_EQ (error, "Samples not found.");
    EXPECT_EQ (test::dump (engine.getDocument()), before);
    const auto republished = engine.getPlaybackInstrument();
    ASSERT_EQ (republished->regions.size(), original->regions.size());
    for (size_t i = 0; i < republished->regions.size(); ++i)
    {
        EXPECT_EQ (republished->regions[i].filePath, original->regions[i].filePath);
        EXPECT_EQ (republished->regions[i].sample, original->regions[i].sample) << "sample reused";
    }

    // Success.
    EXPECT_TRUE (engine.runDocumentEdit (&error, "x", true, false,
                                         [] (sfz::SfzDocument& d)
                                         {
                                             d.sections.pop_back();
                                             return true;
                                         }));
    EXPECT_EQ (error, "");
    EXPECT_EQ (engine.getPlaybackInstrument()->regions.size(), 3u);
}

TEST (SamplerEngineEdit, GroupStateCopiesNeverChangeThePublishedState)
{
    GroupRuntimeSettings loud;
    loud.volumeDb = 6.0;
    auto base = std::make_shared<GroupPlaybackState>();
    base->groups.push_back ({ "Piano", {}, false });
    const std::shared_ptr<const GroupPlaybackState> published = base;

    auto next = group_state::withGroupSettings (published, "PIANO", loud);
    EXPECT_EQ (published->groups[0].name, "Piano");
    EXPECT_FALSE (published->groups[0].setByEditor);
    ASSERT_EQ (next->groups.size(), 1u);
    EXPECT_EQ (next->groups[0].name, "PIANO");
    EXPECT_TRUE (next->groups[0].setByEditor);

    // Disabling twice lists once; enabling in another case removes it.
    auto disabled =
        group_state::withGroupEnabled (group_state::withGroupEnabled (published, "Piano", false), "Piano", false);
    EXPECT_EQ (disabled->disabledGroups.size(), 1);
    EXPECT_TRUE (group_state::withGroupEnabled (disabled, "piano", true)->disabledGroups.isEmpty());

    EXPECT_EQ (group_state::copy (nullptr)->mode, InstrumentPlaybackMode::Tone);
}

TEST (SamplerEngineEdit, RenameGroupFoldsEntries)
{
    GroupRuntimeSettings a, b;
    a.volumeDb = -1.0;
    b.volumeDb = -2.0;
    auto state = std::make_shared<GroupPlaybackState>();
    state->groups = { { "A", a, true }, { "B", b, false } };
    state->disabledGroups.add ("a");

    // The same name: an unchanged copy. Only the case changed: a rename, found ignoring case.
    const auto same = group_state::renameGroup (state, "A", " A ");
    EXPECT_EQ (same->groups.size(), 2u);
    EXPECT_EQ (same->groups[0].name, "A");
    EXPECT_EQ (same->disabledGroups, state->disabledGroups);
    const auto recased = group_state::renameGroup (state, "A", " a ");
    ASSERT_EQ (recased->groups.size(), 2u);
    EXPECT_EQ (recased->groups[1].name, "a");
    EXPECT_DOUBLE_EQ (recased->groups[1].settings.volumeDb, -1.0);
    EXPECT_EQ (recased->disabledGroups, juce::StringArray ("a"));

    const auto renamed = group_state::renameGroup (state, "A", "B");
    ASSERT_EQ (renamed->groups.size(), 1u);
    EXPECT_EQ (renamed->groups[0].name, "B");
    EXPECT_DOUBLE_EQ (renamed->groups[0].settings.volumeDb, -1.0);
    EXPECT_TRUE (renamed->groups[0].setByEditor);
    EXPECT_EQ (renamed->disabledGroups, juce::StringArray ("B"));

    const auto moved = group_state::renameGroup (state, "A", "C");
    ASSERT_EQ (moved->groups.size(), 2u);
    EXPECT_EQ (moved->groups[1].name, "C");
}

TEST (SamplerEngineEdit, SettersPublishCopies)
{
    EngineFixture fixture;
    SamplerEngine engine;
    ASSERT_TRUE (engine.loadSfzFile (fixture.twoGroups(), InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));
    const auto before = engine.getGroupPlaybackState();

    GroupRuntimeSettings settings;
    settings.polyphony = 5;
    engine.setGroupRuntimeSettings ("  strings ", settings);
    const auto after = engine.getGroupPlaybackState();
    EXPECT_NE (after, before);

    const auto keys = engine.findGroupsByName ("Strings");
    for (const auto& key : keys)
    {
        bool found = false;
        for (const auto& entry : after->groups)
            if (entry.name.equalsIgnoreCase (key))
                found = entry.settings.polyphony == 5 && entry.setByEditor;
        EXPECT_TRUE (found) << key;
    }

    engine.setGroupEnabled ("Strings", false);
    engine.setGroupEnabled ("Strings", false);
    EXPECT_EQ (engine.getGroupPlaybackState()->disabledGroups.size(), keys.size());
    engine.setGroupEnabled (" ", false);
    engine.setGroupEnabled ("strings", true);
    EXPECT_TRUE (engine.getGroupPlaybackState()->disabledGroups.isEmpty());

    GroupRuntimeSettings global;
    global.bendUp = 7.0;
    juce::String error = "stale";
    EXPECT_TRUE (engine.setGlobalSettings (global, &error));
    EXPECT_DOUBLE_EQ (engine.getGroupPlaybackState()->global.bendUp, 7.0);
    EXPECT_DOUBLE_EQ (engine.getGlobalRuntimeSettings().bendUp, 7.0) << "written into the document";
}

TEST (SamplerEngineEdit, RebuildKeepsDisabledGroupsByNameEvenWhenTheirKeyChanged)
{
    EngineFixture fixture;
    SamplerEngine engine;
    ASSERT_TRUE (engine.loadSfzFile (fixture.twoGroups(), InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));
    engine.setGroupEnabled ("Strings", false);
    const auto previousState = engine.getGroupPlaybackState();
    const auto previousInstrument = engine.getPlaybackInstrument();

    // Remove the first group: "Strings" becomes group section 1.
    ASSERT_TRUE (engine.runDocumentEdit (nullptr, "x", true, true,
                                         [] (sfz::SfzDocument& d)
                                         {
                                             d.sections.erase (d.sections.begin(), d.sections.begin() + 3);
                                             return true;
                                         }));
    engine.rebuildGroupPlaybackState (InstrumentPlaybackMode::Tone, previousState, previousInstrument);

    const auto structure = engine.getInstrumentStructure();
    ASSERT_EQ (structure.groups.size(), 1u);
    const auto& entry = structure.groups[0];
    const auto state = engine.getGroupPlaybackState();
    EXPECT_EQ (state->disabledGroups, entry.memberNames);
    for (const auto& group : state->groups)
        EXPECT_FALSE (group.setByEditor);
}

TEST (SamplerEngineEdit, SampleLoadingModeReloadsEverySample)
{
    EngineFixture fixture;
    SamplerEngine engine;
    ASSERT_TRUE (engine.loadSfzFile (fixture.twoGroups(), InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));
    const auto before = engine.getPlaybackInstrument();

    juce::String error = "stale";
    ASSERT_TRUE (engine.setSampleLoadingMode (profileForMode (fullLoad), &error));
    EXPECT_EQ (error, "");
    EXPECT_EQ (engine.getSampleStore().getLoadingProfile().mode, fullLoad);
    const auto after = engine.getPlaybackInstrument();
    ASSERT_NE (after, before);
    ASSERT_EQ (after->regions.size(), before->regions.size());
    EXPECT_TRUE (after->regions[0].sample->isFullyResident());
}

TEST (SamplerEngineEdit, ConvertPlaybackModeRebuildsFromThePlaybackRegions)
{
    SamplerEngine empty;
    juce::String error;
    EXPECT_FALSE (empty.convertPlaybackMode (InstrumentPlaybackMode::Drums, &error));
    EXPECT_EQ (error, SamplerEngine::convertNothingLoaded);

    EngineFixture fixture;
    SamplerEngine engine;
    ASSERT_TRUE (engine.loadSfzFile (fixture.writeSfz ("conv.sfz", "// Orvella: Tone\n"
                                                                   "<global> kelvane_send_fx1=reverb\n"
                                                                   "<group> group_label=G\n"
                                                                   "<region> sample=a.wav key=36\n"
                                                                   "<region> sample=b.wav key=38\n"),
                                     InstrumentPlaybackMode::Tone, nullptr, nullptr, {}, {}));
    ASSERT_FALSE (engine.getUseModeDefaults());

    ASSERT_TRUE (engine.convertPlaybackMode (InstrumentPlaybackMode::Drums, &error)) << error;
    EXPECT_EQ (engine.getPlaybackMode(), InstrumentPlaybackMode::Drums);
    EXPECT_TRUE (engine.getUseModeDefaults());
    fx::FxState defaults;
    defaults.reset();
    EXPECT_TRUE (engine.getFxState() == defaults);
    EXPECT_EQ (engine.getPlaybackInstrument()->regions.size(), 2u);
    EXPECT_EQ (engine.getDocument().sourcePath, engine.getPlaybackInstrument()->sourcePath);
}
