#pragma once

#include "win32/platform/SystemFunction.h"

#include <objbase.h>

namespace zelvor {

// COM's own functions, from its library loaded at their first use: the sound thread starts COM when it
// opens the device, and the link when it is first pressed, both after the window shows. Where the
// library is missing, COM does not start, and nothing else of it is called.

inline HRESULT comInitialize(DWORD model)
{
    static const auto initialize = systemFunction<decltype(CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
    return initialize ? initialize(nullptr, model) : E_NOTIMPL;
}

inline void comUninitialize()
{
    static const auto uninitialize = systemFunction<decltype(CoUninitialize)>(L"ole32.dll", "CoUninitialize");
    if (uninitialize)
        uninitialize();
}

inline HRESULT comCreateInstance(REFCLSID type, REFIID wanted, void** object)
{
    static const auto create = systemFunction<decltype(CoCreateInstance)>(L"ole32.dll", "CoCreateInstance");
    return create ? create(type, nullptr, CLSCTX_ALL, wanted, object) : E_NOTIMPL;
}

inline void comFreeTaskMemory(void* memory)
{
    static const auto free = systemFunction<decltype(CoTaskMemFree)>(L"ole32.dll", "CoTaskMemFree");
    if (free)
        free(memory);
}

} // namespace zelvor
