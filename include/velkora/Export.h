#pragma once

// What the data library libvelkoradata exports to module libraries: the classes and functions
// of these headers carry VELKORA_API, and nothing else of the library is visible outside it (it
// is built with hidden visibility). A module includes the same headers, so the mark means the
// same on both sides: the symbol comes from the library.
#define VELKORA_API __attribute__((visibility("default")))
