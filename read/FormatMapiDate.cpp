#include "read/FormatMapiDate.h"

#include <locale.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

void copy_cut(char* out, const char* text) {
  std::strncpy(out, text, kMapiDateTextSize - 1);
  out[kMapiDateTextSize - 1] = '\0';
}

}  // namespace

void FormatMapiDate(char* out, const char* mapiDate) {
  out[0] = '\0';
  if (mapiDate == nullptr) return;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  if (std::sscanf(mapiDate, "%d/%d/%d %d:%d", &year, &month, &day, &hour, &minute) != 5 || year < 1900 ||
      year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59) {
    copy_cut(out, mapiDate);
    return;
  }
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;  // the local rules decide daylight saving
  if (std::mktime(&t) == std::time_t(-1)) {
    copy_cut(out, mapiDate);
    return;
  }
  // English names, whatever the user's locale; %H is the 24-hour hour
  // beside the AM/PM mark, as the program always showed it.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  if (strftime_l(out, kMapiDateTextSize, "%A, %B %d, %Y,  %H:%M %p", &t, c_locale) == 0) copy_cut(out, mapiDate);
}
