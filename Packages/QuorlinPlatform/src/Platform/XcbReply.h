#pragma once

#include <cstdlib>
#include <memory>

// A reply, event or error that the xcb library allocated for the caller, freed with free().
struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;
