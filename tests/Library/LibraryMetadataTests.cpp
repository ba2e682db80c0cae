#include <gtest/gtest.h>

#include "Library/LibraryKeys.h"
#include "Library/LibraryMetadata.h"
#include "Library/LibraryMetadataLoading.h"
#include "Library/LibrarySettingsOperations.h"
#include "LibraryTestFolder.h"
#include "SfzLibTestWriter.h"

#include <map>

using namespace orvella::library_settings;
using orvella::test::LibraryTestFolder;
using orvella::test::RedirectedApplicationData;
using orvella::test::SfzLibTestWriter;

namespace
{
/** The settings file's sections, kept in memory; saves can be made to fail. */
struct MemorySectionStore
{
    std::map<juce::String, std::unique_ptr<juce::XmlElement>> sections;
    bool failSaves = false;

    SettingsSectionStore get()
    {
        return { [this] (const juce::String& name) -> std::unique_ptr<juce::XmlElement>
                 {
                     const auto found = sections.find (name);
                     return found == sections.end() ? nullptr : std::make_unique<juce::XmlElement> (*found->second);
                 },
                 [this] (const juce::XmlElement& section)
                 {
                     if (failSaves)
                         return false;

                     sections[section.getTagName()] = std::make_unique<juce::XmlElement> (section);
                     return true;
                 } };
    }
};

const juce::String factoryMetadata =
    R"(<OrvellaLibrary version="6" libraryId="factory-pack" startupPatch="Keys/Piano.sfz">
  <Categories>
    <Category name="Keys"><File path="Keys/Piano.sfz"/></Category>
    <Category name="drums"><File path="Drums/Kit.sfz"/></Category>
  </Categories>
  <ProgramChanges><File path="Keys/Piano.sfz" bankMsb="0" bankLsb="0" program="1"/></ProgramChanges>
</OrvellaLibrary>)";

const juce::String userPackageMetadata = R"(<OrvellaLibrary version="6">
  <Categories><Category name="Bass"><File path="Bass/Sub.sfz"/></Category></Categories>
</OrvellaLibrary>)";

/** A factory folder holding a package with its own metadata, a user folder with instruments and a
    package of its own, location files naming both, and the settings folder's "LibraryOverrides". */
struct LibraryFixture
{
    LibraryTestFolder folder;
    RedirectedApplicationData appData{ folder.file ("AppData") };
    juce::File factory = folder.file ("Factory");
    juce::File user = folder.file ("User");
    juce::File factoryPackage = factory.getChildFile ("Library.sfzlib");
    juce::File userPackage = user.getChildFile ("Own.sfzlib");
    MemorySectionStore store;

    LibraryFixture()
    {
        orvella::test::writeLocationFile (folder.file ("AppData"), "location.xml", "KelvaneLibraryLocation", factory);
        orvella::test::writeLocationFile (folder.file ("AppData"), "user-location.xml", "KelvaneUserLibraryLocation",
                                          user);

        SfzLibTestWriter factoryWriter ("factory-pack");
        factoryWriter.addInstrument ("Keys/Piano.sfz", "<region> sample=a.wav\n")
            .addInstrument ("Drums/Kit.sfz", "<region> sample=k.wav\n")
            .addTextEntry (metadataFileName, factoryMetadata);
        factory.createDirectory();
        EXPECT_TRUE (factoryWriter.writeTo (factoryPackage));

        for (const auto* name : { "Pads/Soft.sfz", "Pads/Warm.sfz", "Leads/Saw.sfz" })
            folder.writeText ("User/" + juce::String (name), juce::String ("<region> sample=") + name + ".wav\n");

        SfzLibTestWriter userWriter ("user-pack");
        userWriter.addInstrument ("Bass/Sub.sfz", "<region> sample=s.wav\n")
            .addTextEntry (metadataFileName, userPackageMetadata);
        EXPECT_TRUE (userWriter.writeTo (userPackage));
    }

    LibrarySettings settings() const
    {
        LibrarySettings s;
        s.path = user;
        s.factoryPath = factory;
        s.libraryId = "0123456789abcdef0123456789abcdef";
        return s;
    }

    juce::String userFile (const juce::String& relative) const
    {
        return user.getChildFile (relative).getFullPathName();
    }

    juce::String factoryEntry (const juce::String& entry) const
    {
        return factoryPackage.getChildFile (entry).getFullPathName();
    }

