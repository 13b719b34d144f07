/*
 * Logs the failure first, since FatalError ends the run; both use errorId and errorArg.
 */
#include "install/CopyMethod.h"

#include "engine/Diagnostics.h"
#include "engine/StringTable.h"

namespace install {

void CopyMethod::ReportFailure() const {
    engine::LogPrint("%s\n", {engine::FormatText(engine::LoadString(errorId), {errorArg})});
    engine::FatalError(errorId, {errorArg});
}

}  // namespace install
