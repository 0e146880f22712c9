# Small fixes to the framework's plug-in wrappers for damaged input (cmake/juce-patches/README.md).
#
# Each patched source is a copy, made at configure time in the build folder, of the file the
# framework's wrapper target would compile; the target is then pointed at the copy. The
# framework's own folder is never changed. A replacement whose upstream text is not found
# exactly once stops the configure: the patch was written for another version of the file.

option(VANTOR_JUCE_PATCHES "Apply the framework wrapper fixes in cmake/juce-patches" ON)

set(VANTOR_JUCE_PATCH_DIR "${CMAKE_CURRENT_LIST_DIR}/juce-patches")

# vantor_juce_replace(<upstream text> <new text>): inside a patch script, one replacement in
# the file being patched (the variable `text` of vantor_juce_patch_file).
function(vantor_juce_replace old new)
  string(LENGTH "${text}" before)
  string(REPLACE "${old}" "" without "${text}")
  string(LENGTH "${without}" after)
  string(LENGTH "${old}" length)
  math(EXPR removed "${before} - ${after}")
  if(length EQUAL 0 OR NOT removed EQUAL length)
    if(length GREATER 0)
      math(EXPR found "${removed} / ${length}")
    else()
      set(found 0)
    endif()
    string(SUBSTRING "${old}" 0 80 start)
    message(FATAL_ERROR "JUCE patch ${patch_name}: the upstream text starting\n  ${start}\n"
      "was found ${found} times in ${patch_source}, not once. The framework's version differs from "
      "the one the patch was written for (see cmake/juce-patches/README.md).")
  endif()
  string(REPLACE "${old}" "${new}" text "${text}")
  set(text "${text}" PARENT_SCOPE)
endfunction()

# vantor_juce_patch_file(<module-relative source> <patch script> <out var>): the patched copy.
function(vantor_juce_patch_file source script out)
  set(patch_source "${JUCE_MODULES_DIR}/${source}")
  get_filename_component(patch_name "${script}" NAME_WE)
  file(READ "${patch_source}" text)
  # The framework's files end their lines with CR LF; the patches and the copy use LF.
  string(REPLACE "\r\n" "\n" text "${text}")
  include("${VANTOR_JUCE_PATCH_DIR}/${script}")
  set(dest "${CMAKE_BINARY_DIR}/juce-patched/${source}")
  # Written only when it changed, so a configure rebuilds nothing it need not.
  set(old "")
  if(EXISTS "${dest}")
    file(READ "${dest}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${dest}" "${text}")
  endif()
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${patch_source}" "${VANTOR_JUCE_PATCH_DIR}/${script}")
  set(${out} "${dest}" PARENT_SCOPE)
endfunction()

# vantor_juce_use_patched(<module-relative source> <file it includes> <patched copy of that file>):
# every plug-in wrapper target that compiles the source, which does nothing but include the
# file, compiles the patched copy instead.
function(vantor_juce_use_patched source included copy)
  file(READ "${JUCE_MODULES_DIR}/${source}" unit)
  string(REPLACE "\r" "" unit "${unit}")
  string(REGEX REPLACE "/\\*.*\\*/" "" unit "${unit}")
  string(STRIP "${unit}" unit)
  if(NOT unit STREQUAL "#include \"${included}\"")
    message(FATAL_ERROR "JUCE patch: ${source} is no longer just an include of ${included}")
  endif()
  set(replaced 0)
  foreach(kind IN ITEMS VST3 LV2 Standalone VST AU AUv3 AAX Unity)
    set(target juce_audio_plugin_client_${kind})
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(sources ${target} INTERFACE_SOURCES)
    list(FIND sources "${JUCE_MODULES_DIR}/${source}" at)
    if(at GREATER_EQUAL 0)
      list(REMOVE_AT sources ${at})
      list(INSERT sources ${at} "${copy}")
      set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")
      math(EXPR replaced "${replaced} + 1")
    endif()
  endforeach()
  if(replaced EQUAL 0)
    message(FATAL_ERROR "JUCE patch: no plug-in wrapper target compiles ${source}")
  endif()
endfunction()

if(VANTOR_JUCE_PATCHES)
  if(NOT JUCE_VERSION VERSION_EQUAL 7.0.5)
    message(WARNING "JUCE ${JUCE_VERSION}: the wrapper patches were written for 7.0.5; "
      "each still checks its upstream text")
  endif()

  # Each format's source only includes its wrapper file; the wrapper's patched copy is
  # compiled in its place (the VST3 copy's relative includes point back at the framework).
  vantor_juce_patch_file(juce_audio_processors/format_types/juce_VST3Common.h Vst3Common.cmake vst3_common)
  vantor_juce_patch_file(juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp Vst3Wrapper.cmake vst3)
  vantor_juce_use_patched(juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
    VST3/juce_VST3_Wrapper.cpp "${vst3}")

  vantor_juce_patch_file(juce_audio_plugin_client/LV2/juce_LV2_Client.cpp Lv2Client.cmake lv2)
  vantor_juce_use_patched(juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp
    LV2/juce_LV2_Client.cpp "${lv2}")
endif()
