// Features whose handlers are still to come: their keys resume at once.
#include "analyses/AuBoundary.h"
#include "analyses/AuWorkingArea.h"
#include "analyses/FaiPath.h"
#include "analyses/IsoflectionLoci.h"
#include "analyses/UserLocation.h"
#include "export/PcxExport.h"

namespace analyses {
void plotIsoflectionLoci(shell::Program&) {}
void analyseFaiPath(shell::Program&) {}
void plotAuWorkingArea(shell::Program&) {}
void plotAuSouthernBoundary(shell::Program&) {}
void setUserLocation(shell::Program&) {}
}  // namespace analyses

namespace exporting {
void exportPicture(shell::Program&) {}
}  // namespace exporting
