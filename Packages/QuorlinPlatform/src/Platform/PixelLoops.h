#pragma once

// QUORLIN_UNCHECKED_PIXEL_LOOP marks the innermost loops over a picture's pixels that a live tool
// runs at every frame, written for the compiler to work on several pixels at a time. In the
// sanitizer tree the checks on each access keep it from that: such a loop goes one byte at a
// time, each byte with its checks, some ten times the work of the loop that ships, and the
// magnifier's cost in that tree was mostly these checks. The loops take pointers and counts whose
// bounds their callers work out by whole rows; only the loops themselves go unchecked.
#if defined(__GNUC__)
#define QUORLIN_UNCHECKED_PIXEL_LOOP __attribute__((no_sanitize("address", "undefined")))
#else
#define QUORLIN_UNCHECKED_PIXEL_LOOP
#endif
