# Engine sources (GUI-free).
set(TORVAK_ENGINE_SOURCES
  engine/BasseEngine.cpp
  engine/BasseEngineCab.cpp
  engine/CabConvolver.cpp
  engine/DotKernels.cpp
  engine/FftKernels.cpp)

# The chain's stateless stages are select-based; without trapping maths the compiler may
# evaluate both sides of a select and so vectorise them. This flag changes no result.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set_source_files_properties(engine/BasseEngine.cpp PROPERTIES COMPILE_OPTIONS "-fno-trapping-math")
endif()
