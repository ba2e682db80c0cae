#include "Plugin/ImportJobRunner.h"

#include "Import/ImportServicesFactory.h"
#include "Plugin/OrvellaAudioProcessor.h"
#include "PluginTestFolder.h"

#include "../UI/UiTestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orvella;

namespace
{
/** A stand-in for an import: reports two stages, waits for the gate, reports the sample loading and the
    preparation's own "Ready", and then succeeds or fails. */
ImportJobRunner::Prepare fakeImport (std::shared_ptr<std::atomic<bool>> gate, bool succeeds)
{
    return [gate, succeeds] (const engine::LoadProgressFunction& progress)
    {
        progress ({ 0.03, "Importing SF2 preset" });
        progress ({ 0.18, engine::load_texts::compiling });
        while (!gate->load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        progress ({ 0.61, "Loading samples: 1 / 2" });
        progress ({ 1.0, engine::import_texts::ready });

        engine::PreparedImport prepared;
        prepared.name = "Kit";
        prepared.success = succeeds;
        prepared.error = succeeds ? "" : "Kit.sf2 is broken.";
        prepared.warnings = "A warning.\n";
        return prepared;
    };
}
} // namespace

// The job's stages reach whoever polls, "Ready" comes only once the instrument is installed, and the
// outcome says what became of it.
TEST (ImportJobRunner, ReportsItsStagesAndReadyOnlyAfterTheInstall)
{
    struct Case
    {
        const char* what;
        bool prepares, installs;
        bool expectInstallCalled, expectSuccess;
    };
    for (const auto& c : { Case{ "installed", true, true, true, true }, Case{ "conversion failed", false, true, false, false },
                           Case{ "install refused", true, false, true, false } })
    {
        SCOPED_TRACE (c.what);
        auto installCalled = false;
        engine::LoadProgress atInstall;
        std::unique_ptr<ImportJobRunner> runner;
        runner = std::make_unique<ImportJobRunner> (
            [&] (engine::PreparedImport&&)
            {
                installCalled = true;
                atInstall = runner->getProgress();
                return c.installs;
            });
        std::vector<ImportJobRunner::Outcome> outcomes;
        const int newWindow = 0, oldWindow = 0;
        runner->setListener (&newWindow, [&] (const ImportJobRunner::Outcome& outcome) { outcomes.push_back (outcome); });
        runner->clearListener (&oldWindow); // a window that closes after the next one opened

        auto gate = std::make_shared<std::atomic<bool>> (false);
        ASSERT_TRUE (runner->start ("SF2", "/sounds/Kit.sf2", "Kit", fakeImport (gate, c.prepares), {}));
        EXPECT_TRUE (runner->isRunning());
        EXPECT_EQ (runner->getDisplayName(), juce::String ("Kit"));
        EXPECT_FALSE (runner->start ("EXS", "/sounds/Other.exs", "Other", fakeImport (gate, true), {}));

        ASSERT_TRUE (uitest::pumpUntil ([&] { return runner->getProgress().stage == engine::load_texts::compiling; }));
        EXPECT_DOUBLE_EQ (runner->getProgress().fraction, 0.18);

        gate->store (true);
        ASSERT_TRUE (uitest::pumpUntil ([&] { return !runner->isRunning(); }, 5000));
        ASSERT_EQ (outcomes.size(), 1u);
        EXPECT_EQ (installCalled, c.expectInstallCalled);
        EXPECT_EQ (outcomes[0].success, c.expectSuccess);
        EXPECT_EQ (outcomes[0].label, juce::String ("SF2"));
        EXPECT_EQ (outcomes[0].sourcePath, juce::String ("/sounds/Kit.sf2"));
        EXPECT_EQ (outcomes[0].instrumentName, juce::String ("Kit"));
        EXPECT_EQ (outcomes[0].error, juce::String (c.prepares ? "" : "Kit.sf2 is broken."));
        EXPECT_EQ (outcomes[0].warnings, juce::String ("A warning.\n"));
        if (c.expectInstallCalled)
        {
            EXPECT_EQ (atInstall.stage, juce::String ("Loading samples: 1 / 2"));
            EXPECT_LT (atInstall.fraction, 1.0);
        }
        const auto last = runner->getProgress();
        EXPECT_EQ (last.stage, c.expectSuccess ? engine::import_texts::ready : juce::String ("Loading samples: 1 / 2"));
        EXPECT_DOUBLE_EQ (last.fraction, c.expectSuccess ? 1.0 : 0.61);
    }
}

// A runner that goes (its processor destroyed) waits for the job and drops the completion in the queue.
TEST (ImportJobRunner, StoppingDropsTheCompletionAndAFailedThreadStartLeavesNothingRunning)
{
    auto installs = 0, outcomes = 0;
    {
        ImportJobRunner runner ([&] (engine::PreparedImport&&) { return ++installs > 0; });
        runner.setListener (&outcomes, [&] (const ImportJobRunner::Outcome&) { ++outcomes; });

        juce::String error;
        EXPECT_FALSE (runner.start (
            "SF2", "/sounds/Kit.sf2", "Kit", fakeImport (std::make_shared<std::atomic<bool>> (true), true),
            [] (std::function<void()>) -> std::thread
            { throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again)); },
            &error));
        EXPECT_TRUE (error.startsWith (ImportJobRunner::couldNotStart)) << error;
        EXPECT_FALSE (runner.isRunning());

        ASSERT_TRUE (runner.start ("SF2", "/sounds/Kit.sf2", "Kit",
                                   fakeImport (std::make_shared<std::atomic<bool>> (true), true), {}));
        runner.stop(); // the job has ended and posted its completion, which must not run
        EXPECT_FALSE (runner.isRunning());
    }
    uitest::pumpFor (50);
    EXPECT_EQ (installs, 0);
    EXPECT_EQ (outcomes, 0);
}

// A processor goes while its import job runs or its completion waits in the message queue: the job is
// waited for, the completion dropped, nothing touched after it has gone.
TEST (ImportJobRunnerStress, ProcessorsGoWhileTheirImportsRun)
{
    test::PluginTestFolder folder;
    const auto kmp = folder.root.getChildFile ("missing.kmp");
    for (int round = 0; round < 40; ++round)
    {
        auto processor = std::make_unique<OrvellaAudioProcessor>();
        ASSERT_TRUE (processor->startImportJob ("KMP", kmp.getFullPathName(), "missing",
                                                engine::makeKmpImportPreparer ({ kmp })));
        if (round % 2 == 0)
            std::this_thread::sleep_for (std::chrono::microseconds (200 * (round % 5)));
        processor.reset();
        uitest::pumpFor (1);
    }
}
