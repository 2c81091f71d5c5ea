/*
 * Writes a double as plain decimal text, with no exponent. ShortestDigits finds the fewest
 * significant digits that read back as the same value by trying printf's %e at rising precision.
 * It does this under a C numeric locale made once per process. KvoDecimalText then lays those
 * digits out around the point according to their exponent, and spells NaN and the infinities out.
 */
#include "platform/db/collation/DecimalText.h"

#include <locale.h>
#include <math.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static locale_t cLocale;
static pthread_once_t cLocaleOnce = PTHREAD_ONCE_INIT;
static void MakeCLocale(void) { cLocale = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0); }

/* The fewest significant digits that read back as the value, in the C locale whatever the
 * program's: digits without the point, and the power of ten of the first. */
static int ShortestDigits(double value, char* digits, int* exponent) {
    pthread_once(&cLocaleOnce, MakeCLocale);
    /* Switching only this thread's locale makes snprintf write '.' whatever locale the program
       set. If newlocale failed, the current locale stays in use. */
    locale_t previous = cLocale ? uselocale(cLocale) : (locale_t)0;
    char text[64];
    /* Seventeen significant digits always read back as the same double, so the loop ends there at
       the latest. */
    for (int precision = 1; precision <= 17; ++precision) {
        snprintf(text, sizeof text, "%.*e", precision - 1, value);
        if (strtod(text, NULL) == value || precision == 17) break;
    }
    if (cLocale) uselocale(previous);
    int count = 0;
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits[count++] = *p;
    *exponent = *p == 'e' ? atoi(p + 1) : 0;
    while (count > 1 && digits[count - 1] == '0') --count;
    digits[count] = '\0';
    return count;
}

int KvoDecimalText(double value, char* out) {
    if (isnan(value)) return (int)strlen(strcpy(out, "nan"));
    if (isinf(value)) return (int)strlen(strcpy(out, value < 0 ? "-inf" : "inf"));
    char digits[32];
    int exponent = 0;
    const int count = ShortestDigits(fabs(value), digits, &exponent);
    int n = 0;
    if (signbit(value)) out[n++] = '-';
    /* Only a zero value has '0' as its first digit, and a negative zero comes out as "-0". */
    if (digits[0] == '0') {
        out[n++] = '0';
    } else if (exponent < 0) {
        out[n++] = '0';
        out[n++] = '.';
        for (int i = 1; i < -exponent; ++i) out[n++] = '0';
        for (int i = 0; i < count; ++i) out[n++] = digits[i];
    } else {
        /* For 123.45 (digits "12345", exponent 2), the point goes before index 3, giving "123.45".
           For 100000 (digits "1", exponent 5), zeros pad to index 5 and the point is never
           written. */
        for (int i = 0; i <= exponent || i < count; ++i) {
            if (i == exponent + 1) out[n++] = '.';
            out[n++] = i < count ? digits[i] : '0';
        }
    }
    out[n] = '\0';
    return n;
}
