/* The text order of the program's name columns, as an SQLite extension that the ODBC data source
 * loads ("LoadExt"). It takes the place of SQLite's own NOCASE, which folds ASCII letters only
 * (see NameOrder.c for the order itself). */

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <stddef.h>

#include "platform/db/collation/DecimalText.h"
#include "platform/db/collation/NameOrder.h"

static int CompareNames(void* unused, int aLength, const void* a, int bLength, const void* b) {
    (void)unused;
    return KvoCompareNames((const char*)a, aLength, (const char*)b, bLength);
}

/* kvo_decimal( x ): a real as the shortest plain decimal that reads back to it; anything else as
 * it is. */
static void DecimalText(sqlite3_context* context, int count, sqlite3_value** values) {
    (void)count;
    if (sqlite3_value_type(values[0]) != SQLITE_FLOAT) {
        sqlite3_result_value(context, values[0]);
        return;
    }
    char text[KvoDecimalTextMax];
    const int length = KvoDecimalText(sqlite3_value_double(values[0]), text);
    sqlite3_result_text(context, text, length, SQLITE_TRANSIENT);
}

__attribute__((visibility("default"))) int sqlite3_kvocollate_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
    (void)error;
    SQLITE_EXTENSION_INIT2(api);
    const int rc = sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, NULL, CompareNames);
    if (rc != SQLITE_OK) return rc;
    return sqlite3_create_function(db, "kvo_decimal", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, NULL, DecimalText, NULL,
                                   NULL);
}
