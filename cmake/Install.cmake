# `cmake --install` and the Debian package: the programs into PREFIX/bin, the files they ship into
# PREFIX/share/orvella (found there by the programs and the plug-in), the desktop entry, icons and file
# types into PREFIX/share, and the VST3 bundle where hosts look: ~/.vst3 when PREFIX lies in the home
# folder, PREFIX/lib/vst3 otherwise. The list of installed files is kept in
# PREFIX/share/orvella/install-manifest.txt, from which `scripts/install --uninstall` removes them.
include(GNUInstallDirs)

set(ORVELLA_SHARE_DIR "${CMAKE_INSTALL_DATADIR}/orvella")

install(PROGRAMS "$<TARGET_FILE:Orvella_Standalone>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME orvella)
install(TARGETS orvella-render orvella-pack RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

install(DIRECTORY "${CMAKE_SOURCE_DIR}/Resources/NAM models" DESTINATION "${ORVELLA_SHARE_DIR}")
install(FILES "${ORVELLA_MANUAL_FILE}" DESTINATION "${ORVELLA_SHARE_DIR}")
install(DIRECTORY "${ORVELLA_FACTORY_BESIDE_PROGRAM}" DESTINATION "${ORVELLA_SHARE_DIR}")

install(FILES "${CMAKE_SOURCE_DIR}/Resources/Linux/orvella.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CMAKE_SOURCE_DIR}/Resources/Linux/orvella.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/Resources/Linux/icons/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
install(FILES "${CMAKE_SOURCE_DIR}/Resources/Linux/copyright" "${CMAKE_SOURCE_DIR}/Resources/Fonts/OFL-Montserrat.txt"
              "${CMAKE_SOURCE_DIR}/Resources/Fonts/OFL-BitcountGridSingleInk.txt"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/orvella")

# The bundle's place is only known at install time: `cmake --install --prefix` may name another prefix.
# Its own copies of the shipped files stay behind (they are in share/orvella once); a bundle in ~/.vst3
# cannot find PREFIX/share/orvella from where it lies, so it gets links to them instead.
set(ORVELLA_BUNDLE_DIR "${ORVELLA_PRODUCTS_DIR}/VST3/Orvella.vst3")
install(CODE "set(ORVELLA_BUNDLE \"${ORVELLA_BUNDLE_DIR}\")")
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
    endif()
    file(INSTALL DESTINATION "${orvella_vst3_dir}" TYPE DIRECTORY FILES "${ORVELLA_BUNDLE}"
         USE_SOURCE_PERMISSIONS
         REGEX "/Contents/Resources/(NAM models|Orvella User Manual\\.html|factory-library)$" EXCLUDE)
    if(orvella_user_install)
        set(orvella_resources "$ENV{DESTDIR}${orvella_vst3_dir}/Orvella.vst3/Contents/Resources")
        file(MAKE_DIRECTORY "${orvella_resources}")
        foreach(orvella_name IN ITEMS "NAM models" "Orvella User Manual.html" "factory-library")
            file(CREATE_LINK "${CMAKE_INSTALL_PREFIX}/share/orvella/${orvella_name}" "${orvella_resources}/${orvella_name}" SYMBOLIC)
            list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${orvella_vst3_dir}/Orvella.vst3/Contents/Resources/${orvella_name}")
        endforeach()
        message(STATUS "Linked: ${orvella_resources} -> ${CMAKE_INSTALL_PREFIX}/share/orvella")
    endif()
]])

# Last: the list of everything above, and itself, for the uninstall. A staged install (DESTDIR) is a
# package's, which its package manager removes.
install(CODE [[
    if("$ENV{DESTDIR}" STREQUAL "")
        set(orvella_manifest "${CMAKE_INSTALL_PREFIX}/share/orvella/install-manifest.txt")
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${orvella_manifest}")
        list(REMOVE_DUPLICATES CMAKE_INSTALL_MANIFEST_FILES)
        string(REPLACE ";" "\n" orvella_manifest_text "${CMAKE_INSTALL_MANIFEST_FILES}")
        file(WRITE "${orvella_manifest}" "${orvella_manifest_text}\n")
        message(STATUS "Installing: ${orvella_manifest}")
    endif()
]])

# The Debian package: `cpack -G DEB` in the build folder writes orvella_VERSION_amd64.deb.
set(CPACK_PACKAGE_NAME orvella)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Kelvane Audio")
set(CPACK_PACKAGE_CONTACT "Kelvane Audio <orvella@kelvane-audio.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sampler instrument and editor for SFZ instruments (VST3 and standalone)")
set(CPACK_PACKAGE_DESCRIPTION "Orvella plays and edits SFZ instruments, imports SoundFont 2, EXS, Korg KMP, Kontakt, Decent Sampler and Yamaha instruments, and ships as a VST3 instrument and a standalone program with a General MIDI factory library.")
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
