#pragma once

#include "Model/GroupSettingsStore.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace orvella::ui
{
/** The pure rules behind the group list's actions: which rows an action applies to, which rows belong to a
    group row, when Remove is allowed and how a new group name is made unique. Stateless. */
namespace GroupActionIndexModel
{
/** One group's or drum note's copied interface state: the model's record. */
using ClipboardGroup = orvella::ClipboardGroup;

/** The selection when the clicked row is part of it, else the clicked row alone. */
std::vector<int> actionIndices (int clickedIndex, const std::vector<int>& selectedIndices);
std::vector<int> sanitizeIndices (std::vector<int> indices, int count);
std::vector<int> filterActionIndices (int clickedIndex, const std::vector<int>& selectedIndices, int count,
                                      const std::function<bool (int)>& keep);
/** The row and every child row of its group key. */
std::vector<int> groupAndChildIndices (int index, int count, const std::function<int (int)>& groupKeyOf,
                                       const std::function<bool (int)>& isChild,
                                       const std::function<int (int)>& parentKeyOf);
/** Remove never empties the list. */
bool canRemove (int count, const std::vector<int>& indices);

/** The name without the endings copies and splits leave: " Copy", " x3", " Vel 1-64", a trailing number >= 2. */
juce::String getBaseGroupName (juce::String name);
/** text before the last marker when only digits (or nothing) follow it; else text unchanged. */
juce::String stripNumberedSuffix (juce::String text, const juce::String& marker);
/** The base name followed by the first of 2..9999 that isTaken refuses; never the base itself. */
juce::String makeUniqueGroupName (const juce::String& base, const std::function<bool (const juce::String&)>& isTaken);
} // namespace GroupActionIndexModel
} // namespace orvella::ui
