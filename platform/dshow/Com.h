#pragma once
// Object creation by class identifier. There is no component registry
// here: the classes this layer implements are known by their CLSIDs.
// Initialisation always succeeds (there is no apartment to set up); it also
// silences FFmpeg's own console log, since the programs have none.

#include "Guids.h"
#include "Interfaces.h"

#include <memory>

constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);

HRESULT CoInitializeEx(void* reserved, DWORD coInit);
void CoUninitialize();

// The object of that class, or null when the class is not known.
std::shared_ptr<IUnknown> CreateObjectOfClass(const CLSID& clsid);

template <class T>
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD, std::shared_ptr<T>* object) {
    if (!object) return E_POINTER;
    object->reset();
    if (outer) return CLASS_E_NOAGGREGATION;
    std::shared_ptr<IUnknown> created = CreateObjectOfClass(clsid);
    if (!created) return REGDB_E_CLASSNOTREG;
    return QueryInterface(created, object);
}
