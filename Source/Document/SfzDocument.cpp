#include "Document/SfzDocument.h"

#include "Document/SfzText.h"

#include <algorithm>

namespace orvella::sfz
{
namespace
{
std::string_view bytesOf (const juce::String& s) noexcept
{
    return { s.toRawUTF8(), text::utf8Size (s) };
}

uint32_t hashOf (std::string_view bytes) noexcept
{
    uint32_t h = 2166136261u; // FNV-1a

    for (const auto c : bytes)
        h = (h ^ (uint8_t)c) * 16777619u;

    return h;
}

/** Already trimmed and lower-case ASCII: looked up as it stands, without a normalised copy. */
bool isNormalisedName (const char* start, const char* end) noexcept
{
    if (start == end)
        return true;

    if (text::isAsciiWhitespace ((unsigned char)*start) || text::isAsciiWhitespace ((unsigned char)end[-1]))
        return false;

    for (auto* p = start; p < end; ++p)
        if (const auto b = (unsigned char)*p; b >= 0x80 || (b >= 'A' && b <= 'Z'))
            return false;

    return true;
}
} // namespace

//==============================================================================
size_t SfzOpcodeIndex::probe (std::string_view name, uint32_t hash,
                              const std::vector<SfzOpcode>& opcodes) const noexcept
{
    const auto mask = slots.size() - 1;

    for (auto i = (size_t)hash & mask;; i = (i + 1) & mask)
    {
        const auto& slot = slots[i];

        if (slot.position < 0 || (slot.hash == hash && bytesOf (opcodes[(size_t)slot.position].name) == name))
            return i;
    }
}

int SfzOpcodeIndex::find (std::string_view name, const std::vector<SfzOpcode>& opcodes) const noexcept
{
    if (count == 0)
        return -1;

    return slots[probe (name, hashOf (name), opcodes)].position;
}

void SfzOpcodeIndex::assign (std::string_view name, int position, const std::vector<SfzOpcode>& opcodes)
{
    if ((count + 1) * 2 > slots.size())
        grow();

    const auto hash = hashOf (name);
    auto& slot = slots[probe (name, hash, opcodes)];

    if (slot.position < 0)
        ++count;

    slot.hash = hash;
    slot.position = position;
}

void SfzOpcodeIndex::rebuild (const std::vector<SfzOpcode>& opcodes)
{
    clear();

    for (size_t i = 0; i < opcodes.size(); ++i)
        assign (bytesOf (opcodes[i].name), (int)i, opcodes);
}

void SfzOpcodeIndex::clear() noexcept
{
    slots.clear();
    count = 0;
}

void SfzOpcodeIndex::grow()
{
    std::vector<Slot> old (std::max<size_t> (16, slots.size() * 2));
    old.swap (slots);
    const auto mask = slots.size() - 1;

    for (const auto& slot : old)
    {
        if (slot.position < 0)
            continue;

        auto i = (size_t)slot.hash & mask;

        while (slots[i].position >= 0)
            i = (i + 1) & mask;

        slots[i] = slot;
    }
}

//==============================================================================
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
    if (name == "master")
        return SfzSectionType::Master;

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
        case SfzSectionType::Master:
            return "master";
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
    , sourceFile (std::move (other.sourceFile))
    , headerName (std::move (other.headerName))
    , readIndex (other.readIndex)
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
        sourceFile = std::move (other.sourceFile);
        headerName = std::move (other.headerName);
        readIndex = other.readIndex;
        opcodes = std::move (other.opcodes);
        index = std::move (other.index);
        other.opcodes.clear();
        other.index.clear();
    }

    return *this;
}

// Readers ask a section for dozens of names it mostly lacks: a lookup allocates nothing.
int SfzSection::positionOf (const char* name) const
{
    if (index.empty())
        return -1;

    const auto* end = name + std::strlen (name);

    if (isNormalisedName (name, end))
        return index.find ({ name, (size_t)(end - name) }, opcodes);

    return index.find (bytesOf (text::normaliseName (name, end)), opcodes);
}

juce::String SfzSection::getOpcode (const char* name) const
{
    const auto position = positionOf (name);
    return position >= 0 ? opcodes[(size_t)position].value : juce::String();
}

bool SfzSection::hasOpcode (const char* name) const
{
    return positionOf (name) >= 0;
}

