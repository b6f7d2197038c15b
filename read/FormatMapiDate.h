// The long display form of a Simple MAPI date ("1996/03/04 14:05" becomes
// "Monday, March 04, 1996,  14:05 PM"), for the read window's Time field
// and the reply's quote.
#pragma once

constexpr int kMapiDateTextSize = 128;

// Writes at most 127 characters and a NUL into out (kMapiDateTextSize
// bytes). A text that is not a date of five fields in range is shown as
// it came; a null one as nothing.
void FormatMapiDate(char* out, const char* mapiDate);
