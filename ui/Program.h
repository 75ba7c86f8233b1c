#pragma once

#include "ProgramIdentity.h"

// Bright Colours, as the desktop and standard error name it.
const TProgramIdentity& BrightColoursProgram();
