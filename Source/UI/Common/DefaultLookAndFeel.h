#pragma once

#include "UI/Common/SFZLookAndFeel.h"

namespace orvella::ui
{
/** Makes one process-wide SFZLookAndFeel the desktop's default, so that every component and dialog of the
    process, and every font asking for Montserrat by name, uses it. Does nothing once installed. Called where
    the plug-in and the standalone program create their processor; off the message thread it is posted there.
    The look-and-feel is removed from the desktop and deleted at shutdown. */
void installDefaultLookAndFeel();

/** The process-wide look-and-feel, installed first when it is not yet. Message thread only. */
SFZLookAndFeel& getDefaultSfzLookAndFeel();
} // namespace orvella::ui
