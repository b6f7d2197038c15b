// CObject, the root of the framework's class tree, and CRuntimeClass, the
// record that lets a program ask an object for its class by name, test
// "is a kind of", and create an object from its class alone (documents and
// views are made that way by their templates).
//
// A class takes part by writing DECLARE_DYNAMIC (or DECLARE_DYNCREATE when
// it has a default constructor and may be created from its record) in its
// body, and IMPLEMENT_DYNAMIC (or IMPLEMENT_DYNCREATE) with its base class
// in one .cpp. RUNTIME_CLASS(name) is the address of the class's record.
// The records are constant-initialised, so they are usable from any static
// constructor, in any order.
#pragma once

#include "win/windef.h"

class CObject;
class CArchive;  // the framework's serialisation stream, declared elsewhere

struct CRuntimeClass {
  const char* m_lpszClassName;         // the class's name as written in the source
  int m_nObjectSize;                   // sizeof the class
  UINT m_wSchema;                      // 0xFFFF: not serialisable
  CObject* (*m_pfnCreateObject)();     // null unless the class is dynamically creatable
  CRuntimeClass* m_pBaseClass;         // null only for CObject

  // A new object of this class, or null when the class cannot be created
  // dynamically (or the allocation failed).
  CObject* CreateObject() const;
  // TRUE when this class is pBase or derives from it.
  BOOL IsDerivedFrom(const CRuntimeClass* pBase) const;
};

class CObject {
 public:
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject();
  // Writes or reads the object's persistent state; CObject has none.
  virtual void Serialize(CArchive& ar);

  BOOL IsKindOf(const CRuntimeClass* pClass) const;

  static CRuntimeClass classCObject;

 protected:
  CObject() = default;

 private:
  // Objects of the tree have identity (windows, documents); copying one
  // would duplicate what it owns.
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)          \
 public:                                     \
  static CRuntimeClass class##class_name;    \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define PB_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfn_new)                \
  CRuntimeClass class_name::class##class_name = {#class_name, sizeof(class_name), 0xFFFF, \
                                                 pfn_new, RUNTIME_CLASS(base_class_name)}; \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  PB_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)       \
  CObject* class_name::CreateObject() { return new class_name; } \
  PB_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, class_name::CreateObject)
