#pragma once

// Stand-ins for the editor at the head of the window's command chain, so that a component's menus, buttons and
// keys can be pressed as a user does and the commands they invoke looked at.

#include "UI/Common/CommandTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace orvella::uitest
{
/** The first target of its own command manager: it performs the given commands (by default the editor's) by
    recording them, answers their state from `isEnabled`, and hands every other command to `next`. */
class RecordingCommandTarget : public juce::ApplicationCommandTarget
{
public:
    explicit RecordingCommandTarget (juce::ApplicationCommandTarget* nextTarget = nullptr,
                                     juce::Array<juce::CommandID> performedIds =
                                         ui::commands::idsOwnedBy (ui::commands::Owner::editor))
        : next (nextTarget)
        , ids (std::move (performedIds))
    {
        ui::commands::registerAll (manager);
        manager.setFirstCommandTarget (this);
    }

    ~RecordingCommandTarget() override { manager.setFirstCommandTarget (nullptr); }

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return next; }
    void getAllCommands (juce::Array<juce::CommandID>& all) override { all.addArray (ids); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        ui::commands::describe (id, info);
        info.setActive (!isEnabled || isEnabled (id));
    }
    bool perform (const InvocationInfo& invocation) override
    {
        performed.push_back (invocation.commandID);
        if (onPerform)
            onPerform (invocation.commandID);
        return true;
    }

    /** The names of the performed commands, in order. */
    std::vector<juce::String> performedNames() const
    {
        std::vector<juce::String> names;
        for (auto id : performed)
            names.push_back (ui::commands::nameOf (id));
        return names;
    }

    juce::ApplicationCommandManager manager;
    juce::ApplicationCommandTarget* next = nullptr;
    juce::Array<juce::CommandID> ids;
    std::vector<juce::CommandID> performed;
    std::function<bool (juce::CommandID)> isEnabled; // empty: every command is enabled
    std::function<void (juce::CommandID)> onPerform;
};

/** A component that lends a recording manager to the components placed on it: it performs every command of
    the table that `next` does not, or the given ones. */
class CommandHost : public juce::Component, public ui::commands::ManagerHost
{
public:
    explicit CommandHost (juce::ApplicationCommandTarget* next = nullptr,
                          juce::Array<juce::CommandID> performedIds = allIds())
        : recorder (next, std::move (performedIds))
    {
        setSize (1500, 1006);
    }

    juce::ApplicationCommandManager* getCommandManager() const noexcept override
    {
        return &const_cast<CommandHost*> (this)->recorder.manager;
    }

    /** Every command of the table. */
    static juce::Array<juce::CommandID> allIds()
    {
        juce::Array<juce::CommandID> ids;
        for (const auto& entry : ui::commands::table())
            ids.add (entry.id);
        return ids;
    }

    /** The table's commands but those of one owner (the target placed after the recorder performs those). */
    static juce::Array<juce::CommandID> idsNotOwnedBy (ui::commands::Owner owner)
    {
        juce::Array<juce::CommandID> ids;
        for (const auto& entry : ui::commands::table())
            if (entry.owner != owner)
                ids.add (entry.id);
        return ids;
    }

    RecordingCommandTarget recorder;
};
} // namespace orvella::uitest