    juce::String userPackageEntry (const juce::String& entry) const
    {
        return userPackage.getChildFile (entry).getFullPathName();
    }

    juce::File overridesFolder() const { return folder.file ("AppData/.config/Orvella/LibraryOverrides"); }
};

std::unique_ptr<juce::XmlElement> xml (const juce::String& text)
{
    auto parsed = juce::parseXML (text);
    EXPECT_NE (parsed, nullptr) << text;
    return parsed;
}

std::map<juce::String, juce::String> categoriesOf (const LibrarySettings& settings)
{
    return settings.fileCategories;
}
} // namespace

TEST (LibraryMetadata, WrittenMetadataReadsBackAndStaysRelative)
{
    LibraryFixture fixture;
    auto settings = fixture.settings();
    settings.libraryFingerprint = juce::String::repeatedString ("0f", 32);
    settings.startupPatch = juce::File (fixture.userFile ("Pads/Warm.sfz"));
    settings.files = { fixture.userFile ("Pads/Soft.sfz"), fixture.userFile ("Pads/Warm.sfz"),
                       fixture.factoryEntry ("Keys/Piano.sfz") };
    settings.categories = { "Pads", "Empty" };
    settings.fileCategories = { { fixture.userFile ("Pads/Soft.sfz"), "Pads" },
                                { fixture.userFile ("Leads/Saw.sfz"), "Leads" },
                                { fixture.factoryEntry ("Keys/Piano.sfz"), "Keys" } };
    settings.programChanges = { { fixture.userFile ("Pads/Soft.sfz"), { 0, 1, 2 } },
                                { fixture.userFile ("Pads/Warm.sfz"), { 0, 0, 128 } } };
    settings.order = { "/Pads/Warm.sfz", "/Pads/Soft.sfz", "" };

    ASSERT_TRUE (writeUserMetadata (settings, *makeMetadataElement (settings)));
    const auto file = getMetadataFile (fixture.user);
    ASSERT_EQ (file, fixture.user.getChildFile (".orvella-library.xml"));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("<File path=\"Pads/Soft.sfz\"/>")) << "keys are relative to the library";
    EXPECT_FALSE (text.contains ("Piano")) << "user metadata never names factory instruments";
    EXPECT_FALSE (text.contains ("Empty")) << "a category without files is not written";

    LibrarySettings back;
    back.path = fixture.user;
    back.factoryPath = fixture.factory;
    readMetadataElement (back, *parseMetadataFile (file));

    EXPECT_EQ (back.startupPatch, settings.startupPatch);
    EXPECT_EQ (back.categories, juce::StringArray ({ "Pads", "Leads" }));
    EXPECT_EQ (categoriesOf (back),
               (std::map<juce::String, juce::String>{ { fixture.userFile ("Pads/Soft.sfz"), "Pads" },
                                                      { fixture.userFile ("Leads/Saw.sfz"), "Leads" } }));
    ASSERT_EQ (back.programChanges.size(), 1u) << "the invalid address is not written";
    EXPECT_EQ (back.programChanges.at (fixture.userFile ("Pads/Soft.sfz")), (ProgramChangeAddress{ 0, 1, 2 }));
    EXPECT_EQ (back.order, juce::StringArray ({ "/Pads/Warm.sfz", "/Pads/Soft.sfz" }));

    const auto written = parseMetadataFile (file);
    EXPECT_EQ (written->getStringAttribute ("libraryId"), settings.libraryId);
    EXPECT_EQ (written->getStringAttribute ("libraryFingerprint"), settings.libraryFingerprint);
}

