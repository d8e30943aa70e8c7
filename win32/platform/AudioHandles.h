#pragma once

#include <windows.h>

#include "win32/platform/Com.h"
#include "win32/platform/Handles.h"

#include <utility>

namespace zelvor {

// Owners for what the sound output borrows from COM, each freeing it in its destructor, so that no early
// return can leak one. Move-only, like the things they own. Its events are the kernel handles of Handles.h.

// A reference to a COM object: released once.
template<typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(ComPtr&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~ComPtr()
    {
        if (m_object)
            m_object->Release();
    }

    Interface* get() const { return m_object; }
    Interface* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // For a call that hands out a new reference: the one held before is released first.
    Interface** put()
    {
        *this = ComPtr();
        return &m_object;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

private:
    Interface* m_object = nullptr;
};

// Memory that COM handed out with CoTaskMemAlloc.
template<typename Type>
class CoTaskMemory {
public:
    CoTaskMemory() = default;
    CoTaskMemory(CoTaskMemory&& other) noexcept
        : m_memory(std::exchange(other.m_memory, nullptr))
    {
    }
    CoTaskMemory& operator=(CoTaskMemory&& other) noexcept
    {
        std::swap(m_memory, other.m_memory);
        return *this;
    }
    ~CoTaskMemory()
    {
        if (m_memory)
            comFreeTaskMemory(m_memory);
    }

    Type* get() const { return m_memory; }
    Type* operator->() const { return m_memory; }
    Type** put()
    {
        *this = CoTaskMemory();
        return &m_memory;
    }

private:
    Type* m_memory = nullptr;
};

// COM on the calling thread, in the multithreaded apartment, for as long as this lives.
class ComApartment {
public:
    ComApartment()
        : m_result(comInitialize(COINIT_MULTITHREADED))
    {
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment()
    {
        if (SUCCEEDED(m_result))
            comUninitialize();
    }

    HRESULT result() const { return m_result; }

private:
    HRESULT m_result;
};

} // namespace zelvor
