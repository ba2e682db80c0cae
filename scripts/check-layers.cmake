# Fails when a source folder includes a folder above it in the layer order.
#   cmake -DSOURCE_ROOT=<Source folder> -P scripts/check-layers.cmake
#
# The order, ground first; folders on one line (separated by "|") are side by side and may not
# include each other. Subfolders belong to their folder (Engine/Voices is Engine, FX/Nam is FX).
set(ORVELLA_LAYERS
    "Library"
    "Samples"
    "Document"
    "FX"
    "Model"
    "Editing"
    "Engine"
    "Import"
    "Plugin"
    "UI/Common"
    "UI/SoundEditors|UI/FxRack|UI/Tuning|UI/LibraryBrowser"
    "UI/Groups"
    "UI/MainView"
    "UI/Editor"
    "Standalone")

if(NOT SOURCE_ROOT OR NOT IS_DIRECTORY "${SOURCE_ROOT}")
    message(FATAL_ERROR "check-layers: SOURCE_ROOT is not a folder: '${SOURCE_ROOT}'")
endif()
get_filename_component(root "${SOURCE_ROOT}" ABSOLUTE)

# Sets out_index to the layer of a path relative to the root and out_folder to its folder, or
# out_index to -1 for a file outside every listed folder.
function(layer_of relative out_index out_folder)
    set(index 0)
    foreach(entry IN LISTS ORVELLA_LAYERS)
        string(REPLACE "|" ";" alternatives "${entry}")
        foreach(folder IN LISTS alternatives)
            string(LENGTH "${folder}/" length)
            string(SUBSTRING "${relative}" 0 ${length} head)
            if(head STREQUAL "${folder}/")
                set(${out_index} ${index} PARENT_SCOPE)
                set(${out_folder} "${folder}" PARENT_SCOPE)
                return()
            endif()
        endforeach()
        math(EXPR index "${index} + 1")
    endforeach()
    set(${out_index} -1 PARENT_SCOPE)
    set(${out_folder} "" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${root}" "${root}/*.h" "${root}/*.cpp")
list(SORT sources)
set(faults "")
foreach(source IN LISTS sources)
    layer_of("${source}" source_index source_folder)
    if(source_index EQUAL -1)
        string(APPEND faults "\n  ${source}: its folder has no place in the layer order")
        continue()
    endif()
    get_filename_component(source_dir "${root}/${source}" DIRECTORY)
    file(STRINGS "${root}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
        # Relative to the including file first, then to the root, as the compiler looks.
        set(target "")
        foreach(candidate "${source_dir}/${included}" "${root}/${included}")
            get_filename_component(candidate "${candidate}" ABSOLUTE)
            if(EXISTS "${candidate}")
                set(target "${candidate}")
                break()
            endif()
        endforeach()
        if(target STREQUAL "")
            continue()
        endif()
        file(RELATIVE_PATH target_relative "${root}" "${target}")
        if(target_relative MATCHES "^\\.\\./")
            string(APPEND faults "\n  ${source}: \"${included}\" is outside the source folder")
            continue()
        endif()
        layer_of("${target_relative}" target_index target_folder)
        if(target_index EQUAL -1)
            continue()
        endif()
        if(target_index GREATER source_index OR
           (target_index EQUAL source_index AND NOT target_folder STREQUAL source_folder))
            string(APPEND faults "\n  ${source}: \"${included}\" (${target_folder} is not below ${source_folder})")
        endif()
    endforeach()
endforeach()

if(NOT faults STREQUAL "")
    message(FATAL_ERROR "Includes that point up the layers:${faults}")
endif()
list(LENGTH sources count)
message(STATUS "Layer order holds in ${count} files")
