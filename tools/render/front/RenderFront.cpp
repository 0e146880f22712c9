// vantor-render: picks the product's renderer, installed beside this program as
// vantor-render-<product>, and runs it with the same arguments. Each product's code carries
// its own copy of the framework, so one program cannot hold all three.
#include "CommandLine.h"
#include "RenderError.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
using namespace vantor::render;

std::string ownFolder()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return {};
    std::string p(path, (size_t) n);
    return p.substr(0, p.find_last_of('/'));
}

std::string rendererPath(const std::string& product) { return ownFolder() + "/vantor-render-" + product; }

int fail(const std::string& message, int code)
{
    std::fprintf(stderr, "vantor-render: error: %s\n", message.c_str());
    return code;
}
} // namespace

int main(int argc, char** argv)
{
    std::string names;
    for (auto& n : productNames())
        names += (names.empty() ? "" : ", ") + n;

    if (argc < 2)
        return fail("no product given (" + names + "); vantor-render --help shows how to use it", kExitUsage);

    std::string product = argv[1];
    if (product == "--help" || product == "-h" || product == "help")
    {
        std::string installed;
        for (auto& n : productNames())
            if (::access(rendererPath(n).c_str(), X_OK) == 0)
                installed += (installed.empty() ? "" : ", ") + n;
        std::fputs(helpText().c_str(), stdout);
        std::printf("\nInstalled here: %s. vantor-render PRODUCT --help tells what each one has.\n",
                    installed.empty() ? "none" : installed.c_str());
        return kExitOk;
    }
    if (product.rfind("-", 0) == 0)
        return fail("the product comes first: vantor-render PRODUCT ... (" + names + ")", kExitUsage);

    // Only the fixed names select a program, so the argument never forms a path of its own.
    std::transform(product.begin(), product.end(), product.begin(), [](unsigned char c) { return (char) std::tolower(c); });
    const auto& known = productNames();
    if (std::find(known.begin(), known.end(), product) == known.end())
        return fail("unknown product \"" + std::string(argv[1]) + "\" (" + names + ")", kExitUsage);

    const std::string renderer = rendererPath(product);
    if (::access(renderer.c_str(), X_OK) != 0)
        return fail("the " + product + " renderer is not installed (no " + renderer + ")", kExitFailed);
    ::execv(renderer.c_str(), argv);
    return fail("cannot run " + renderer + ": " + std::strerror(errno), kExitFailed);
}