TEST (LibraryMetadata, ReadsCategoriesOrderAndProgramChangesByTheRules)
{
    LibraryFixture fixture;
    const auto soft = fixture.userFile ("Pads/Soft.sfz");
    const auto saw = fixture.userFile ("Leads/Saw.sfz");

    const struct
    {
        const char* name;
        const char* body;
        juce::StringArray categories;
        std::map<juce::String, juce::String> fileCategories;
        juce::StringArray order;
        std::vector<juce::String> programFiles;
    } cases[] = {
        { "Categories win over Banks",
          R"(<Banks><Bank name="Old"><File path="Pads/Soft.sfz"/></Bank></Banks>
             <categories><category name=" New "><file path="Pads/Soft.sfz"/></category></categories>)",
          { "New" },
          { { soft, "New" } },
          {},
          {} },
        { "Banks alone become categories; empty names are skipped; a later file wins",
          R"(<Banks><Bank name="Old"><File path="Pads/Soft.sfz"/></Bank><Bank name=" "><File path="Leads/Saw.sfz"/></Bank>
             <Bank name="Later"><File path="Pads/Soft.sfz"/></Bank></Banks>)",
          { "Old", "Later" },
          { { soft, "Later" } },
          {},
          {} },
        { "every Order element is read, in turn",
          R"(<Order><File path="Pads/Soft.sfz"/></Order><Order><File path="./Leads\Saw.sfz"/><File path=""/></Order>)",
          {},
          {},
          { "/Pads/Soft.sfz", "/Leads/Saw.sfz" },
          {} },
        { "program changes need three values in 0..127; a missing program is no address",
          R"(<ProgramChanges><File path="Pads/Soft.sfz" bankMsb="0" bankLsb="0"/>
             <File path="Pads/Warm.sfz" bankMsb="0" bankLsb="0" program="128"/>
             <File path="Leads/Saw.sfz" bankMsb="-1" bankLsb="0" program="3"/>
             <File path="Pads/Soft.sfz" program=" 7x"/></ProgramChanges>)",
          {},
          {},
          {},
          { soft } },
    };

    for (const auto& c : cases)
    {
        auto settings = fixture.settings();
        settings.files = { saw }; // not touched by reading
        readMetadataElement (settings,
                             *xml (juce::String ("<OrvellaLibrary version=\"6\">") + c.body + "</OrvellaLibrary>"));

        EXPECT_EQ (settings.categories, c.categories) << c.name;
        EXPECT_EQ (settings.fileCategories, c.fileCategories) << c.name;
        EXPECT_EQ (settings.order, c.order) << c.name;
        std::vector<juce::String> programFiles;

        for (const auto& [path, address] : settings.programChanges)
            programFiles.push_back (path);

        EXPECT_EQ (programFiles, c.programFiles) << c.name;
        EXPECT_EQ (settings.files, juce::StringArray (saw)) << c.name;
    }
}

TEST (LibraryMetadata, CategoryGroupsMergeNamesIgnoringCase)
{
    LibrarySettings settings;
    settings.categories = { "Pads", "Unused", "PADS" };
    settings.fileCategories = { { "/l/b.sfz", "pads" }, { "/l/a.sfz", "Leads" }, { "/l/c.sfz", "Pads" }, { "", "X" } };
    const auto groups = collectCategoryGroups (settings);

    ASSERT_EQ (groups.size(), 2u);
    EXPECT_EQ (groups[0].name, "Pads");
    EXPECT_EQ (groups[0].files, juce::StringArray ({ "/l/b.sfz", "/l/c.sfz" }));
    EXPECT_EQ (groups[1].name, "Leads") << "a name only files carry comes after the listed ones";
}

TEST (LibraryMetadata, UserMetadataNeverNamesFactoryInstruments)
{
    LibraryFixture fixture;
    const auto element = xml (R"(<OrvellaLibrary version="6" startupPatch="@factory/Library.sfzlib/Keys/Piano.sfz">
        <Categories>
          <Category name="OnlyFactory"><File path="@factory/Library.sfzlib/Keys/Piano.sfz"/></Category>
          <Category name="Mixed"><File path="Library.sfzlib/Drums/Kit.sfz"/><File path="Pads/Soft.sfz"/></Category>
          <Category name="Empty"/>
        </Categories></OrvellaLibrary>)");

    const auto user = userMetadata (fixture.settings(), *element);
    EXPECT_FALSE (user->hasAttribute ("startupPatch"));
    const auto* categories = user->getChildByName ("Categories");
    ASSERT_EQ (categories->getNumChildElements(), 2) << "only a category emptied by the removal goes";
    EXPECT_EQ (categories->getChildElement (0)->getStringAttribute ("name"), "Mixed");
    EXPECT_EQ (categories->getChildElement (0)->getNumChildElements(), 1);
    EXPECT_EQ (categories->getChildElement (1)->getStringAttribute ("name"), "Empty");

    auto noFactory = fixture.settings();
    noFactory.factoryPath = juce::File();
    EXPECT_TRUE (userMetadata (noFactory, *element)->isEquivalentTo (element.get(), false));
}

