// Base of every process-wide manager. The accessor creates the manager on
// first use, enters its teardown into the SingletonRegistry and calls Init;
// the registry calls Uninit and then deletes the manager when the library
// unloads. Managers are reached on the UI thread only; the accessor is not
// safe to race.
//
//   class WidgetRectMgr : public Singlton<WidgetRectMgr> { ... };
//   Singlton<WidgetRectMgr>::Instance()->Init();
#pragma once

#include <cstdint>

#include "core/SingletonRegistry.h"

template <typename T>
class Singlton {
 public:
  Singlton(const Singlton&) = delete;
  Singlton& operator=(const Singlton&) = delete;

  // The instance, created and registered on the first call.
  static T* Instance() {
    if (!s_instance) {
      T* instance = new T();
      s_instance = instance;
      instance->Register(instance->GetPriority());
      instance->OnCreated();
    }
    return s_instance;
  }

  // The instance or null; creates nothing.
  static T* InstanceIfCreated() { return s_instance; }

  // Called once by the accessor, after registration: Init, unless the
  // manager's Init is a later step of the desktop's start-up.
  virtual void OnCreated() { Init(); }
  virtual void Init() {}
  // Called by the registry's first teardown pass.
  virtual void Uninit() {}
  // Teardown priority: lower values are taken down first. Every manager of
  // the library keeps 0, so teardown follows creation order.
  virtual int32_t GetPriority() { return 0; }
  virtual void Register(int32_t priority) {
    SingletonRegistry::Instance()->Add({priority, &Singlton::CallUninit, &Singlton::DestroyInstance});
  }
  virtual ~Singlton() = default;

  static void CallUninit() {
    if (s_instance) s_instance->Uninit();
  }

  // The pointer is cleared only after the destructor has run, so a
  // destructor that reaches its own accessor gets the dying object rather
  // than a fresh one that nobody would take down.
  static void DestroyInstance() {
    if (s_instance) {
      delete s_instance;
      s_instance = nullptr;
    }
  }

 protected:
  Singlton() = default;

 private:
  static inline T* s_instance = nullptr;
};
