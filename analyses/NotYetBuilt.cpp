// Features whose handlers are still to come: their keys resume at once.
#include "export/PcxExport.h"

namespace exporting {
void exportPicture(shell::Program&) {}
}  // namespace exporting
