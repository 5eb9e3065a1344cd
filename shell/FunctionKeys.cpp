/*
 * Dispatches function keys 1 to 10 to the analyses, map, export, help and height handlers, and
 * gives F10 its two meanings: while an analysis runs it only clears the running flag and returns,
 * so the interrupted work resumes and stops at its own check; otherwise it ends the program with
 * status 0.
 */
#include "shell/FunctionKeys.h"

#include "analyses/AuBoundary.h"
#include "analyses/AuWorkingArea.h"
#include "analyses/FaiPath.h"
#include "analyses/IsoflectionLoci.h"
#include "analyses/UserLocation.h"
#include "export/PcxExport.h"
#include "map/MapView.h"
#include "shell/Help.h"
#include "shell/Menu.h"

namespace shell {

void endKeyHandler(Program& program) {
    if (program.state.analysisRunning) {
        program.state.analysisRunning = false;  // the analysis stops at its next check
        return;
    }
    throw EndProgram{0};
}

void runFunctionKey(Program& program, int key) {
    switch (key) {
    case 1: analyses::plotIsoflectionLoci(program); break;
    case 2: analyses::analyseFaiPath(program); break;
    case 3: analyses::plotAuWorkingArea(program); break;
    case 4: analyses::plotAuSouthernBoundary(program); break;
    case 5: map::clearMap(program);
    case 6: exporting::exportPicture(program); break;
    case 7: analyses::setUserLocation(program); break;
    case 8: adjustScatteringHeight(program); break;
    case 9: showHelp(program); break;
    case 10: endKeyHandler(program); break;
    // Key numbers outside 1 to 10 do nothing and return at once.
    default: break;
    }
}

}  // namespace shell
