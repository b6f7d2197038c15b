/*
 * Holds only the runtime class definition; the array's methods are inline in the header.
 */
#include "CByteArray.h"

IMPLEMENT_DYNAMIC(CByteArray, CObject)
