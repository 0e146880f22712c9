# Engine sources (GUI-free: juce_audio_basics, juce_dsp and juce_core only).
set(HALCYRA_ENGINE_SOURCES
  engine/HalcyraEngine.cpp
  engine/HalcyraReverb.cpp)
