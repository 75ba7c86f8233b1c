/*
 * Supplies one shared program identity, built on the first call.
 */
#include "Program.h"

const TProgramIdentity& BrightColoursProgram() {
    static const TProgramIdentity Program{"brightcolours", BRIGHTCOLOURS_APP_ID};
    return Program;
}