TEST (LibraryMetadata, OnlyAValidFileCountsAsTheLibrarysMetadata)
{
    LibraryFixture fixture;
    const struct
    {
        const char* text;
        bool valid;
    } cases[] = {
        { "<OrvellaLibrary version=\"6\"/>", true },
        { "<orvellalibrary version=\" 7\"/>", true },
        { "<OrvellaLibrary version=\"5\"/>", false },
        { "<OrvellaLibrary/>", false },
        { "<OtherLibrary version=\"6\"/>", false },
        { "<OrvellaLibrary version=\"6\">", false },
        { "<!DOCTYPE OrvellaLibrary [<!ENTITY e \"x\">]><OrvellaLibrary version=\"6\"/>", false },
    };

    for (const auto& c : cases)
    {
        fixture.folder.writeText ("User/.orvella-library.xml", c.text);
        EXPECT_EQ (getMetadataFile (fixture.user) != juce::File(), c.valid) << c.text;
    }

    EXPECT_EQ (getMetadataFile (fixture.userPackage), juce::File()) << "a package has no metadata file to write";
    EXPECT_EQ (getMetadataFile (fixture.folder.file ("Missing")), juce::File());
}

TEST (LibraryMetadata, OverridesFilesAreNamedByTheLibrarysKey)
{
    LibraryFixture fixture;
    EXPECT_EQ (makeOverridesFileName ("abc"), "f4046.xml");
    EXPECT_EQ (makeOverridesFileName (""), "0.xml");

    const auto named = [&] (const juce::String& key)
    { return fixture.overridesFolder().getChildFile (makeOverridesFileName (key)); };

    auto settings = fixture.settings();
    EXPECT_EQ (getOverridesFile (settings), named ("library-id:" + settings.libraryId));
    settings.libraryId.clear();
    EXPECT_EQ (getOverridesFile (settings), named (fixture.user.getFullPathName()));
    EXPECT_EQ (getOverridesFileForPath (fixture.user), named (fixture.user.getFullPathName()));

    settings.path = fixture.userPackage;
    EXPECT_EQ (getOverridesFile (settings), named ("user-pack")) << "a package is keyed by its manifest's id";

    fixture.folder.writeText ("User/.orvella-library.xml", "<OrvellaLibrary version=\"6\"/>");
    EXPECT_EQ (getOverridesFileForPath (fixture.user), fixture.user.getChildFile (".orvella-library.xml"));
}

TEST (LibraryMetadataLoading, MergesEveryMetadataFileOfBothLibraries)
{
    LibraryFixture fixture;
    const auto piano = fixture.factoryEntry ("Keys/Piano.sfz");
    const auto kit = fixture.factoryEntry ("Drums/Kit.sfz");
    const auto soft = fixture.userFile ("Pads/Soft.sfz");
    const auto saw = fixture.userFile ("Leads/Saw.sfz");
    const auto sub = fixture.userPackageEntry ("Bass/Sub.sfz");

    const struct
    {
        const char* name;
        const char* userMetadataText; // the user folder's own file; empty for none
        juce::String startup;
    } cases[] = {
        { "the factory's start-up instrument without one of the user's", "", piano },
        { "the user's start-up instrument wins",
          R"(<OrvellaLibrary version="6" startupPatch="Pads/Soft.sfz">
               <Categories><Category name="Pads"><File path="Pads/Soft.sfz"/><File path="@factory/Library.sfzlib/Keys/Piano.sfz"/></Category>
               <Category name="DRUMS"><File path="Leads/Saw.sfz"/></Category></Categories></OrvellaLibrary>)",
          soft },
    };

    for (const auto& c : cases)
    {
        fixture.user.getChildFile (".orvella-library.xml").deleteFile();

        if (juce::String (c.userMetadataText).isNotEmpty())
            fixture.folder.writeText ("User/.orvella-library.xml", c.userMetadataText);

        const auto loaded = loadMetadata (fixture.settings());
        EXPECT_EQ (loaded.startupPatch.getFullPathName(), c.startup) << c.name;
        EXPECT_EQ (loaded.fileCategories.at (piano), "Keys") << c.name << ": user metadata never re-categorises";
        EXPECT_EQ (loaded.fileCategories.at (kit), "drums") << c.name;
        EXPECT_EQ (loaded.fileCategories.at (sub), "Bass") << c.name << ": a package in the user library";
        EXPECT_EQ (loaded.programChanges.at (piano), (ProgramChangeAddress{ 0, 0, 1 })) << c.name;
        EXPECT_EQ (loaded.files.size(), 6) << c.name;
        EXPECT_EQ (loaded.libraryFingerprint, computeLibraryFingerprint (fixture.user)) << c.name;

        if (loaded.fileCategories.count (saw) > 0)
        {
            EXPECT_EQ (loaded.categories.joinIntoString (","), "Keys,drums,Pads,Bass")
                << c.name << ": DRUMS and drums are one category";
            EXPECT_EQ (loaded.fileCategories.at (soft), "Pads");
        }
    }
}

