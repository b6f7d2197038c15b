/*
 * Defines the runtime class through which the framework creates CPbellDoc objects.
 */
#include "alerts/CPbellDoc.h"

IMPLEMENT_DYNCREATE(CPbellDoc, CDocument)
