/*
 * Supplies the run-time class definition for the string array; its methods are inline.
 */
#include "CStringArray.h"

IMPLEMENT_DYNAMIC(CStringArray, CObject)
