#pragma once

#include "ProgramIdentity.h"

// The identity of the test programs, which carry no program of their own.
inline const TProgramIdentity& TestProgram() {
    static const TProgramIdentity Program{"tests", "org.brightcolours.Tests"};
    return Program;
}
