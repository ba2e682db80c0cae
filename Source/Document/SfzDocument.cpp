#include "Document/SfzDocument.h"

#include "Document/SfzText.h"

#include <algorithm>

namespace orvella::sfz
{
namespace
{
std::string keyOf (const juce::String& normalisedName)
{
    return std::string (normalisedName.toRawUTF8(), text::utf8Size (normalisedName));
}
} // namespace

int sectionTypeFromName (const juce::String& headerName)
{
    const auto name = text::normaliseName (headerName);

    if (name == "control")
        return SfzSectionType::Control;
    if (name == "global")
        return SfzSectionType::Global;
    if (name == "group")
        return SfzSectionType::Group;
    if (name == "region")
        return SfzSectionType::Region;

    return SfzSectionType::Unknown;
}

juce::String sectionTypeName (int type)
{
    switch (type)
    {
        case SfzSectionType::Control:
            return "control";
        case SfzSectionType::Global:
            return "global";
        case SfzSectionType::Group:
            return "group";
        case SfzSectionType::Region:
            return "region";
        default:
            return "unknown";
    }
}

juce::String normaliseOpcodeName (const juce::String& name)
{
    return text::normaliseName (name);
}

//==============================================================================
SfzSection::SfzSection (SfzSection&& other) noexcept
    : type (other.type)
    , line (other.line)
    , opcodes (std::move (other.opcodes))
    , index (std::move (other.index))
{
    other.opcodes.clear();
    other.index.clear();
}

SfzSection& SfzSection::operator= (SfzSection&& other) noexcept
{
    if (this != &other)
    {
        type = other.type;
        line = other.line;
        opcodes = std::move (other.opcodes);
        index = std::move (other.index);
        other.opcodes.clear();
        other.index.clear();
    }

    return *this;
}

juce::String SfzSection::getOpcode (const juce::String& name) const
{
    const auto it = index.find (keyOf (text::normaliseName (name)));
    return it != index.end() ? opcodes[(size_t) it->second].value : juce::String();
}

bool SfzSection::hasOpcode (const juce::String& name) const
{
    return index.count (keyOf (text::normaliseName (name))) != 0;
}

void SfzSection::setOpcode (const juce::String& name, const juce::String& value)
{
    const auto normalised = text::normaliseName (name);

    if (normalised.isEmpty())
        return;

    auto key = keyOf (normalised);
    const auto it = index.find (key);

    if (it != index.end())
    {
        opcodes[(size_t) it->second].value = text::trimmed (value);
        return;
    }

    index.emplace (std::move (key), (int) opcodes.size());
    opcodes.push_back ({ normalised, text::trimmed (value), line });
}

void SfzSection::appendOpcode (const juce::String& name, const juce::String& value, int opcodeLine)
{
    const auto normalised = text::normaliseName (name);

    if (normalised.isEmpty())
        return;

    index[keyOf (normalised)] = (int) opcodes.size();
    opcodes.push_back ({ normalised, text::trimmed (value), opcodeLine });
}

void SfzSection::removeOpcode (const juce::String& name)
{
    removeNormalisedNames ({ keyOf (text::normaliseName (name)) });
}

void SfzSection::removeOpcodes (const juce::StringArray& names)
{
    std::vector<std::string> keys;
    keys.reserve ((size_t) names.size());

    for (const auto& name : names)
        keys.push_back (keyOf (text::normaliseName (name)));

    removeNormalisedNames (keys);
}

void SfzSection::removeNormalisedNames (const std::vector<std::string>& keys)
{
    std::vector<const std::string*> present;

    for (const auto& key : keys)
        if (index.erase (key) != 0)
            present.push_back (&key);

    if (present.empty())
        return;

    const auto isRemoved = [&present] (const SfzOpcode& opcode) {
        const auto* bytes = opcode.name.toRawUTF8();
        const auto numBytes = text::utf8Size (opcode.name);

        for (const auto* key : present)
            if (key->size() == numBytes && std::equal (key->begin(), key->end(), bytes))
                return true;

        return false;
    };

    size_t write = 0;

    for (size_t read = 0; read < opcodes.size(); ++read)
    {
        if (isRemoved (opcodes[read]))
            continue;

        if (write != read)
        {
            const auto it = index.find (keyOf (opcodes[read].name));

            if (it != index.end() && it->second == (int) read)
                it->second = (int) write;

            opcodes[write] = std::move (opcodes[read]);
        }

        ++write;
    }

    opcodes.resize (write);
}

//==============================================================================
SfzDocument::SfzDocument (SfzDocument&& other) noexcept
    : sourcePath (std::move (other.sourcePath))
    , sections (std::move (other.sections))
{
    other.sourcePath = {};
    other.sections.clear();
}

SfzDocument& SfzDocument::operator= (SfzDocument&& other) noexcept
{
    if (this != &other)
    {
        sourcePath = std::move (other.sourcePath);
        sections = std::move (other.sections);
        other.sourcePath = {};
        other.sections.clear();
    }

    return *this;
}

SfzSection& SfzDocument::addSection (int type, int line)
{
    sections.emplace_back (type, line);
    return sections.back();
}

SfzSection& SfzDocument::insertSection (int position, int type, int line)
{
    const auto clamped = (size_t) juce::jlimit (0, (int) sections.size(), position);
    return *sections.insert (sections.begin() + (std::ptrdiff_t) clamped, SfzSection (type, line));
}

void SfzDocument::clear()
{
    sourcePath = {};
    sections.clear();
}

void SfzDocument::setSections (std::vector<SfzSection>&& newSections)
{
    sections = std::move (newSections);
    newSections.clear();
}

void SfzDocument::setSourcePath (const juce::String& path)
{
    sourcePath = path;
}

void SfzDocument::ensureGroupBeforeRegions()
{
    for (size_t i = 0; i < sections.size(); ++i)
    {
        if (sections[i].type == SfzSectionType::Group)
            return;

        if (sections[i].type == SfzSectionType::Region)
        {
            const auto regionLine = sections[i].line;
            insertSection ((int) i, SfzSectionType::Group, regionLine);
            return;
        }
    }
}
} // namespace orvella::sfz
