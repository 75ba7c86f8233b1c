#pragma once

#include "ProgramIdentity.h"

// The identity of the test programs, which carry no program of their own: their icon two pixels
// square, one white and one black.
inline const char* const TestIcon[] = {"2 1 2 1", "w c #FFFFFF", "b c #000000", "wb"};

inline const TProgramIdentity& TestProgram() {
    static const TProgramIdentity Program{"tests", "org.brightcolours.Tests", TestIcon};
    return Program;
}
