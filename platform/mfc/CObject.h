/*
 * Gives each participating class one static record, linked to its base's record through a function
 * pointer, so that an object's type can be tested at run time. The DECLARE macros go inside the
 * class and the matching IMPLEMENT macros define the record in one source file. IsKindOf fetches
 * the record of the object's dynamic type and climbs from there to CObject.
 */
#pragma once
// The root of the framework's classes, with run-time class information
// (class name, base class, IsKindOf) and optional dynamic creation.

#include "WinTypes.h"

class CObject;

// Records are compared by address, so a class must have exactly one.
struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    CObject* (*m_pfnCreateObject)();    // null unless dynamically creatable
    const CRuntimeClass* (*m_pfnGetBaseClass)();  // null for CObject

    const CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
    // A class counts as derived from itself; a null `base` gives false.
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // A new object of this class (owned by the caller), or null.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves the access level at public for whatever follows it in the class.
#define DECLARE_DYNAMIC(class_name)                         \
public:                                                     \
    static const CRuntimeClass class##class_name;           \
    static const CRuntimeClass* GetThisClass();             \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

// The base needs its own DECLARE macro; otherwise GetThisClass resolves to an inherited one and
// the base drops out of the chain.
#define AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfnNew)                                        \
    const CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)),    \
                                                          pfnNew, &base_class_name::GetThisClass};              \
    const CRuntimeClass* class_name::GetThisClass() { return &class_name::class##class_name; }                 \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

// The class needs a default constructor, because CreateObject calls `new` without arguments.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                         \
    CObject* class_name::CreateObject() { return new class_name; }              \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, &class_name::CreateObject)

class CObject {
public:
    static const CRuntimeClass classCObject;
    static const CRuntimeClass* GetThisClass() { return &classCObject; }
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    virtual ~CObject() = default;

    bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};
