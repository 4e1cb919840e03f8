// Work for the moment this library leaves the process: dlclose, or the
// process's exit when it is still loaded then.
#pragma once

// Runs fn when this library unloads, after the work registered later (the
// runtime's order). std::atexit would not do: a sanitizer's runtime may keep
// atexit work for the process's exit, when this library's code is gone.
void RunAtUnload(void (*fn)());
