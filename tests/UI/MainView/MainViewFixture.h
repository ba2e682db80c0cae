#pragma once

#include "Library/SettingsFolders.h"
#include "UI/MainView/MainView.h"
#include "../../UniqueTempFolder.h"
#include "../UiTestKit.h"
#include "RecordingMainViewCallbacks.h"

namespace orvella::ui::testing
{
/** Points the application-data folder at a fresh folder for as long as it lives, so that library scans and
    saved preferences never reach the user's files. */
struct ScopedDataFolder
{
    juce::File folder = test::makeUniqueTempFolder ("orvella-main-view");
    ScopedDataFolder() { library_settings::setApplicationDataFolderOverride (folder); }
    ~ScopedDataFolder()
    {
        library_settings::setApplicationDataFolderOverride ({});
        folder.deleteRecursively();
    }
};

/** A main view over its own data folder, its outward calls recorded. */
class MainViewFixture : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        recorder.install (view);
    }

    ScopedDataFolder dataFolder;
    MainView view;
    RecordingMainViewCallbacks recorder;
};
} // namespace orvella::ui::testing
