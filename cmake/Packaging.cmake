# Install rules and the Debian package.
#
#   cmake --install build [--prefix /usr]       plug-ins, programs, desktop entries and icons
#   cmake --install build --component user-plugins
#                                               the plug-in bundles into ~/.vst3 and ~/.lv2,
#                                               whatever the prefix
#   cpack --config build/CPackConfig.cmake      vantor-audio_<version>_<arch>.deb
#
# Components: "plugins" (VST3 and LV2 bundles under the prefix) and "programs" (standalone
# programs, the render tool, desktop entries, icons, documentation) make the full install and
# the package; "user-plugins" is installed only when asked for by name.

include(GNUInstallDirs)

# Hosts look in <prefix>/lib/vst3 and <prefix>/lib/lv2, never in a multiarch lib folder.
set(VANTOR_INSTALL_VST3DIR "lib/vst3" CACHE STRING "VST3 bundle folder, relative to the install prefix")
set(VANTOR_INSTALL_LV2DIR "lib/lv2" CACHE STRING "LV2 bundle folder, relative to the install prefix")
set(VANTOR_PACKAGE_NAME "vantor-audio")

set(_vantor_pkg_dir "${PROJECT_SOURCE_DIR}/packaging")
set(_vantor_pkg_work "${PROJECT_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${_vantor_pkg_work}")

# Desktop IDs are reverse-DNS names built on the maker's domain ("vantor-audio.example" gives
# "example.vantor_audio"): hyphens are not allowed in such IDs, underscores are.
string(REPLACE "." ";" _vantor_domain_parts "${VANTOR_WEB_DOMAIN}")
list(REVERSE _vantor_domain_parts)
list(JOIN _vantor_domain_parts "." VANTOR_APP_ID_PREFIX)
string(REPLACE "-" "_" VANTOR_APP_ID_PREFIX "${VANTOR_APP_ID_PREFIX}")

set(VANTOR_ICON_SIZES 16 22 24 32 48 64 128 256)
set(VANTOR_SMALL_ICON_SIZES 16 22 24 32) # drawn from the simplified artwork

# Everything the install scripts below need at install time.
install(CODE "include(\"${_vantor_pkg_dir}/install/InstallHelpers.cmake\")"
        ALL_COMPONENTS)

# Strips the installed ELF files at <rel> (a file or a bundle folder under the prefix) when the
# install is asked to strip (cmake --install --strip, or CPack).
function(_vantor_strip_installed rel component)
  install(CODE "vantor_strip_installed(\"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${rel}\" \"${CMAKE_STRIP}\")"
          COMPONENT ${component})
endfunction()

