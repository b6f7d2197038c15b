/*
 * Defines the runtime class record that links CPtrArray to CObject.
 */
#include "CPtrArray.h"

IMPLEMENT_DYNAMIC(CPtrArray, CObject)
