#pragma once
/* A real number as the shortest plain decimal that reads back as the same double: '.' as its
 * separator, never an exponent (0.0005, 100000, 0.1). SQL's text of a number, as the program's
 * own PlainDecimal writes it. Answers the length written; out must hold KvoDecimalTextMax. */

#ifdef __cplusplus
extern "C" {
#endif

enum { KvoDecimalTextMax = 400 };
int KvoDecimalText(double value, char* out);

#ifdef __cplusplus
}
#endif