set(_vantor_installed_programs "")
foreach(product IN LISTS VANTOR_PRODUCTS)
  vantor_product_target(${product} name)

  # Plug-in bundles, under the prefix and (on request) in the user's own folders.
  if(TARGET ${name}_VST3)
    get_target_property(_bundle ${name}_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
    install(DIRECTORY "${_bundle}" DESTINATION "${VANTOR_INSTALL_VST3DIR}"
            USE_SOURCE_PERMISSIONS COMPONENT plugins)
    _vantor_strip_installed("${VANTOR_INSTALL_VST3DIR}/${name}.vst3" plugins)
    install(CODE "vantor_install_user_bundle(\"${_bundle}\" .vst3 \"${CMAKE_STRIP}\")"
            COMPONENT user-plugins EXCLUDE_FROM_ALL)
  endif()
  # The factory presets as VST3 preset files (tools/presetgen), in the VST3 preset folders
  # for every user (the package) or for the one installing (user-plugins). The LV2 presets
  # travel inside the LV2 bundle.
  get_property(_vst3_presets GLOBAL PROPERTY VANTOR_VST3_PRESETS_${name})
  if(TARGET ${name}_VST3 AND _vst3_presets)
    install(DIRECTORY "${_vst3_presets}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/vst3/presets/${VANTOR_COMPANY}/${name}"
            COMPONENT plugins FILES_MATCHING PATTERN "*.vstpreset")
    install(CODE "file(GLOB _presets \"${_vst3_presets}/*.vstpreset\")
file(INSTALL DESTINATION \"\$ENV{HOME}/.vst3/presets/${VANTOR_COMPANY}/${name}\" TYPE FILE FILES \${_presets})"
            COMPONENT user-plugins EXCLUDE_FROM_ALL)
  endif()
  if(TARGET ${name}_LV2)
    set(_bundle "$<TARGET_FILE_DIR:${name}_LV2>")
    install(DIRECTORY "${_bundle}" DESTINATION "${VANTOR_INSTALL_LV2DIR}"
            USE_SOURCE_PERMISSIONS COMPONENT plugins)
    _vantor_strip_installed("${VANTOR_INSTALL_LV2DIR}/${name}.lv2" plugins)
    install(CODE "vantor_install_user_bundle(\"${_bundle}\" .lv2 \"${CMAKE_STRIP}\")"
            COMPONENT user-plugins EXCLUDE_FROM_ALL)
  endif()

  # The standalone program, as a lower-case command, with its menu entry and icons.
  if(TARGET ${name}_Standalone)
    install(PROGRAMS "$<TARGET_FILE:${name}_Standalone>" DESTINATION "${CMAKE_INSTALL_BINDIR}"
            RENAME "${product}" COMPONENT programs)
    _vantor_strip_installed("${CMAKE_INSTALL_BINDIR}/${product}" programs)
    list(APPEND _vantor_installed_programs "${product}")

    set(_id "${VANTOR_APP_ID_PREFIX}.${name}")
    set(_template "${_vantor_pkg_dir}/desktop/${product}.desktop.in")
    if(EXISTS "${_template}")
      install(CODE "vantor_install_desktop_entry(\"${_template}\" \"${_id}\" \"${CMAKE_INSTALL_BINDIR}/${product}\" \"${CMAKE_INSTALL_DATADIR}/applications\" \"${_vantor_pkg_work}\")"
              COMPONENT programs)
    endif()
    foreach(size IN LISTS VANTOR_ICON_SIZES)
      install(FILES "${_vantor_pkg_dir}/icons/hicolor/${size}x${size}/${product}.png"
              DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
              RENAME "${_id}.png" COMPONENT programs)
    endforeach()
    install(FILES "${_vantor_pkg_dir}/icons/${product}.svg"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
            RENAME "${_id}.svg" COMPONENT programs)
    # The software centres' listing, tied to the menu entry by its desktop ID.
    set(VANTOR_APP_ID "${_id}")
    configure_file("${_vantor_pkg_dir}/metainfo/${product}.metainfo.xml.in"
                   "${_vantor_pkg_work}/metainfo/${_id}.metainfo.xml" @ONLY)
    install(FILES "${_vantor_pkg_work}/metainfo/${_id}.metainfo.xml"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo" COMPONENT programs)
  endif()
endforeach()

# The render tool: the front command and one renderer per product, side by side in bin/.
foreach(tool vantor-render vantor-render-torvak vantor-render-halcyra vantor-render-tazzolo)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT programs)
    list(APPEND _vantor_installed_programs "${tool}")
  endif()
endforeach()

# Documentation: the copyright file, the changelog and a manual page per command, the last two
# compressed as Debian wants them (gzip -9n: no name or time stamp, so builds are identical).
set(_vantor_docs "${_vantor_pkg_work}/doc")
file(MAKE_DIRECTORY "${_vantor_docs}/man1")
set(_vantor_gzipped "")
function(_vantor_gzip src out)
  add_custom_command(OUTPUT "${out}"
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh "${src}" "${out}"
    DEPENDS "${src}" VERBATIM)
  set(_vantor_gzipped ${_vantor_gzipped} "${out}" PARENT_SCOPE)
endfunction()

_vantor_gzip("${_vantor_pkg_dir}/debian/changelog" "${_vantor_docs}/changelog.gz")
install(FILES "${_vantor_pkg_dir}/debian/copyright" "${_vantor_docs}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${VANTOR_PACKAGE_NAME}" COMPONENT programs)

foreach(program IN LISTS _vantor_installed_programs)
  set(_page "${_vantor_pkg_dir}/man/${program}.1")
  if(program MATCHES "^vantor-render-")
    # The renderers are run through vantor-render and share its page.
    set(_page "${_vantor_docs}/${program}.1")
    file(CONFIGURE OUTPUT "${_page}" CONTENT ".so man1/vantor-render.1\n")
  endif()
  if(EXISTS "${_page}")
    _vantor_gzip("${_page}" "${_vantor_docs}/man1/${program}.1.gz")
    install(FILES "${_vantor_docs}/man1/${program}.1.gz"
            DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT programs)
  endif()
endforeach()
add_custom_target(vantor_docs ALL DEPENDS ${_vantor_gzipped})

# ---- Debian package ----------------------------------------------------------------------
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "${VANTOR_PACKAGE_NAME}")
set(CPACK_PACKAGE_VENDOR "${VANTOR_COMPANY}")
# A new version also gets its entry at the top of packaging/debian/changelog (a test checks).
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Torvak, Halcyra and Tazzolo audio effects and programs")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Three audio products for Linux desktops, as VST3 and LV2 plug-ins and\n"
    "standalone programs: Torvak, a bass and guitar amp-rig effect; Halcyra,\n"
    "a lo-fi, dreamy effect in a late-90s messenger window; Tazzolo, a studio\n"
    "companion for one track with a focus timer, tuner, VU meter, notes and\n"
    "lists. Includes vantor-render, which renders WAV files through any of\n"
    "the three from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANTOR_COMPANY} <packages@${VANTOR_WEB_DOMAIN}>")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VANTOR_WEBSITE}")
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")
# Linked libraries come from dpkg-shlibdeps. The framework opens the X11 libraries at run time
# (dlopen), so shlibdeps cannot see them; it also needs a fonts.conf to find its fonts and a
# real face to draw text with: DejaVu Sans, whose oblique (Tazzolo's quotes) is in the extra set.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, fontconfig-config, fonts-dejavu-core, fonts-dejavu-extra")
# Opened at run time when present: JACK and the X screen-saver extension;
# links open through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack0, libxss1, xdg-utils, hicolor-icon-theme")
include(CPack)

# ---- Checks ------------------------------------------------------------------------------
if(VANTOR_BUILD_TESTS AND EXISTS "${_vantor_pkg_dir}/tests/CMakeLists.txt")
  add_subdirectory("${_vantor_pkg_dir}/tests" "${PROJECT_BINARY_DIR}/packaging/tests")
endif()
