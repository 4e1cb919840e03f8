#include "instructor/InstructorInterfaces.h"

namespace {

InstructorScreenFactory g_factory = nullptr;

}  // namespace

InstructorScreenFactory InstructorScreenFactories::Get() { return g_factory; }

InstructorScreenFactory InstructorScreenFactories::Set(InstructorScreenFactory factory) {
  const InstructorScreenFactory old = g_factory;
  g_factory = factory;
  return old;
}
