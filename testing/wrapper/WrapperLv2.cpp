/*
 * Hosts one LV2 plug-in inside the test process and moves its state in and out as text. The
 * constructor loads the library, creates an instance and fetches its state interface; a step that
 * fails leaves its reason in problem. save and restore use the instance and the interface
 * directly, so they need a constructor that got through. Both hand the plug-in a callback that
 * works on the text member and on the URI table behind map.
 */
#include "WrapperLv2.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <cstdint>
#include <dlfcn.h>

namespace vantor::wrapper
{
namespace
{
const std::string kStateKey = ":StateString";
} // namespace

Lv2Plugin::Lv2Plugin(const std::string& binaryPath, const std::string& pluginUri) : uri(pluginUri)
{
    library = dlopen(binaryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        problem = std::string("dlopen: ") + dlerror();
        return;
    }
    auto getDescriptor = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor"));
    // Only index 0 is asked for, so a plug-in listed later in the binary counts as not found.
    descriptor = getDescriptor != nullptr ? getDescriptor(0) : nullptr;
    if (descriptor == nullptr || uri != descriptor->URI)
    {
        problem = "no descriptor for " + uri;
        return;
    }

    // The plug-in calls back through this pointer, so the object must keep its address while the
    // instance lives.
    mapFeature.handle = this;
    mapFeature.map = [](LV2_URID_Map_Handle self, const char* u) { return static_cast<Lv2Plugin*>(self)->map(u); };
    const std::int32_t maxBlock = 512;
    const LV2_Options_Option options[] {
        { LV2_OPTIONS_INSTANCE, 0, map(LV2_BUF_SIZE__maxBlockLength), sizeof maxBlock, map(LV2_ATOM__Int), &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapF { LV2_URID__map, &mapFeature };
    const LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature optionsF { LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options) };
    const LV2_Feature* features[] { &mapF, &bounded, &optionsF, nullptr };

    // Keeps the trailing slash: /a/b.lv2/b.so gives /a/b.lv2/.
    const auto bundle = binaryPath.substr(0, binaryPath.find_last_of('/') + 1);
    instance = descriptor->instantiate(descriptor, 48000.0, bundle.c_str(), features);
    if (instance != nullptr && descriptor->extension_data != nullptr)
        state = static_cast<const LV2_State_Interface*>(descriptor->extension_data(LV2_STATE__interface));
    if (instance == nullptr || state == nullptr)
        problem = "no instance or no state interface";
}

// The cleanup code lives in the library, so the instance goes before dlclose.
Lv2Plugin::~Lv2Plugin()
{
    if (instance != nullptr)
        descriptor->cleanup(instance);
    if (library != nullptr)
        dlclose(library);
}

// An id is the position in uris plus one, because 0 is reserved in LV2: the first URI gets 1.
// Entries are only appended, so ids stay stable.
LV2_URID Lv2Plugin::map(const char* u)
{
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == u)
            return (LV2_URID) i + 1;
    uris.emplace_back(u);
    return (LV2_URID) uris.size();
}

std::string Lv2Plugin::save()
{
    stored = false;
    text.clear();
    const auto store = [](LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type,
                          uint32_t) -> LV2_State_Status {
        auto* self = static_cast<Lv2Plugin*>(h);
        if (key != self->map((self->uri + kStateKey).c_str()) || type != self->map(LV2_ATOM__String) || size == 0)
            return LV2_STATE_ERR_BAD_TYPE;
        // The size counts the terminating zero: "abc" arrives as 4 bytes and is kept as 3.
        self->text.assign(static_cast<const char*>(value), size - 1);
        self->stored = true;
        return LV2_STATE_SUCCESS;
    };
    state->save(instance, store, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
    return stored ? text : std::string();
}

// The plug-in gets a pointer into the member text, not a copy, so text must stay unchanged during
// the call.
LV2_State_Status Lv2Plugin::restore(const std::string& given)
{
    text = given;
    const auto retrieve = [](LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type,
                             uint32_t* flags) -> const void* {
        auto* self = static_cast<Lv2Plugin*>(h);
        if (key != self->map((self->uri + kStateKey).c_str()))
            return nullptr;
        *size = self->text.size() + 1;
        *type = self->map(LV2_ATOM__String);
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return self->text.c_str();
    };
    return state->restore(instance, retrieve, this, 0, nullptr);
}
} // namespace vantor::wrapper
