# `cmake --install` and the Debian package: the programs into PREFIX/bin, the files they ship into
# PREFIX/share/orvella (found there by the programs and the plug-in), the desktop entry, icons and file
# types into PREFIX/share, and the VST3 bundle where hosts look: ~/.vst3 when PREFIX lies in the home
# folder, PREFIX/lib/vst3 otherwise. The list of installed files is kept in
# PREFIX/share/orvella/install-manifest.txt, from which `scripts/install --uninstall` removes them.
include(GNUInstallDirs)

set(ORVELLA_SHARE_DIR "${CMAKE_INSTALL_DATADIR}/orvella")
set(ORVELLA_RELEASE_DATE "2026-12-28")
set(ORVELLA_APPSTREAM_ID "invalid.kelvane_audio.orvella")

# The changelog's newest entry is this version's.
file(STRINGS "${CMAKE_SOURCE_DIR}/Resources/Linux/changelog" ORVELLA_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT ORVELLA_CHANGELOG_TOP MATCHES "^orvella \\(${ORVELLA_VERSION}\\) ")
    message(FATAL_ERROR "Resources/Linux/changelog does not begin with version ${ORVELLA_VERSION}")
endif()

# Files made at build time: the desktop entry and the software centres' description with the maker's
# name, the gzipped changelog, and the manual pages written from the programs' --help.
set(ORVELLA_LINUX_OUT "${CMAKE_BINARY_DIR}/linux")
configure_file("${CMAKE_SOURCE_DIR}/Resources/Linux/orvella.desktop.in" "${ORVELLA_LINUX_OUT}/orvella.desktop" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/Resources/Linux/orvella.metainfo.xml.in"
               "${ORVELLA_LINUX_OUT}/${ORVELLA_APPSTREAM_ID}.metainfo.xml" @ONLY)
add_custom_command(OUTPUT "${ORVELLA_LINUX_OUT}/changelog.gz"
    COMMAND gzip -9nc "${CMAKE_SOURCE_DIR}/Resources/Linux/changelog" > "${ORVELLA_LINUX_OUT}/changelog.gz"
    DEPENDS "${CMAKE_SOURCE_DIR}/Resources/Linux/changelog"
    VERBATIM)
set(ORVELLA_MAN_PAGES "")
foreach(page IN ITEMS "orvella|Orvella_Standalone|sampler instrument and editor for SFZ instruments"
                      "orvella-render|orvella-render|render an instrument playing a MIDI file into a WAV file"
                      "orvella-pack|orvella-pack|make .sfzlib packages and the factory library")
    string(REPLACE "|" ";" page "${page}")
    list(GET page 0 page_name)
    list(GET page 1 page_target)
    list(GET page 2 page_summary)
    set(page_others "orvella(1), orvella-render(1), orvella-pack(1)")
    string(REPLACE "${page_name}(1), " "" page_others "${page_others}")
    string(REPLACE ", ${page_name}(1)" "" page_others "${page_others}")
    add_custom_command(OUTPUT "${ORVELLA_LINUX_OUT}/man/${page_name}.1.gz"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${ORVELLA_LINUX_OUT}/man"
        COMMAND ${CMAKE_COMMAND} "-DPROGRAM=$<TARGET_FILE:${page_target}>" "-DNAME=${page_name}"
                "-DSUMMARY=${page_summary}" "-DVERSION=${ORVELLA_VERSION}" "-DDATE=${ORVELLA_RELEASE_DATE}"
                "-DVENDOR=${ORVELLA_VENDOR}" "-DEMAIL=${ORVELLA_VENDOR_EMAIL}" "-DSEE_ALSO=${page_others}"
                "-DOUTPUT=${ORVELLA_LINUX_OUT}/man/${page_name}.1.gz" -P "${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake"
        DEPENDS ${page_target} "${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake"
        VERBATIM)
    list(APPEND ORVELLA_MAN_PAGES "${ORVELLA_LINUX_OUT}/man/${page_name}.1.gz")
endforeach()
add_custom_target(linux_files ALL DEPENDS ${ORVELLA_MAN_PAGES} "${ORVELLA_LINUX_OUT}/changelog.gz")

