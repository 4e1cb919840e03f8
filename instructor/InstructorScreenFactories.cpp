/*
 * Keeps the function that makes instructor screens in one replaceable pointer, which starts as
 * FromClassFactory, the route through the class object.
 */
#include "core/ComModule.h"
#include "instructor/InstructorInterfaces.h"

namespace {

InstructorScreenFactory g_factory = &InstructorScreenFactories::FromClassFactory;

}  // namespace

InstructorScreenFactory InstructorScreenFactories::Get() { return g_factory; }

// Returns the replaced factory so that the caller can put it back.
InstructorScreenFactory InstructorScreenFactories::Set(InstructorScreenFactory factory) {
  const InstructorScreenFactory old = g_factory;
  g_factory = factory;
  return old;
}

ATL::CComPtr<IInstructorScreen> InstructorScreenFactories::FromClassFactory() {
  ATL::CComPtr<IClassFactory> factory;
  ATL::CComPtr<IInstructorScreen> screen;
  // The order matters: the factory must be obtained and non-null before CreateInstance is called
  // on it.
  if (FAILED(DllGetClassObject(CLSID_InstructorScreen, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory))) ||
      !factory ||
      FAILED(factory->CreateInstance(nullptr, __uuidof(IInstructorScreen), reinterpret_cast<void**>(&screen)))) {
    return nullptr;
  }
  return screen;
}
