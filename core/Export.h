// Marks a function as part of the library's exported desktop API. The library
// is built with hidden visibility; only what carries this mark (and the COM
// entry points) is visible to the host, by its undecorated name.
#pragma once

#define PANDREL_EXPORT extern "C" __attribute__((visibility("default")))