TEST (LibraryMetadataLoading, OverridesTakeTheOrderPlacesOfTheKeysTheyList)
{
    LibraryFixture fixture;
    auto settings = fixture.settings();
    settings.order = { "/a.sfz", "/x.sfz", "/b.sfz" };
    applyMetadataOverrides (settings, *xml (R"(<OrvellaLibrary version="6"><OverrideScope/>
        <Order><File path="b.sfz"/><File path="a.sfz"/><File path="c.sfz"/></Order></OrvellaLibrary>)"));
    EXPECT_EQ (settings.order, juce::StringArray ({ "/b.sfz", "/x.sfz", "/a.sfz", "/c.sfz" }));
}

TEST (LibraryMetadataLoading, ScopeDecidesWhichInstrumentsTheOverridesSpeakFor)
{
    LibraryFixture fixture;
    const auto sub = fixture.userPackageEntry ("Bass/Sub.sfz");
    const auto scope = juce::String ("<OverrideScope><File path=\"Own.sfzlib/Bass/Sub.sfz\"/></OverrideScope>");

    const struct
    {
        const char* name;
        juce::String body;
        bool keepsCategory;
    } cases[] = {
        { "version 6 with an order that does not name it", "version=\"6\">" + scope + "<Order/>", true },
        { "version 5 counts as new", "version=\"5\">" + scope + "<Order/>", true },
        { "version 4", "version=\"4\">" + scope + "<Order/>", false },
        { "no Order element", "version=\"6\">" + scope, false },
        { "the order names it", "version=\"6\">" + scope + "<Order><File path=\"Own.sfzlib/Bass/Sub.sfz\"/></Order>",
          false },
    };

    for (const auto& c : cases)
    {
        auto settings = fixture.settings();
        settings.fileCategories[sub] = "Bass";
        settings.programChanges[sub] = { 0, 0, 9 };
        applyMetadataOverrides (settings, *xml ("<OrvellaLibrary " + c.body + "</OrvellaLibrary>"));
        EXPECT_EQ (settings.fileCategories.count (sub) == 1, c.keepsCategory) << c.name;
        EXPECT_EQ (settings.programChanges.count (sub) == 1, c.keepsCategory) << c.name;
        EXPECT_TRUE (settings.files.contains (sub)) << c.name;
    }

    // Without a scope and without a factory root the overrides replace everything.
    auto settings = fixture.settings();
    settings.factoryPath = juce::File();
    settings.fileCategories[sub] = "Bass";
    settings.order = { "/x.sfz" };
    applyMetadataOverrides (settings, *xml (R"(<OrvellaLibrary version="6" startupPatch="Pads/Soft.sfz">
        <Categories><Category name="Pads"><File path="Pads/Soft.sfz"/></Category></Categories></OrvellaLibrary>)"));
    EXPECT_EQ (settings.fileCategories.size(), 1u);
    EXPECT_TRUE (settings.order.isEmpty());
    EXPECT_EQ (settings.startupPatch.getFullPathName(), fixture.userFile ("Pads/Soft.sfz"));
}

TEST (LibraryMetadataLoading, AnOlderOverridesFileMovesIntoTheLibraryFolder)
{
    LibraryFixture fixture;
    const auto settings = fixture.settings();
    fixture.overridesFolder().createDirectory();
    const auto overrides =
        fixture.overridesFolder().getChildFile (makeOverridesFileName ("library-id:" + settings.libraryId));
    overrides.replaceWithText (R"(<OrvellaLibrary version="6">
        <Categories><Category name="Leads"><File path="Leads/Saw.sfz"/></Category></Categories></OrvellaLibrary>)");

    const auto loaded = loadMetadata (settings);
    EXPECT_EQ (loaded.fileCategories.at (fixture.userFile ("Leads/Saw.sfz")), "Leads");

    const auto written = getMetadataFile (fixture.user);
    ASSERT_NE (written, juce::File()) << "the merged metadata becomes the folder's own";
    EXPECT_TRUE (written.loadFileAsString().contains ("Leads/Saw.sfz"));
    EXPECT_TRUE (written.loadFileAsString().contains ("Bass/Sub.sfz")) << "with what the package said";

    // A former library's overrides are found through the legacy path and their keys rewritten.
    LibraryFixture legacyFixture;
    auto moved = legacyFixture.settings();
    moved.libraryId = "new-id";
    moved.legacyPath = legacyFixture.folder.file ("OldLibrary");
    moved.legacyLibraryId = "old-id";
    legacyFixture.overridesFolder().createDirectory();
    legacyFixture.overridesFolder()
        .getChildFile (makeOverridesFileName ("library-id:old-id"))
        .replaceWithText (R"(<OrvellaLibrary version="6"><Categories>
            <Category name="Old Keys"><File path="Library.sfzlib/Keys/Piano.sfz"/></Category>
            <Category name="Pads"><File path="Pads/Warm.sfz"/></Category></Categories></OrvellaLibrary>)");

    const auto migrated = loadMetadata (moved);
    EXPECT_EQ (migrated.fileCategories.at (legacyFixture.userFile ("Pads/Warm.sfz")), "Pads");
    EXPECT_EQ (migrated.fileCategories.at (legacyFixture.factoryEntry ("Keys/Piano.sfz")), "Keys")
        << "the rewritten factory key is still factory content, which overrides leave alone";
}

TEST (LibrarySettingsOperations, ReadsTheLibraryFromTheLocationFiles)
{
    LibraryFixture fixture;
    const auto first = readLibrarySettings (fixture.store.get());
    EXPECT_EQ (first.path, fixture.user);
    EXPECT_EQ (first.factoryPath, fixture.factory);
    EXPECT_EQ (first.libraryId.length(), 32);
    EXPECT_TRUE (first.libraryId.containsOnly ("0123456789abcdef"));
    EXPECT_FALSE (first.singleClickLoad);
    EXPECT_NE (readLibrarySettings (fixture.store.get()).libraryId, first.libraryId) << "nothing kept the first";

    // A metadata file brings the identity.
    fixture.folder.writeText ("User/.orvella-library.xml",
                              "<OrvellaLibrary version=\"6\" libraryId=\" kept-id \" libraryFingerprint=\"fp\"/>");
    const auto fromMetadata = readLibrarySettings (fixture.store.get());
    EXPECT_EQ (fromMetadata.libraryId, "kept-id");
    EXPECT_EQ (fromMetadata.libraryFingerprint, "fp");

    // The section remembers another path and no user location file exists: that path is the legacy one.
    fixture.folder.file ("AppData/.config/Orvella/Library/user-location.xml").deleteFile();
    auto section = librarySettingsToXml (fixture.settings());
    section->setAttribute ("path", fixture.folder.file ("Old").getFullPathName());
    fixture.store.sections[librarySettingsSectionName] = std::move (section);
    const auto legacy = readLibrarySettings (fixture.store.get());
    EXPECT_EQ (legacy.legacyPath, fixture.folder.file ("Old"));
    EXPECT_EQ (legacy.legacyLibraryId, fixture.settings().libraryId);
    EXPECT_NE (legacy.libraryId, fixture.settings().libraryId);
}

TEST (LibrarySettingsOperations, SavingWritesSectionAndMetadataOrSaysWhyNot)
{
    LibraryFixture fixture;
    auto settings = fixture.settings();
    settings.fileCategories[fixture.userFile ("Pads/Soft.sfz")] = "Pads";

    EXPECT_TRUE (saveLibrarySettings (fixture.store.get(), settings));
    EXPECT_EQ (fixture.store.sections.count (librarySettingsSectionName), 1u);
    EXPECT_NE (getMetadataFile (fixture.user), juce::File());

    const struct
    {
        const char* name;
        juce::File path;
        bool failSaves;
        bool saved;
    } cases[] = {
        { "a store that cannot write", fixture.user, true, false },
        { "a library inside the factory folder", fixture.factory.getChildFile ("Sub"), false, false },
        { "a library that is not there (nothing to write)", fixture.folder.file ("Missing"), false, true },
    };

    for (const auto& c : cases)
    {
        fixture.factory.getChildFile ("Sub").createDirectory();
        fixture.store.failSaves = c.failSaves;
        settings.path = c.path;
        EXPECT_EQ (saveLibrarySettings (fixture.store.get(), settings), c.saved) << c.name;
        EXPECT_FALSE (fixture.factory.getChildFile ("Sub/.orvella-library.xml").exists()) << c.name;
    }
}

TEST (LibrarySettingsOperations, SwitchingRefusesTheFactoryLibrary)
{
    LibraryFixture fixture;
    const auto location = fixture.folder.file ("AppData/.config/Orvella/Library/user-location.xml");
    const auto before = location.loadFileAsString();

    for (const auto& refused :
         { fixture.factory, fixture.factory.getChildFile ("Inner"), fixture.folder.root, juce::File() })
    {
        EXPECT_FALSE (setLibraryPath (fixture.store.get(), refused)) << refused.getFullPathName();
        EXPECT_EQ (location.loadFileAsString(), before) << refused.getFullPathName();
    }

    EXPECT_TRUE (fixture.store.sections.empty()) << "nothing changed";
}

TEST (LibrarySettingsOperations, IdentityTravelsWithTheContent)
{
    LibraryFixture fixture;
    ASSERT_TRUE (setLibraryPath (fixture.store.get(), fixture.user));
    const auto id = readLibrarySettings (fixture.store.get()).libraryId;
    EXPECT_NE (getMetadataFile (fixture.user), juce::File()) << "the library being left keeps its metadata";

    const auto copy = fixture.folder.file ("Copy");
    ASSERT_TRUE (fixture.user.copyDirectoryTo (copy));
    copy.getChildFile (".orvella-library.xml").deleteFile();

    const struct
    {
        const char* name;
        std::function<void()> change;
        bool keepsId;
    } cases[] = {
        { "the same content moved", [] {}, true },
        { "new content", [&] { copy.getChildFile ("Pads/Soft.sfz").replaceWithText ("<region> sample=other.wav\n"); },
          false },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (setLibraryPath (fixture.store.get(), fixture.user)) << c.name;
        copy.getChildFile (".orvella-library.xml").deleteFile();
        c.change();
        ASSERT_TRUE (setLibraryPath (fixture.store.get(), copy)) << c.name;
        const auto switched = readLibrarySettings (fixture.store.get());
        EXPECT_EQ (switched.path, copy) << c.name;
        EXPECT_EQ (switched.libraryId == id, c.keepsId) << c.name;
    }

    // A place that brings its own identifier hands it over.
    fixture.folder.writeText ("Brought/.orvella-library.xml", "<OrvellaLibrary version=\"6\" libraryId=\"brought\"/>");
    ASSERT_TRUE (setLibraryPath (fixture.store.get(), fixture.folder.file ("Brought")));
    EXPECT_EQ (readLibrarySettings (fixture.store.get()).libraryId, "brought");
}

TEST (LibrarySettingsOperations, APackageLibraryKeepsItsMetadataAndCanBeLeft)
{
    LibraryFixture fixture;
    const auto packageBytes = fixture.userPackage.getSize();
    ASSERT_TRUE (setLibraryPath (fixture.store.get(), fixture.userPackage));

    auto settings = loadMetadata (readLibrarySettings (fixture.store.get()));
    ASSERT_EQ (settings.path, fixture.userPackage);
    const auto sub = fixture.userPackageEntry ("Bass/Sub.sfz");
    EXPECT_EQ (settings.fileCategories.at (sub), "Bass") << "the package's own metadata";

    settings.fileCategories[sub] = "Low End";
    settings.programChanges[sub] = { 0, 0, 38 };
    settings.order = { "/Bass/Sub.sfz" };
    EXPECT_TRUE (saveLibrarySettings (fixture.store.get(), settings)) << "categories of a package library are saved";
    EXPECT_EQ (fixture.userPackage.getSize(), packageBytes) << "the package itself is never written";
    EXPECT_TRUE (fixture.overridesFolder().getChildFile (makeOverridesFileName ("user-pack")).existsAsFile());

    const auto reloaded = loadMetadata (readLibrarySettings (fixture.store.get()));
    EXPECT_EQ (reloaded.fileCategories.at (sub), "Low End");
    EXPECT_EQ (reloaded.programChanges.at (sub), (ProgramChangeAddress{ 0, 0, 38 }));

    EXPECT_TRUE (setLibraryPath (fixture.store.get(), fixture.user)) << "a package library can be switched away from";
    EXPECT_EQ (readLibrarySettings (fixture.store.get()).path, fixture.user);
}
