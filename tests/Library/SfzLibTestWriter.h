#pragma once

// Builds .sfzlib packages for tests. Header-only so that any test area can make packages of its own:
//
//     orvella::test::SfzLibTestWriter writer;
//     writer.addInstrument ("Drums/Kit.sfz", "<region> sample=Samples/kick.wav\n");
//     writer.addEntry ("Drums/Samples/kick.wav", wavBytes);
//     writer.writeTo (folder.getChildFile ("Pack.sfzlib"));
//
// Entries are laid out one after another in the order added; the manifest can be taken with
// buildManifest, changed, and put back together with assemble to make broken packages.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace orvella::test
{
class SfzLibTestWriter
{
public:
    explicit SfzLibTestWriter (juce::String libraryIdToUse = "test-library")
        : libraryId (std::move (libraryIdToUse))
    {
    }

    /** Adds an entry holding the given bytes. */
    SfzLibTestWriter& addEntry (const juce::String& path, const void* data, size_t size)
    {
        Entry entry;
        entry.path = path;
        entry.data.append (data, size);
        entry.size = (int64_t)size;
        entries.push_back (std::move (entry));
        return *this;
    }

    SfzLibTestWriter& addEntry (const juce::String& path, const juce::MemoryBlock& data)
    {
        return addEntry (path, data.getData(), data.getSize());
    }

    /** Adds an entry holding the UTF-8 bytes of the text. */
    SfzLibTestWriter& addTextEntry (const juce::String& path, const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        return addEntry (path, utf8.data(), utf8.size());
    }

    /** Adds an entry with the bytes of a file on disk. */
    SfzLibTestWriter& addFileEntry (const juce::String& path, const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return addEntry (path, data);
    }

    /** Adds an entry of zero bytes of any size; writeTo leaves such entries as a sparse tail of the
        file, so huge entries cost no disk writes. They are placed after all other entries. */
    SfzLibTestWriter& addZeroFilledEntry (const juce::String& path, int64_t size)
    {
        Entry entry;
        entry.path = path;
        entry.size = size;
        entry.zeroFilled = true;
        entries.push_back (std::move (entry));
        return *this;
    }

    /** Lists an existing entry as a patch. */
    SfzLibTestWriter& addPatch (const juce::String& path, const juce::String& bank = {}, const juce::String& mode = {},
                                int regions = 1, int samples = 1, double sizeMb = 0.5)
    {
        patches.push_back ({ path, bank, mode, regions, samples, sizeMb });
        return *this;
    }

    /** Adds an SFZ text entry and lists it as a patch. */
    SfzLibTestWriter& addInstrument (const juce::String& path, const juce::String& sfzText)
    {
        addTextEntry (path, sfzText);
        return addPatch (path);
    }

    /** An empty version writes a manifest without one. */
    SfzLibTestWriter& setReleaseVersion (const juce::String& version)
    {
        releaseVersion = version;
        return *this;
    }

    /** The manifest that build writes. Without patches added, every ".sfz" entry becomes one. */
    juce::var buildManifest() const
    {
        auto* root = new juce::DynamicObject();
        root->setProperty ("version", 1);
        root->setProperty ("libraryId", libraryId);
        if (releaseVersion.isNotEmpty())
            root->setProperty ("releaseVersion", releaseVersion);

        juce::Array<juce::var> entryList;
        const auto offsets = entryOffsets();

        for (size_t i = 0; i < entries.size(); ++i)
        {
            const auto& entry = entries[i];
            auto* object = new juce::DynamicObject();
            object->setProperty ("path", entry.path);
            object->setProperty ("offset", (juce::int64)offsets[i]);
            object->setProperty ("size", (juce::int64)entry.size);
            entryList.add (juce::var (object));
        }

        auto patchesToWrite = patches;

        if (patchesToWrite.empty())
            for (const auto& entry : entries)
                if (entry.path.endsWithIgnoreCase (".sfz"))
                    patchesToWrite.push_back ({ entry.path, {}, {}, 1, 1, 0.5 });

        juce::Array<juce::var> patchList;

        for (const auto& patch : patchesToWrite)
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("path", patch.path);
            object->setProperty ("bank", patch.bank);
            object->setProperty ("mode", patch.mode);
            object->setProperty ("regions", patch.regions);
            object->setProperty ("samples", patch.samples);
            object->setProperty ("sizeMb", patch.sizeMb);
            patchList.add (juce::var (object));
        }

        root->setProperty ("entries", entryList);
        root->setProperty ("patches", patchList);
        return juce::var (root);
    }

    /** The entry data region, zero-filled entries included. */
    juce::MemoryBlock buildDataRegion() const
    {
        juce::MemoryBlock data;

        for (const auto& entry : orderedEntries())
        {
            if (entry->zeroFilled)
            {
                const auto oldSize = data.getSize();
                data.setSize (oldSize + (size_t)entry->size, true);
            }
            else
            {
                data.append (entry->data.getData(), entry->data.getSize());
            }
        }

        return data;
    }

    /** The whole package in memory. */
    juce::MemoryBlock build() const
    {
        return assemble (juce::JSON::toString (buildManifest(), true), buildDataRegion());
    }

    /** Writes the package; zero-filled entries become a sparse tail. */
    bool writeTo (const juce::File& target) const
    {
        juce::MemoryBlock data;
        int64_t sparseTail = 0;

        for (const auto& entry : orderedEntries())
        {
            if (entry->zeroFilled)
                sparseTail += entry->size;
            else
                data.append (entry->data.getData(), entry->data.getSize());
        }

        const auto bytes = assemble (juce::JSON::toString (buildManifest(), true), data);

        if (!target.replaceWithData (bytes.getData(), bytes.getSize()))
            return false;

        if (sparseTail == 0)
            return true;

        std::error_code failure;
        std::filesystem::resize_file (target.getFullPathName().toStdString(),
                                      (std::uintmax_t) ((int64_t)bytes.getSize() + sparseTail), failure);
        return !failure;
    }

    /** Header, manifest length, manifest text and data, exactly as given. */
    static juce::MemoryBlock assemble (const juce::String& manifestText, const juce::MemoryBlock& dataRegion)
    {
        const auto manifest = manifestText.toStdString();
        return assembleRaw ("SFZLIB01", (int64_t)manifest.size(), manifest.data(), manifest.size(), dataRegion);
    }

    /** For broken headers: any magic and any declared manifest length. */
    static juce::MemoryBlock assembleRaw (const char* magic8, int64_t declaredManifestLength, const void* manifest,
                                          size_t manifestSize, const juce::MemoryBlock& dataRegion)
    {
        juce::MemoryOutputStream out;
        out.write (magic8, 8);
        out.writeInt64 (declaredManifestLength); // little-endian
        out.write (manifest, manifestSize);
        out.write (dataRegion.getData(), dataRegion.getSize());
        return out.getMemoryBlock();
    }

private:
    struct Entry
    {
        juce::String path;
        juce::MemoryBlock data;
        int64_t size = 0;
        bool zeroFilled = false;
    };

    struct Patch
    {
        juce::String path, bank, mode;
        int regions = 0, samples = 0;
        double sizeMb = 0.0;
    };

    std::vector<const Entry*> orderedEntries() const
    {
        std::vector<const Entry*> ordered;

        for (const auto& entry : entries)
            if (!entry.zeroFilled)
                ordered.push_back (&entry);

        for (const auto& entry : entries)
            if (entry.zeroFilled)
                ordered.push_back (&entry);

        return ordered;
    }

    // Data-region offset of each entry, in the order entries were added.
    std::vector<int64_t> entryOffsets() const
    {
        std::vector<int64_t> offsets (entries.size(), 0);
        int64_t offset = 0;

        for (const auto* entry : orderedEntries())
        {
            offsets[(size_t)(entry - entries.data())] = offset;
            offset += entry->size;
        }

        return offsets;
    }

    juce::String libraryId;
    juce::String releaseVersion = "1.0.0";
    std::vector<Entry> entries;
    std::vector<Patch> patches;
};
} // namespace orvella::test
