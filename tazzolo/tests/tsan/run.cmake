# Configures, builds and runs the ThreadSanitizer build of the capture ring's tests.
#   cmake -DSRC=<this folder> -DBIN=<build folder> -DCXX=<clang++> [-DGEN=<generator>] -P run.cmake
if(NOT GEN)
  set(GEN Ninja)
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SRC}" -B "${BIN}" -G "${GEN}"
                        "-DCMAKE_CXX_COMPILER=${CXX}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the ThreadSanitizer build failed")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BIN}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the ThreadSanitizer build failed")
endif()
set(ENV{TSAN_OPTIONS} "halt_on_error=1:exitcode=66")
execute_process(COMMAND "${BIN}/tazzolo_ring_tsan" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the capture ring failed under ThreadSanitizer (exit ${rc})")
endif()
