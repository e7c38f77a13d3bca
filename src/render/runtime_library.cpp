/*
 * Opens a shared library at run time and looks up its functions, keeping the first failure's text.
 */
#include "render/runtime_library.h"

#include <dlfcn.h>

#include <cstdlib>

namespace vb {

runtime_library::runtime_library(const char* soname, const char* override_env) : name_(soname) {
    // A variable set to an empty string counts as unset.
    if (const char* other = override_env ? std::getenv(override_env) : nullptr; other && *other) name_ = other;
    handle_ = dlopen(name_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* err = dlerror();
        why_ = err ? err : name_ + ": cannot be opened";
    }
}

void* runtime_library::find(const char* symbol) {
    if (!handle_) return nullptr;
    dlerror();
    void* p = dlsym(handle_, symbol);
    // Later misses still return null but leave the first reason in place.
    if (!p && why_.empty()) why_ = name_ + " has no " + symbol;
    return p;
}

}  // namespace vb
