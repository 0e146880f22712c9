# Functions the install scripts call at install time, where CMAKE_INSTALL_PREFIX is the prefix
# given to cmake --install (or CPack's) and DESTDIR may stage the whole tree elsewhere.
include_guard(GLOBAL)

# Strips the ELF files at <path>: the file itself, or every shared object in a bundle folder.
# Only when the install was asked to strip (cmake --install --strip; CPack with strip on).
function(vantor_strip_installed path strip)
  if(NOT CMAKE_INSTALL_DO_STRIP OR NOT strip)
    return()
  endif()
  if(IS_DIRECTORY "${path}")
    file(GLOB_RECURSE files LIST_DIRECTORIES false "${path}/*.so")
  else()
    set(files "${path}")
  endif()
  foreach(f IN LISTS files)
    execute_process(COMMAND "${strip}" --strip-unneeded "${f}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "could not strip ${f}")
    endif()
  endforeach()
endfunction()

# The Exec value that runs <program> (an absolute path) by the desktop-entry rules: an argument
# with a reserved character is double-quoted with ", `, $ and \ escaped, a literal % is doubled,
# and then every backslash is escaped once more as the value is a string.
function(vantor_desktop_exec program out)
  if(program MATCHES "[\n\r]")
    message(FATAL_ERROR "a desktop entry cannot start a program whose path has a line break: ${program}")
  endif()
  set(arg "${program}")
  string(REPLACE "%" "%%" arg "${arg}")
  if(arg MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" arg "${arg}")
    string(REPLACE "\"" "\\\"" arg "${arg}")
    string(REPLACE "`" "\\`" arg "${arg}")
    string(REPLACE "$" "\\$" arg "${arg}")
    set(arg "\"${arg}\"")
  endif()
  string(REPLACE "\\" "\\\\" arg "${arg}")
  set(${out} "${arg}" PARENT_SCOPE)
endfunction()

# Writes the desktop entry <id>.desktop from <template>, starting <program_rel> (relative to the
# prefix) by its absolute path, so the menu entry works even when <prefix>/bin is not on PATH
# (a ~/.local install), and installs it into <applications_rel>.
function(vantor_install_desktop_entry template id program_rel applications_rel workdir)
  # A relative --prefix is relative to the folder cmake --install runs in.
  get_filename_component(program "${CMAKE_INSTALL_PREFIX}/${program_rel}" ABSOLUTE)
  vantor_desktop_exec("${program}" VANTOR_EXEC)
  set(VANTOR_ICON "${id}")
  # A work file of this install's own: installs into several prefixes may run at once.
  string(RANDOM LENGTH 16 tag)
  set(written "${workdir}/${id}.${tag}.desktop")
  configure_file("${template}" "${written}" @ONLY)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${applications_rel}" TYPE FILE
       FILES "${written}" RENAME "${id}.desktop")
  file(REMOVE "${written}")
endfunction()

# Copies a built plug-in bundle into the user's own plug-in folder (~/.vst3 or ~/.lv2), which
# hosts search without any setting, whatever the install prefix.
function(vantor_install_user_bundle bundle folder strip)
  if("$ENV{HOME}" STREQUAL "")
    message(FATAL_ERROR "HOME is not set: no user plug-in folder to install into")
  endif()
  set(dest "$ENV{HOME}/${folder}")
  file(INSTALL DESTINATION "${dest}" TYPE DIRECTORY USE_SOURCE_PERMISSIONS FILES "${bundle}")
  get_filename_component(name "${bundle}" NAME)
  vantor_strip_installed("$ENV{DESTDIR}${dest}/${name}" "${strip}")
endfunction()
