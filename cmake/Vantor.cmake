# Shared build settings for the Vantor Audio products.

# The maker's web domain: LV2 URIs and store links are all built on it.
set(VANTOR_WEB_DOMAIN "vantor-audio.example")
set(VANTOR_WEBSITE "https://${VANTOR_WEB_DOMAIN}")
set(VANTOR_COMPANY "Vantor Audio")
set(VANTOR_MANUFACTURER_CODE "Vntr")

# Sanitizer builds (scripts/sanitize.sh): VANTOR_SANITIZE=address,undefined or thread.
set(VANTOR_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined or thread")
option(VANTOR_FUZZ "Build libFuzzer targets (clang only)" OFF)
if(VANTOR_SANITIZE)
  add_compile_options(-fsanitize=${VANTOR_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${VANTOR_SANITIZE})
endif()
if(VANTOR_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

configure_file("${CMAKE_CURRENT_LIST_DIR}/VantorBrand.h.in"
               "${CMAKE_BINARY_DIR}/generated/VantorBrand.h" @ONLY)
add_library(vantor_brand INTERFACE)
target_include_directories(vantor_brand INTERFACE "${CMAKE_BINARY_DIR}/generated")

# Header-only code every product shares (common/vantor/).
set(VANTOR_COMMON_DIR "${CMAKE_CURRENT_LIST_DIR}/../common")
add_library(vantor_common INTERFACE)
target_include_directories(vantor_common INTERFACE "${VANTOR_COMMON_DIR}")

# The target name of a product given in lower case, as VANTOR_PRODUCTS lists them
# ("torvak" gives "Torvak").
function(vantor_product_target product out)
  string(SUBSTRING "${product}" 0 1 first)
  string(SUBSTRING "${product}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  set(${out} "${first}${rest}" PARENT_SCOPE)
endfunction()

# Definitions every JUCE target of ours shares.
set(VANTOR_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

set(VANTOR_PLUGIN_FORMATS VST3 Standalone)
if(VANTOR_BUILD_LV2)
  list(APPEND VANTOR_PLUGIN_FORMATS LV2)
endif()

# vantor_add_product(<Target> PLUGIN_CODE <code> [IS_STANDALONE_PRIMARY] [NEEDS_SIDECHAIN]
#                    SOURCES ... MODULES ...)
# Builds the product's code and its JUCE modules once, into the shared-code static
# library <Target>, which the plug-in formats and the tests all link.
function(vantor_add_product target)
  cmake_parse_arguments(P "" "PLUGIN_CODE;PRODUCT_NAME;DESCRIPTION" "SOURCES;MODULES;RESOURCES" ${ARGN})
  string(TOLOWER "${target}" lower)
  juce_add_plugin(${target}
    PRODUCT_NAME "${P_PRODUCT_NAME}"
    COMPANY_NAME "${VANTOR_COMPANY}"
    COMPANY_WEBSITE ""
    COMPANY_EMAIL ""
    VERSION "${PROJECT_VERSION}"
    DESCRIPTION "${P_DESCRIPTION}"
    PLUGIN_MANUFACTURER_CODE ${VANTOR_MANUFACTURER_CODE}
    PLUGIN_CODE ${P_PLUGIN_CODE}
    FORMATS ${VANTOR_PLUGIN_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Fx
    LV2URI "${VANTOR_WEBSITE}/plugins/${lower}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

  target_sources(${target} PRIVATE ${P_SOURCES})
  # The player's own presets (common/vantor/UserPresets.h), the same in every format.
  target_sources(${target} PRIVATE "${VANTOR_COMMON_DIR}/vantor/UserPresets.cpp")
  if(TARGET ${target}_Standalone)
    # Our own application class (common/vantor/StandaloneApp.h) runs the framework's shell.
    target_sources(${target}_Standalone PRIVATE "${VANTOR_COMMON_DIR}/vantor/StandaloneApp.cpp")
    target_compile_definitions(${target}_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
  endif()
  target_compile_definitions(${target} PUBLIC
    ${VANTOR_JUCE_DEFINITIONS}
    JUCE_JACK=1
    JUCE_ALSA=1
    # Debian's JUCE ignores LV2URI when it forms the binary's URI; without this the
    # manifest and the binary disagree and lilv hosts refuse the plug-in.
    JucePlugin_LV2URI="${VANTOR_WEBSITE}/plugins/${lower}")
  target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${target}
    PRIVATE ${P_MODULES}
    PUBLIC vantor_brand vantor_common juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
  # Every product embeds its program icon (<lower>_png), for the standalone's window.
  list(APPEND P_RESOURCES "${PROJECT_SOURCE_DIR}/packaging/icons/hicolor/128x128/${lower}.png")
  juce_add_binary_data(${target}_Resources NAMESPACE ${target}Data SOURCES ${P_RESOURCES})
  set_target_properties(${target}_Resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${target} PRIVATE ${target}_Resources)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(VANTOR_SANITIZE)
    # A sanitizer's runtime lives in the executable that loads a plug-in, so the plug-in's
    # references to it stay open until then; this lifts the framework's --no-undefined.
    foreach(format VST3 LV2)
      if(TARGET ${target}_${format})
        target_link_options(${target}_${format} PRIVATE "-Wl,-z,undefs")
      endif()
    endforeach()
  endif()
  if(TARGET ${target}_LV2 AND TARGET vantor-lv2fix)
    # Runs after JUCE's manifest generator: list parameters get plain scale-point values and
    # audio ports lose lv2:connectionOptional (tools/lv2fix). A rebuilt fixer relinks the
    # plug-in, so an existing build's description is generated and fixed again.
    add_dependencies(${target}_LV2 vantor-lv2fix)
    set_property(TARGET ${target}_LV2 APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:vantor-lv2fix>")
    add_custom_command(TARGET ${target}_LV2 POST_BUILD
      COMMAND vantor-lv2fix "$<TARGET_FILE_DIR:${target}_LV2>/dsp.ttl"
      VERBATIM)
  endif()
endfunction()

# vantor_link_product(<exe> <ProductTarget>)
# Gives an executable the product's compiled code and JUCE, plus its include paths and
# definitions, without compiling any JUCE module again.
function(vantor_link_product exe product)
  target_link_libraries(${exe} PRIVATE ${product})
  target_include_directories(${exe} PRIVATE $<TARGET_PROPERTY:${product},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${exe} PRIVATE $<TARGET_PROPERTY:${product},COMPILE_DEFINITIONS>)
endfunction()

include(GoogleTest)

# vantor_add_gtest(<name> [PRODUCT <ProductTarget>] SOURCES ... [LIBS ...] [LABELS ...]
#                  [DEPENDS targets...] [REALTIME_GUARD])
# One test executable; every gtest case becomes its own ctest entry. REALTIME_GUARD
# links the allocation/lock interposer (see testing/vantor_test/RealtimeGuard.h).
function(vantor_add_gtest name)
  cmake_parse_arguments(T "REALTIME_GUARD" "PRODUCT" "SOURCES;LIBS;LABELS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_PRODUCT)
    vantor_link_product(${name} ${T_PRODUCT})
  endif()
  target_link_libraries(${name} PRIVATE vantor_testing GTest::gmock ${T_LIBS})
  if("gui" IN_LIST T_LABELS)
    # A private X server per test process and a tolerant X error handler.
    target_sources(${name} PRIVATE "${PROJECT_SOURCE_DIR}/testing/vantor_test/GuiEnvironment.cpp")
  endif()
  if(T_REALTIME_GUARD)
    target_link_libraries(${name} PRIVATE vantor_rtguard)
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  endif()
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
    PROPERTIES TIMEOUT 300)
  if(T_LABELS)
    # Test discovery passes a list-valued property on as separate words, keeping only the
    # first label; so the labels go on in a script read after the discovered tests.
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    file(WRITE "${script}"
      "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
  endif()
endfunction()

# vantor_add_benchmark(<name> [PRODUCT <ProductTarget>] SOURCES ... [LIBS ...])
# Benchmarks are built with the tests but never run by ctest; scripts/bench.sh runs them.
function(vantor_add_benchmark name)
  cmake_parse_arguments(B "" "PRODUCT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  if(B_PRODUCT)
    vantor_link_product(${name} ${B_PRODUCT})
  endif()
  target_link_libraries(${name} PRIVATE vantor_testing_headers benchmark::benchmark ${B_LIBS})
endfunction()

# vantor_add_fuzzer(<name> PRODUCT <ProductTarget> SOURCES ... CORPUS <dir>)
# The sources define LLVMFuzzerTestOneInput. With VANTOR_FUZZ the target is a libFuzzer
# binary (scripts/fuzz.sh runs it); otherwise it is a replay program that feeds every
# file of the committed seed corpus through the same entry point, run by ctest.
function(vantor_add_fuzzer name)
  cmake_parse_arguments(F "" "PRODUCT;CORPUS" "SOURCES" ${ARGN})
  if(VANTOR_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${F_SOURCES} "${PROJECT_SOURCE_DIR}/testing/vantor_test/FuzzReplayMain.cpp")
    add_test(NAME ${name}.replay COMMAND ${name} "${F_CORPUS}")
    set_tests_properties(${name}.replay PROPERTIES LABELS "unit;fuzz" TIMEOUT 300)
  endif()
  vantor_link_product(${name} ${F_PRODUCT})
  target_link_libraries(${name} PRIVATE vantor_testing_headers)
endfunction()
