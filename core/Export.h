// Marks a function as part of the library's exported desktop API: only what
// carries this mark (the COM entry points among it) is visible to the host,
// by its undecorated name. The mark starts its line: a build with tests makes
// the library's version script from these lines (cmake/System.cmake).
#pragma once

#define PANDREL_EXPORT extern "C" __attribute__((visibility("default")))