juce::String SfzSection::getOpcode (const juce::String& name) const
{
    return getOpcode (name.toRawUTF8());
}

bool SfzSection::hasOpcode (const juce::String& name) const
{
    return hasOpcode (name.toRawUTF8());
}

void SfzSection::setOpcode (const juce::String& name, const juce::String& value)
{
    const auto normalised = text::normaliseName (name);

    if (normalised.isEmpty())
        return;

    const auto position = index.find (bytesOf (normalised), opcodes);

    if (position >= 0)
    {
        opcodes[(size_t)position].value = text::trimmed (value);
        return;
    }

    opcodes.push_back ({ normalised, text::trimmed (value), line });
    index.assign (bytesOf (normalised), (int)opcodes.size() - 1, opcodes);
}

void SfzSection::appendOpcode (const juce::String& name, const juce::String& value, int opcodeLine)
{
    auto normalised = text::normaliseName (name);

    if (normalised.isEmpty())
        return;

    opcodes.push_back ({ std::move (normalised), text::trimmed (value), opcodeLine });
    index.assign (bytesOf (opcodes.back().name), (int)opcodes.size() - 1, opcodes);
}

void SfzSection::removeOpcode (const juce::String& name)
{
    removeNormalisedNames ({ text::normaliseName (name) });
}

void SfzSection::removeOpcodes (const juce::StringArray& names)
{
    std::vector<juce::String> normalised;
    normalised.reserve ((size_t)names.size());

    for (const auto& name : names)
        normalised.push_back (text::normaliseName (name));

    removeNormalisedNames (normalised);
}

void SfzSection::removeNormalisedNames (const std::vector<juce::String>& names)
{
    std::vector<std::string_view> present;

    for (const auto& name : names)
        if (index.find (bytesOf (name), opcodes) >= 0)
            present.push_back (bytesOf (name));

    if (present.empty())
        return;

    const auto isRemoved = [&present] (const SfzOpcode& opcode)
    {
        const auto bytes = bytesOf (opcode.name);
        return std::find (present.begin(), present.end(), bytes) != present.end();
    };

    size_t write = 0;

    for (size_t read = 0; read < opcodes.size(); ++read)
    {
        if (isRemoved (opcodes[read]))
            continue;

        if (write != read)
            opcodes[write] = std::move (opcodes[read]);

        ++write;
    }

    opcodes.resize (write);

    // Every kept opcode may have moved; indexing them afresh gives the same entries as moving each one.
    index.rebuild (opcodes);
}

//==============================================================================
SfzDocument::SfzDocument (SfzDocument&& other) noexcept
    : sourcePath (std::move (other.sourcePath))
    , sections (std::move (other.sections))
    , dialect (other.dialect)
    , origin (std::move (other.origin))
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
        dialect = other.dialect;
        origin = std::move (other.origin);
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
    const auto clamped = (size_t)juce::jlimit (0, (int)sections.size(), position);
    return *sections.insert (sections.begin() + (std::ptrdiff_t)clamped, SfzSection (type, line));
}

void SfzDocument::clear()
{
    sourcePath = {};
    sections.clear();
    dialect = SfzDialect::Orvella;
    origin.reset();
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
    if (dialect == SfzDialect::Standard)
    {
        // A <global> or <master> ends the group in force: regions after one belong to no group.
        bool inGroup = false;
        for (size_t i = 0; i < sections.size(); ++i)
        {
            const auto type = sections[i].type;
            if (type == SfzSectionType::Group)
                inGroup = true;
            else if (type == SfzSectionType::Global || type == SfzSectionType::Master)
                inGroup = false;
            else if (type == SfzSectionType::Region && !inGroup)
            {
                const auto file = sections[i].sourceFile;
                insertSection ((int)i, SfzSectionType::Group, sections[i].line).sourceFile = file;
                inGroup = true;
            }
        }
        return;
    }

    for (size_t i = 0; i < sections.size(); ++i)
    {
        if (sections[i].type == SfzSectionType::Group)
            return;

        if (sections[i].type == SfzSectionType::Region)
        {
            const auto regionLine = sections[i].line;
            insertSection ((int)i, SfzSectionType::Group, regionLine);
            return;
        }
    }
}
} // namespace orvella::sfz
