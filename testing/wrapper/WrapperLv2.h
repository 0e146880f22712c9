#pragma once
// A built LV2 binary driven the way a host drives it: its descriptor instantiated with the
// features the framework's wrapper asks for, and its state interface called with the
// test's own store and retrieve functions, so the test hands the wrapper exactly the
// string it means to.
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <string>
#include <vector>

namespace vantor::wrapper
{
class Lv2Plugin
{
public:
    Lv2Plugin(const std::string& binaryPath, const std::string& uri);
    ~Lv2Plugin();
    Lv2Plugin(const Lv2Plugin&) = delete;
    Lv2Plugin& operator=(const Lv2Plugin&) = delete;

    const std::string& error() const { return problem; }

    // The state string the plug-in stores, or empty when it stores none.
    std::string save();
    // restore() with a retrieve function that answers the state key with this string, as
    // an atom:String of text.size() + 1 bytes.
    LV2_State_Status restore(const std::string& text);

private:
    LV2_URID map(const char* uri);

    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    const LV2_State_Interface* state = nullptr;
    std::string uri;
    std::vector<std::string> uris;
    LV2_URID_Map mapFeature {};
    std::string problem;

    // For the store and retrieve callbacks.
    std::string text;
    bool stored = false;
};
} // namespace vantor::wrapper
