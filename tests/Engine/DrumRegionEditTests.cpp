// Region edits of a drum kit: what a region plays after it moves, and what its trigger reads as.

#include "StandardSoundRig.h"

using namespace orvella;
using test::largestDifference;
using test::StandardRig;

namespace
{
const char* const ownDrumsLine = "// Orvella: Drums\n";

/** The controller trigger and crossfade opcodes of the document's region sections, in order. */
juce::StringArray triggerOpcodes (const sfz::SfzDocument& document)
{
    juce::StringArray found;
    for (const auto& section : document.sections)
        if (section.type == sfz::SfzSectionType::Region)
            for (const auto& opcode : section.opcodes)
                if (opcode.name.startsWith ("xf") || opcode.name.startsWith ("locc") || opcode.name.startsWith ("hicc"))
                    found.add (opcode.name + "=" + opcode.value);
    return found;
}

/** The events after controller 1 is set to the value. */
std::vector<test::MidiAt> withController (int value, const std::vector<test::MidiAt>& events)
{
    std::vector<test::MidiAt> result{ { 0.0, juce::MidiMessage::controllerEvent (1, 1, value) } };
    for (const auto& e : events)
        result.push_back ({ e.seconds + 0.01, e.message });
    return result;
}
} // namespace

// Each edit takes a region outside the controller range its note's regions shared when the kit was loaded.
TEST (DrumRegionEdit, ARegionMovedInTheTablePlaysWhereItWasMovedToAndAfterASave)
{
    const struct
    {
        const char* what;
        std::function<void (RegionEditState&)> edit;
        int note;
    } edits[]{
        { "trigger range widened", [] (RegionEditState& r) { r.ccHigh = 100; }, 36 },
        { "moved onto a note played on low controller values",
          [] (RegionEditState& r) { r.keyLow = r.keyHigh = r.centerKey = 38, r.ccNumber = -1; }, 38 },
    };
    for (const auto& e : edits)
    {
        SCOPED_TRACE (e.what);
        StandardRig rig;
        rig.writeSine ("s.wav", 440.0, 3.0);
        rig.writeSine ("t.wav", 660.0, 3.0);
        ASSERT_TRUE (rig.load ("<region> sample=s.wav key=36 locc1=0 hicc1=63\n"
                               "<region> sample=t.wav key=38 locc1=0 hicc1=63",
                               InstrumentPlaybackMode::Drums));
        auto rows = rig.engine.getInstrumentStructure().regions;
        ASSERT_EQ (rows.size(), 2u);
        e.edit (rows[0]);
        juce::String error;
        ASSERT_TRUE (rig.engine.setRegionEditState (rows[0], &error)) << error;

        const auto played = withController (90, test::noteHeld (e.note, 100, 0.3));
        const auto heard = rig.render (played, 0.4);
        EXPECT_GT (heard.levelDb (0.06, 0.25), -40.0);
        // The other region keeps its own range.
        EXPECT_LT (rig.render (withController (90, test::noteHeld (38, 100, 0.3)), 0.4).levelDb (0.06, 0.25),
                   e.note == 38 ? 0.0 : -100.0);

        const auto saved = rig.folder.getChildFile ("Saved.sfz");
        fx::FxState racks;
        racks.reset();
        ASSERT_TRUE (rig.engine.saveSfzTo (saved, racks, &error, {})) << error;
        StandardRig reopened (rig.folder);
        ASSERT_TRUE (reopened.engine.loadSfzFile (saved, InstrumentPlaybackMode::Drums, &error, nullptr, {}, {}))
            << error;
        EXPECT_LT (largestDifference (reopened.render (played, 0.4), heard), 1.0e-4) << saved.loadFileAsString();
    }
}

// A trigger range without crossfade opcodes is a plain range: editing it, or saving the kit, adds no fade
// zones; a region that has fade zones keeps them.
TEST (DrumRegionEdit, ATriggerWithoutCrossfadeStaysWithoutOne)
{
    for (const auto* firstLine : { "", ownDrumsLine })
    {
        SCOPED_TRACE (*firstLine != 0 ? "Orvella's own" : "written elsewhere");
        StandardRig rig;
        rig.writeSine ("s.wav", 440.0, 3.0);
        rig.writeSine ("t.wav", 660.0, 3.0);
        ASSERT_TRUE (rig.load (juce::String (firstLine) +
                                   "<group> <region> sample=s.wav key=36 locc1=0 hicc1=63\n"
                                   "<group> <region> sample=t.wav key=38 locc1=0 hicc1=127 xfin_locc1=10 xfin_hicc1=30",
                               InstrumentPlaybackMode::Drums));
        auto rows = rig.engine.getInstrumentStructure().regions;
        ASSERT_EQ (rows.size(), 2u);
        EXPECT_EQ (rows[0].ccNumber, 1);
        EXPECT_FALSE (rows[0].crossfade.percent > 0.0f);
        EXPECT_FALSE (rows[0].crossfade.hasZones());
        EXPECT_TRUE (rows[1].crossfade.fadeIn.enabled);

        // The layer's high end moved up, as the drum layer's trigger control moves it.
        rows[0].ccHigh = 80;
        juce::String error;
        ASSERT_TRUE (rig.engine.setRegionEditState (rows[0], &error)) << error;
        const auto& document = rig.engine.getDocument();
        EXPECT_EQ (triggerOpcodes (document).joinIntoString (" "),
                   "locc1=0 hicc1=80 locc1=0 hicc1=127 xfin_locc1=10 xfin_hicc1=30");

        const auto levelAt = [&] (int controller)
        { return rig.render (withController (controller, test::noteHeld (36, 100, 0.3)), 0.4).levelDb (0.06, 0.25); };
        EXPECT_GT (levelAt (80), -40.0);
        EXPECT_LT (levelAt (81), -100.0);

        const auto saved = rig.folder.getChildFile ("Saved.sfz");
        fx::FxState racks;
        racks.reset();
        ASSERT_TRUE (rig.engine.saveSfzTo (saved, racks, &error, {})) << error;
        EXPECT_FALSE (saved.loadFileAsString().contains ("xfout")) << saved.loadFileAsString();
        EXPECT_EQ (saved.loadFileAsString().contains ("xfin_locc1=10"), true) << saved.loadFileAsString();
    }
}
