#pragma once

#include <windows.h>

namespace zelvor {

// A function of a system library, found when the program first needs it: the library loads from the
// system's own folder then, and stays for the rest of the program. The program reaches in this way the
// libraries that only some of its services use (COM for the sound and the link, the shell for the link,
// the multimedia timer on older systems), so that loading them does not stand between the start and the
// window. Null when the library or the function is missing.
template <typename Function>
Function* systemFunction(const wchar_t* library, const char* name)
{
    const HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module)
        return nullptr;
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace zelvor