# The folders the install may make, below the prefix (the bundle's are added where it goes). Those it
# made are listed in share/orvella/install-folders.txt, so that an uninstall removes them again.
set(ORVELLA_INSTALL_FOLDERS "${CMAKE_INSTALL_BINDIR}" "${CMAKE_INSTALL_DATADIR}" "${ORVELLA_SHARE_DIR}"
    "${ORVELLA_SHARE_DIR}/NAM models" "${ORVELLA_SHARE_DIR}/factory-library"
    "${ORVELLA_SHARE_DIR}/factory-library/Downloads" "${ORVELLA_SHARE_DIR}/factory-library/Downloads/Orvella"
    "${CMAKE_INSTALL_DATADIR}/applications" "${CMAKE_INSTALL_DATADIR}/mime" "${CMAKE_INSTALL_DATADIR}/mime/packages"
    "${CMAKE_INSTALL_DATADIR}/metainfo" "${CMAKE_INSTALL_DATADIR}/doc" "${CMAKE_INSTALL_DATADIR}/doc/orvella"
    "${CMAKE_INSTALL_MANDIR}" "${CMAKE_INSTALL_MANDIR}/man1" "${CMAKE_INSTALL_DATADIR}/icons"
    "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
file(GLOB ORVELLA_ICON_SIZES RELATIVE "${CMAKE_SOURCE_DIR}/Resources/Linux/icons/hicolor"
     "${CMAKE_SOURCE_DIR}/Resources/Linux/icons/hicolor/*")
foreach(size IN LISTS ORVELLA_ICON_SIZES)
    list(APPEND ORVELLA_INSTALL_FOLDERS "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}"
         "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps")
endforeach()
install(CODE "set(ORVELLA_INSTALL_FOLDERS \"${ORVELLA_INSTALL_FOLDERS}\")\nset(ORVELLA_STRIP \"${CMAKE_STRIP}\")")
install(CODE [[
    set(orvella_home "$ENV{HOME}")
    set(orvella_user_install FALSE)
    if(orvella_home AND NOT orvella_home STREQUAL "/")
        string(FIND "${CMAKE_INSTALL_PREFIX}/" "${orvella_home}/" orvella_at)
        if(orvella_at EQUAL 0)
            set(orvella_user_install TRUE)
        endif()
    endif()
    if(orvella_user_install)
        set(orvella_vst3_dir "${orvella_home}/.vst3")
    else()
        set(orvella_vst3_dir "${CMAKE_INSTALL_PREFIX}/lib/vst3")
        list(APPEND ORVELLA_INSTALL_FOLDERS lib lib/vst3)
    endif()
    set(orvella_folders_before "")
    set(orvella_candidates "")
    foreach(orvella_folder IN LISTS ORVELLA_INSTALL_FOLDERS)
        list(APPEND orvella_candidates "${CMAKE_INSTALL_PREFIX}/${orvella_folder}")
    endforeach()
    list(APPEND orvella_candidates "${orvella_vst3_dir}" "${orvella_vst3_dir}/Orvella.vst3"
         "${orvella_vst3_dir}/Orvella.vst3/Contents" "${orvella_vst3_dir}/Orvella.vst3/Contents/x86_64-linux"
         "${orvella_vst3_dir}/Orvella.vst3/Contents/Resources")
    foreach(orvella_folder IN LISTS orvella_candidates)
        if(IS_DIRECTORY "$ENV{DESTDIR}${orvella_folder}")
            list(APPEND orvella_folders_before "${orvella_folder}")
        endif()
    endforeach()
]])

install(PROGRAMS "$<TARGET_FILE:Orvella_Standalone>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME orvella)
install(TARGETS orvella-render orvella-pack RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

install(DIRECTORY "${CMAKE_SOURCE_DIR}/Resources/NAM models" DESTINATION "${ORVELLA_SHARE_DIR}")
install(FILES "${ORVELLA_MANUAL_FILE}" DESTINATION "${ORVELLA_SHARE_DIR}")
install(DIRECTORY "${ORVELLA_FACTORY_BESIDE_PROGRAM}" DESTINATION "${ORVELLA_SHARE_DIR}")

install(FILES "${ORVELLA_LINUX_OUT}/orvella.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${ORVELLA_LINUX_OUT}/${ORVELLA_APPSTREAM_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES ${ORVELLA_MAN_PAGES} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${CMAKE_SOURCE_DIR}/Resources/Linux/orvella.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/Resources/Linux/icons/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
install(FILES "${CMAKE_SOURCE_DIR}/Resources/Linux/copyright" "${ORVELLA_LINUX_OUT}/changelog.gz"
              "${CMAKE_SOURCE_DIR}/Resources/Fonts/OFL-Montserrat.txt"
              "${CMAKE_SOURCE_DIR}/Resources/Fonts/OFL-BitcountGridSingleInk.txt"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/orvella")

# The bundle's place is only known at install time: `cmake --install --prefix` may name another prefix.
# Its own copies of the shipped files stay behind (they are in share/orvella once); a bundle in ~/.vst3
# cannot find PREFIX/share/orvella from where it lies, so it gets links to them instead.
set(ORVELLA_BUNDLE_DIR "${ORVELLA_PRODUCTS_DIR}/VST3/Orvella.vst3")
install(CODE "set(ORVELLA_BUNDLE \"${ORVELLA_BUNDLE_DIR}\")")
install(CODE [[
    file(INSTALL DESTINATION "${orvella_vst3_dir}" TYPE DIRECTORY FILES "${ORVELLA_BUNDLE}"
         USE_SOURCE_PERMISSIONS
         REGEX "/Contents/Resources/(NAM models|Orvella User Manual\\.html|factory-library)$" EXCLUDE)
    # Packages and programs ship without symbols (cpack and `cmake --install --strip` ask for it).
    if(CMAKE_INSTALL_DO_STRIP AND ORVELLA_STRIP)
        foreach(orvella_binary IN ITEMS "${CMAKE_INSTALL_PREFIX}/bin/orvella" "${CMAKE_INSTALL_PREFIX}/bin/orvella-render"
                                        "${CMAKE_INSTALL_PREFIX}/bin/orvella-pack"
                                        "${orvella_vst3_dir}/Orvella.vst3/Contents/x86_64-linux/Orvella.so")
            execute_process(COMMAND "${ORVELLA_STRIP}" --remove-section=.comment --remove-section=.note --strip-unneeded
                                    "$ENV{DESTDIR}${orvella_binary}" RESULT_VARIABLE orvella_stripped)
            if(NOT orvella_stripped EQUAL 0)
                message(FATAL_ERROR "Could not strip ${orvella_binary}")
            endif()
        endforeach()
    endif()
    if(orvella_user_install)
        set(orvella_resources "$ENV{DESTDIR}${orvella_vst3_dir}/Orvella.vst3/Contents/Resources")
        file(MAKE_DIRECTORY "${orvella_resources}")
        foreach(orvella_name IN ITEMS "NAM models" "Orvella User Manual.html" "factory-library")
            file(CREATE_LINK "${CMAKE_INSTALL_PREFIX}/share/orvella/${orvella_name}" "${orvella_resources}/${orvella_name}" SYMBOLIC)
            list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${orvella_vst3_dir}/Orvella.vst3/Contents/Resources/${orvella_name}")
        endforeach()
        message(STATUS "Linked: ${orvella_resources} -> ${CMAKE_INSTALL_PREFIX}/share/orvella")
    else()
        # Its shipped files are in share/orvella, found from where the bundle lies: no empty folder stays.
        file(GLOB orvella_resources_left "$ENV{DESTDIR}${orvella_vst3_dir}/Orvella.vst3/Contents/Resources/*")
        if(NOT orvella_resources_left)
            file(REMOVE_RECURSE "$ENV{DESTDIR}${orvella_vst3_dir}/Orvella.vst3/Contents/Resources")
        endif()
    endif()
]])

# Last: the list of everything above, and itself, for the uninstall. A staged install (DESTDIR) is a
# package's, which its package manager removes.
install(CODE [[
    if("$ENV{DESTDIR}" STREQUAL "")
        set(orvella_folders_made "")
        foreach(orvella_folder IN LISTS orvella_candidates)
            list(FIND orvella_folders_before "${orvella_folder}" orvella_was_there)
            if(IS_DIRECTORY "${orvella_folder}" AND orvella_was_there EQUAL -1)
                list(APPEND orvella_folders_made "${orvella_folder}")
            endif()
        endforeach()
        # Deepest first, the order an uninstall removes them in.
        list(SORT orvella_folders_made ORDER DESCENDING)
        string(REPLACE ";" "\n" orvella_folders_text "${orvella_folders_made}")
        set(orvella_folders_file "${CMAKE_INSTALL_PREFIX}/share/orvella/install-folders.txt")
        file(WRITE "${orvella_folders_file}" "${orvella_folders_text}\n")
        message(STATUS "Installing: ${orvella_folders_file}")
        set(orvella_manifest "${CMAKE_INSTALL_PREFIX}/share/orvella/install-manifest.txt")
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${orvella_folders_file}" "${orvella_manifest}")
        list(REMOVE_DUPLICATES CMAKE_INSTALL_MANIFEST_FILES)
        string(REPLACE ";" "\n" orvella_manifest_text "${CMAKE_INSTALL_MANIFEST_FILES}")
        file(WRITE "${orvella_manifest}" "${orvella_manifest_text}\n")
        message(STATUS "Installing: ${orvella_manifest}")
    endif()
]])

# The Debian package: `cpack -G DEB` in the build folder writes orvella_VERSION_amd64.deb.
set(CPACK_PACKAGE_NAME orvella)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${ORVELLA_VENDOR}")
set(CPACK_PACKAGE_CONTACT "${ORVELLA_VENDOR} <${ORVELLA_VENDOR_EMAIL}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ORVELLA_VENDOR_URL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sampler instrument and editor for SFZ instruments")
set(CPACK_PACKAGE_DESCRIPTION "Orvella plays and edits SFZ instruments, imports SoundFont 2, EXS, Korg KMP,
Kontakt, Decent Sampler and Yamaha instruments, and ships as a VST3 instrument
and a standalone program with a General MIDI factory library.")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The bundle's place is decided from the real prefix, so the package installs through DESTDIR.
set(CPACK_SET_DESTDIR ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# JUCE opens the X11 libraries (and JACK, when it runs) at run time, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxinerama1, libxrandr2, libxcursor1, libxrender1")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libjack-jackd2-0 | libjack0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
