# Engine sources (GUI-free).
set(TORVAK_ENGINE_SOURCES
  engine/BasseEngine.cpp
  engine/BasseEngineCab.cpp
  engine/DotKernels.cpp)
