/*
 * Hands out one shared identity record.
 */
#include "Program.h"

#include "MAINICON.xpm"

const TProgramIdentity& BrightColoursProgram() {
    // Static, so the returned reference outlives the call.
    static const TProgramIdentity Program{"brightcolours", BRIGHTCOLOURS_APP_ID, MAINICON};
    return Program;
}
