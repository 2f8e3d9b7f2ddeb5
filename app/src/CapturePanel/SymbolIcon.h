#pragma once

// The symbols moved to the core package, where the capture kit's windows draw them too.
#include <QuorlinCore/Design/SymbolIcon.h>
