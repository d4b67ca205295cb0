#pragma once

// Test-only stand-in for a target project's precompiled header: just what the
// generated wrappers take from it.

#include <cstddef>

typedef char TCHAR;

#define _T(text) text

// The debug allocator of a target project; plain new is enough to type-check.
#define DEBUG_NEW new
