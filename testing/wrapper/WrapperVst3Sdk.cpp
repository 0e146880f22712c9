// The SDK's interface IDs, for a target without the framework's VST3 host code (which
// defines them for the tests that link the console host's library).
#include <pluginterfaces/base/funknown.cpp>
#include <pluginterfaces/base/coreiids.cpp>
#include <public.sdk/source/vst/vstinitiids.cpp>
