// The DIALOG statement of a resource script: frame options and control statements.
#pragma once

#include "tools/rc/RcLexer.h"
#include "tools/rc/RcScript.h"

namespace tools::rc {

// Reads the statement after "name DIALOG" up to its END.
DialogResource ParseDialog(RcLexer& lexer, const RcToken& nameOrNumber);

}  // namespace tools::rc
